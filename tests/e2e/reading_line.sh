#!/usr/bin/env bash
# End-to-end check of the reading line: the real program on a private Xvfb display under
# openbox, driven with xdotool and observed with xwininfo, xprop and import.
#   reading_line.sh path/to/glintrow
# Prints one line per check and a summary; exits non-zero when any check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

glintrow=${1:?usage: $0 path/to/glintrow}

readonly BAR_WIDTH=1000 BAR_HEIGHT=2 # the stored defaults

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# bar_follows DX DY X Y: after a pointer move to (X,Y) the bar's top-left is (X+DX, Y+DY).
bar_follows() {
    xdotool mousemove "$3" "$4" || return 1
    wait_for 3 bar_at $(($3 + $1)) $(($4 + $2))
}

start_desktop
start_glintrow

# ---- the settings window and the line --------------------------------------------------------

require "settings window \"Glintrow Software\" appears" wait_for 15 window_shown "Glintrow Software"
settings=$(find_window "Glintrow Software")
require "settings window client area is 536x333" wait_for 3 size_is "$settings" 536 333
require "settings window is active" wait_for 3 active_is "$settings"

check "no line is shown before the start" window_not_shown Form1

require "click \"Start Using Glintrow\"" click_client "$settings" "${START_BUTTON[@]}"
require "line window \"Form1\" appears" wait_for 5 window_shown Form1
bar=$(find_window Form1)

check "line is ${BAR_WIDTH}x${BAR_HEIGHT} px" wait_for 3 size_is "$bar" $BAR_WIDTH $BAR_HEIGHT
# The line bypasses the window manager, which would keep it partly on screen: it is in no
# window list, so in no taskbar, and the X server's stacking order tells what lies above it.
check "line bypasses the window manager" bypasses_window_manager "$bar"
check "line is in no taskbar (not in _NET_CLIENT_LIST)" not_in_client_list "$bar"
check "line state has _NET_WM_STATE_SKIP_TASKBAR" wm_state_has "$bar" _NET_WM_STATE_SKIP_TASKBAR
check "line is above every window" wait_for 3 topmost "$bar"
check "settings window kept the focus after the start" active_is "$settings"

# Left: the pointer sits just outside the bar's top-left corner. The last points let the bar
# run past a screen edge.
for point in "100 100" "640 40" "5 900" "900 1000"; do
    read -r x y <<<"$point"
    check "Left: line follows the pointer to ($x,$y)" bar_follows 1 1 "$x" "$y"
done
xdotool mousemove 100 100
wait_for 3 bar_at 101 101
check "line is pure blue on screen" wait_for 3 only_colour "(0,0,255)" 101 101 $BAR_WIDTH $BAR_HEIGHT
check "settings window kept the focus after pointer moves" active_is "$settings"

# Right: the pointer sits just outside the bar's bottom-right corner.
check "click \"Right\"" click_client "$settings" "${RIGHT_OPTION[@]}"
for point in "1100 100" "1279 600" "300 1000" "300 20"; do
    read -r x y <<<"$point"
    check "Right: line follows the pointer to ($x,$y)" bar_follows -$BAR_WIDTH -$BAR_HEIGHT "$x" "$y"
done
check "click \"Left\"" click_client "$settings" "${LEFT_OPTION[@]}"
check "Left again: line follows the pointer to (200,300)" bar_follows 1 1 200 300
check "settings window kept the focus after switching sides" active_is "$settings"

# An ordinary window brought to the front under the bar stays behind it.
xmessage -title glintrow-e2e-cover -geometry 400x150+40+40 "ordinary window" \
    >"$work/xmessage.log" 2>&1 &
started+=($!)
if check "ordinary window appears" wait_for 10 window_shown glintrow-e2e-cover; then
    cover=$(find_window glintrow-e2e-cover)
    # Left rule: the bar crosses the cover at rows 121..122, columns 101 on.
    xdotool mousemove 100 120
    check "line lies across the ordinary window" wait_for 3 bar_at 101 121
    xdotool windowactivate "$cover" 2>/dev/null
    check "ordinary window is active" wait_for 5 active_is "$cover"
    check "ordinary window is raised above the settings window" wait_for 5 above "$settings" "$cover"
    check "line stays above the active window in the stacking order" wait_for 3 stacked_above "$cover" "$bar"
    check "line is visible over the active window" only_colour "(0,0,255)" 150 121 200 $BAR_HEIGHT
    check "the active window shows just below the line" lacks_colour "(0,0,255)" 150 125 200 10
fi

# ---- switching off ---------------------------------------------------------------------------

check "click \"Turn Off Line\"" click_client "$settings" "${START_BUTTON[@]}"
check "line window is gone" wait_for 5 window_gone Form1
check "glintrow is still running" alive "$app"

# ---- the desktop scaled to 125, 150 and 175 % -------------------------------------------------

# The settings window and the line grow with the desktop (a 1000-pixel line is 1250 of the
# screen's own pixels at 125 %); the bar stands exactly one of the screen's own pixels beside
# the pointer on either side, also near each edge of the screen; the full-width buttons show
# their borders whole. Pointer and bar positions are the screen's own pixels.
readonly SCALED_POINTS=("641 41" "2 500" "1278 333" "777 1" "333 1022")
for scale in 1.25 1.5 1.75; do
    require "$scale: the program ends after Alt+F4" close_program "$settings" "$app"
    export QT_SCALE_FACTOR=$scale
    start_glintrow
    unset QT_SCALE_FACTOR
    require "$scale: settings window appears" wait_for 15 window_shown "Glintrow Software"
    settings=$(find_window "Glintrow Software")
    check "$scale: settings window client area is $(scaled 536)x$(scaled 333)" \
        wait_for 3 size_is "$settings" "$(scaled 536)" "$(scaled 333)"
    check "$scale: \"Select Color\" shows its border whole" \
        border_whole "$settings" "$(scaled 20)" "$(scaled 258)" "$(scaled 293)"
    check "$scale: the start button shows its border whole" \
        border_whole "$settings" "$(scaled 20)" "$(scaled 294)" "$(scaled 329)"
    check "$scale: click \"Left\"" click_client "$settings" "$(scaled 51)" "$(scaled 212)"
    require "$scale: click \"Start Using Glintrow\"" \
        click_client "$settings" "$(scaled 267)" "$(scaled 311)"
    require "$scale: the line appears" wait_for 5 window_shown Form1
    bar=$(find_window Form1)
    width=$(scaled $BAR_WIDTH) height=$(scaled $BAR_HEIGHT)
    check "$scale: line is ${width}x${height} px" wait_for 3 size_is "$bar" "$width" "$height"
    for point in "${SCALED_POINTS[@]}"; do
        read -r x y <<<"$point"
        check "$scale, Left: line follows the pointer to ($x,$y)" bar_follows 1 1 "$x" "$y"
    done
    check "$scale: line at (101,101)" bar_follows 1 1 100 100
    check "$scale: line is pure blue on screen" \
        wait_for 3 only_colour "(0,0,255)" 101 101 "$width" "$height"
    check "$scale: click \"Right\"" click_client "$settings" "$(scaled 51)" "$(scaled 235)"
    for point in "${SCALED_POINTS[@]}"; do
        read -r x y <<<"$point"
        check "$scale, Right: line follows the pointer to ($x,$y)" \
            bar_follows "-$width" "-$height" "$x" "$y"
    done
    check "$scale: click \"Turn Off Line\"" click_client "$settings" "$(scaled 267)" "$(scaled 311)"
    check "$scale: line window is gone" wait_for 5 window_gone Form1
done

finish
