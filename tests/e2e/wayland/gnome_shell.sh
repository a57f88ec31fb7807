#!/usr/bin/env bash
# The line on GNOME Shell 43 (headless, with XWayland): the first start asks once to switch on
# Glintrow's Shell extension; once it is on, the line follows the pointer over a native Wayland
# window (foot), where XWayland's own pointer stands still. The reading band dims a native
# window and lets its clicks through.
#   gnome_shell.sh path/to/glintrow       (X11_CLOSE names the close tool)

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

glintrow=${1:?usage: $0 path/to/glintrow}
: "${X11_CLOSE:?set X11_CLOSE to the x11_close tool}"

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
# shellcheck source=tests/e2e/wayland/compositors.sh
source "$(dirname "${BASH_SOURCE[0]}")/compositors.sh"
set_time_limit 240

readonly EXTENSION=glintrow-pointer@glintrow.example

private_folders
seed_settings "${band_look[@]}"
start_gnome_shell
extension_is() { [[ $(extension_state $EXTENSION) == "$1" ]]; }
check "the extension is installed and off (initialized)" extension_is 6

# A native Wayland window fills the screen; the program's windows come up above it.
WAYLAND_DISPLAY=$WAYLAND_NAME foot --maximized >"$work/foot.log" 2>&1 &
started+=($!)
sleep 1

# ---- the first start asks ----------------------------------------------------------------------

start_in_front
require "the program asks to switch the extension on" wait_for 10 question_shown
question=$(question_window)
read -r sx sy sw sh < <(geometry "$settings")
read -r qx qy qw qh < <(geometry "$question")
check "the question stands beside the settings window, not over it" \
    test $((qy >= sy + sh || qy + qh <= sy || qx >= sx + sw || qx + qw <= sx)) = 1
check "the settings window stays usable while it asks: the line goes on" switch_on
check "and off again" switch_off

# Yes is the question's default button: a click on its text focuses it, Return answers.
click_at "$question" 60 20
xdotool key --clearmodifiers Return
check "the answer closes the question" wait_for 10 eval '! question_shown'
check "the extension is on" wait_for 10 extension_is 1
check "the answer is kept" grep -q '^HelperAsked=1' "$XDG_CONFIG_HOME/Quillmark/Glintrow Software.conf"

# ---- the line follows over the native window -----------------------------------------------------

require "click \"Start Using Glintrow\"" switch_on
bar=$(find_window Form1)
check "line is ${BAR_WIDTH}x$BAR_HEIGHT px" wait_for 5 size_is "$bar" $BAR_WIDTH $BAR_HEIGHT

# Below and left of the settings window, which stands in the middle of the screen.
for point in "100 600" "40 90" "700 650" "250 400"; do
    read -r x y <<<"$point"
    check "Left: over foot, the line follows to ($x,$y)" follows 1 1 "$x" "$y"
done

report_follow_time 40
check "click \"Right\"" choose_right
for point in "1000 650" "1200 100"; do
    read -r x y <<<"$point"
    check "Right: over foot, the line follows to ($x,$y)" follows -$BAR_WIDTH -$BAR_HEIGHT "$x" "$y"
done
check "click \"Left\"" choose_left

# Off and on again: the line follows again.
check "click \"Turn Off Line\"" switch_off
check "click \"Start Using Glintrow\" again" switch_on
bar=$(find_window Form1)
check "Left again: over foot, the line follows to (120,620)" follows 1 1 120 620
# What a key bound in the desktop's own settings runs.
check "glintrow --toggle switches the line off" toggle_to line_off
check "glintrow --toggle switches it on again" toggle_to line_on
band_over_native

check "closing the settings window ends the program" close_program

# ---- a second start does not ask again ----------------------------------------------------------

start_glintrow_wayland
require "settings window appears again" wait_for 20 settings_shown
sleep 2
check "no question at the second start" eval '! question_shown'
check "the program said nothing about the pointer" eval '! grep -q "X11 programs only" "$work/glintrow.log"'
check "closing ends the second start" close_program

report_notes
finish
