#!/usr/bin/env bash
# The line on sway 1.7 (headless, with XWayland), a compositor that tiles windows and has no
# pointer helper: the bar is left unmanaged, so it sits exactly beside the pointer and above
# a tiled X11 window; over a native Wayland window (foot) it stands still, and the program says
# so once, at start; held, it is stepped over the native window all the same.
#   sway.sh path/to/glintrow       (SWAY_POINTER and X11_CLOSE name the test tools)

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

glintrow=${1:?usage: $0 path/to/glintrow}
: "${SWAY_POINTER:?set SWAY_POINTER to the sway_pointer tool}"
: "${X11_CLOSE:?set X11_CLOSE to the x11_close tool}"

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
# shellcheck source=tests/e2e/wayland/compositors.sh
source "$(dirname "${BASH_SOURCE[0]}")/compositors.sh"
set_time_limit 240

private_folders
seed_settings "${band_look[@]}"
start_sway
layer_band
screen_shot() { timeout 10 grim "$1"; }
before_click() { sway_focus "$1"; }

# A native window and an X11 window, which sway tiles side by side.
foot >"$work/foot.log" 2>&1 &
started+=($!)
sleep 1
xmessage -title glintrow-e2e-x11 "an X11 window" >"$work/xmessage.log" 2>&1 &
started+=($!)
require "the X11 window appears" wait_for 10 window_shown glintrow-e2e-x11
sleep 1

start_in_front
notice="the line follows the pointer over X11 programs only"
said_times() { [[ $(grep -c "$notice" "$work/glintrow.log") == "$1" ]]; }
check "the program says once where the line can follow" wait_for 10 said_times 1

require "click \"Start Using Glintrow\"" switch_on
bar=$(find_window Form1)
check "line is ${BAR_WIDTH}x$BAR_HEIGHT px" wait_for 5 size_is "$bar" $BAR_WIDTH $BAR_HEIGHT

# Points on the X11 window that the floating settings window doesn't cover.
x11=$(find_window glintrow-e2e-x11)
read -r wx wy ww wh < <(geometry "$x11")
read -r sx sy sw sh < <(geometry "$settings")
echo "X11 window at $wx,$wy ${ww}x$wh; settings window at $sx,$sy ${sw}x$sh"
right_of_settings=$((sx + sw + 20))
points=("$((wx + ww - 60)) $((wy + 30))" "$((wx + ww - 40)) $((wy + wh - 40))"
    "$right_of_settings $((wy + wh / 2))")

# on_screen X Y: the bar's colour at that spot of the real screen, above whatever is there.
blue_on_screen() {
    local shot=$work/shot.png found
    timeout 10 grim -g "$1,$2 40x$BAR_HEIGHT" "$shot" 2>/dev/null || return 1
    found=$(convert "$shot" -depth 8 txt:- | awk 'NR > 1 { print $2 }' | sort -u)
    # Blue, or at the seeded half opacity a blend in which blue leads.
    awk '{ gsub(/[()]/, ""); split($0, c, ","); if (!(c[3] > c[1] + 40)) exit 1 }' <<<"$found" || {
        echo "colours on screen: ${found//$'\n'/ }"
        return 1
    }
}

for point in "${points[@]}"; do
    read -r x y <<<"$point"
    move_pointer "$x" "$y"
    check "Left: over the X11 window, the line sits at ($((x + 1)),$((y + 1)))" \
        wait_for 5 bar_at $((x + 1)) $((y + 1))
done
# Seen on the screen with the pointer away (sway draws it into the picture): over the native
# window the line stays where it is.
move_pointer 60 $((wy + 60))
sleep 1
check "the line shows above the tiled X11 window" blue_on_screen $((x + 1)) $((y + 1))

check "click \"Right\"" choose_right
read -r x y <<<"${points[0]}"
move_pointer "$x" "$y"
check "Right: over the X11 window, the line sits at ($((x - BAR_WIDTH)),$((y - BAR_HEIGHT)))" \
    wait_for 5 bar_at $((x - BAR_WIDTH)) $((y - BAR_HEIGHT))
check "click \"Left\"" choose_left
read -r x y <<<"${points[1]}"
move_pointer "$x" "$y"
check "Left again: the line sits at ($((x + 1)),$((y + 1)))" wait_for 5 bar_at $((x + 1)) $((y + 1))

# Over the native window XWayland loses the pointer: the line stays where it was, as said.
move_pointer 60 $((wy + 60))
sleep 1
check "over the native window the line stays where it was" bar_at $((x + 1)) $((y + 1))
# A held line needs no pointer: the commands a key of the desktop's runs step it over the native
# window as well.
check "glintrow --hold holds the line" "$glintrow" --hold
check "glintrow --down steps it 24 px down over the native window" \
    eval '"$glintrow" --down && wait_for 5 bar_at $((x + 1)) $((y + 25))'
check "glintrow --up steps it back" eval '"$glintrow" --up && wait_for 5 bar_at $((x + 1)) $((y + 1))'
check "glintrow --hold lets it go" "$glintrow" --hold
read -r x y <<<"${points[2]}"
move_pointer "$x" "$y"
check "  over the X11 window it follows the pointer again" wait_for 5 bar_at $((x + 1)) $((y + 1))

check "click \"Turn Off Line\"" switch_off
check "click \"Start Using Glintrow\" again" switch_on
bar=$(find_window Form1)
read -r x y <<<"${points[0]}"
move_pointer "$x" "$y"
check "the line sits at ($((x + 1)),$((y + 1))) again" wait_for 5 bar_at $((x + 1)) $((y + 1))
# What a key bound in the desktop's own settings runs.
check "glintrow --toggle switches the line off" toggle_to line_off
check "glintrow --toggle switches it on again" toggle_to line_on
# No portal on this bus: the key grab on XWayland serves while an X11 window has the focus.
sway_focus "$settings"
shortcut_to() { xdotool key super+alt+r && wait_for 10 "$1"; }
check "Super+Alt+R on XWayland switches the line off" shortcut_to line_off
check "Super+Alt+R on XWayland switches it on again" shortcut_to line_on

# The band, of sway's own surfaces, around the line held over the X11 window right of the
# settings window; then the native window floats there (the rig's rule), under the strip.
bar=$(find_window Form1)
x=1000 y=400
move_pointer "$x" "$y"
check "band: the line sits at ($((x + 1)),$((y + 1)))" wait_for 5 bar_at $((x + 1)) $((y + 1))
check "  glintrow --hold holds it" "$glintrow" --hold
start_native --width=300 --height=600
# The native window gets no pointer events from this rig's virtual pointer: the click goes to the
# X11 window's button, under the dim at the bottom, which ends the X11 window.
band_click_check() {
    local wx wy ww wh
    read -r wx wy ww wh < <(geometry "$x11") && sway_focus "$x11" || return 1
    check "  a click on the dimmed area reaches the X11 window's button beneath" eval \
        'move_pointer $((wx + 22)) $((wy + wh - 14)) && sleep 0.5 && mover_command click &&
            wait_for 5 window_gone glintrow-e2e-x11'
}
band_checks $((x + 60)) $((y + 1)) 1100 100
check "  glintrow --hold lets the line go" "$glintrow" --hold

check "closing the settings window ends the program" close_program
check "the program said it once in the whole run" said_times 1

report_notes
finish
