#!/usr/bin/env bash
# The line on KWin 5.27 (headless, with XWayland): switching the line on loads Glintrow's KWin
# script, which reports the pointer, so the line follows it over a native Wayland window
# (weston-terminal), where XWayland's own pointer stands still; switching off and ending the
# program unload the script. KWin gives an X11 window clicks that its input shape lets through,
# so the reading band is made of KWin's own surfaces: it dims a native window and lets its
# clicks through.
#   kwin.sh path/to/glintrow       (KWIN_POINTER and X11_CLOSE name the test tools)

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

glintrow=${1:?usage: $0 path/to/glintrow}
: "${KWIN_POINTER:?set KWIN_POINTER to the kwin_pointer tool}"
: "${X11_CLOSE:?set X11_CLOSE to the x11_close tool}"

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
# shellcheck source=tests/e2e/wayland/compositors.sh
source "$(dirname "${BASH_SOURCE[0]}")/compositors.sh"
set_time_limit 240

private_folders
seed_settings "${band_look[@]}"
start_kwin
layer_band
screen_shot() { /usr/bin/python3 "$wayland_dir/screenshot.py" --kwin "$SCREEN_W" "$SCREEN_H" "$1"; }

# A native Wayland window fills the screen; the program's windows come up above it.
weston-terminal --maximized >"$work/weston-terminal.log" 2>&1 &
started+=($!)
sleep 1

start_in_front
check "no script is loaded while the line is off" kwin_script_unloaded

for round in 1 2; do
    require "round $round: click \"Start Using Glintrow\"" switch_on
    bar=$(find_window Form1)
    check "round $round: the script is loaded" wait_for 10 kwin_script_loaded
    check "round $round: line is ${BAR_WIDTH}x$BAR_HEIGHT px" wait_for 5 size_is "$bar" $BAR_WIDTH $BAR_HEIGHT
    # Around the settings window, which stands in the middle of the screen.
    for point in "100 600" "40 90" "700 650" "250 400"; do
        read -r x y <<<"$point"
        check "round $round, Left: over the native window, the line follows to ($x,$y)" \
            follows 1 1 "$x" "$y"
    done
    if ((round == 1)); then
        report_follow_time 40
        check "click \"Right\"" choose_right
        for point in "1000 650" "1200 100"; do
            read -r x y <<<"$point"
            check "Right: over the native window, the line follows to ($x,$y)" \
                follows -$BAR_WIDTH -$BAR_HEIGHT "$x" "$y"
        done
        check "click \"Left\"" choose_left
    fi
    check "round $round: click \"Turn Off Line\"" switch_off
    check "round $round: the script is unloaded" wait_for 10 kwin_script_unloaded
done

# Ending the program with the line on unloads the script too.
check "click \"Start Using Glintrow\" once more" switch_on
check "the script is loaded once more" wait_for 10 kwin_script_loaded
band_over_native
check "closing the settings window ends the program" close_program
check "the script is unloaded at the end" wait_for 10 kwin_script_unloaded
check "the program said nothing about the pointer" \
    eval '! grep -q "X11 programs only" "$work/glintrow.log"'

report_notes
finish
