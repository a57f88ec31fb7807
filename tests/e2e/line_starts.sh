#!/usr/bin/env bash
# End-to-end check of the line over many starts in one run: each start, on either side, shows
# the whole bar in the line colour, exactly beside the pointer also where it runs past an edge
# of the screen, above every window, in no taskbar, and the settings window keeps the focus.
#   line_starts.sh path/to/glintrow
# Prints one line per check and a summary; exits non-zero when any check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

glintrow=${1:?usage: $0 path/to/glintrow}

readonly WIDTH=600 THICKNESS=8 # stored below
readonly DESIGN=(151 152)      # the line window's size before its first redraw
readonly BLUE="(0,0,255)" GREY="(239,239,239)"

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
set_time_limit 240

# clip X Y W H: the part of the rectangle on the screen, as "X Y W H"; fails when none is.
clip() {
    local x1=$(($1 < 0 ? 0 : $1)) y1=$(($2 < 0 ? 0 : $2))
    local x2=$(($1 + $3)) y2=$(($2 + $4))
    ((x2 > SCREEN[0])) && x2=${SCREEN[0]}
    ((y2 > SCREEN[1])) && y2=${SCREEN[1]}
    ((x2 > x1 && y2 > y1)) || return 1
    echo "$x1 $y1 $((x2 - x1)) $((y2 - y1))"
}

# bar_painted X Y: every pixel of the bar at (X,Y) that is on the screen is blue.
bar_painted() {
    local part
    part=$(clip "$1" "$2" "$WIDTH" "$THICKNESS") || return 1
    # shellcheck disable=SC2086
    only_colour "$BLUE" $part
}

# square_clear X Y: where a window of the design size at (X,Y) would reach beyond the bar,
# neither the bar's colour nor the design background shows.
square_clear() {
    local part
    part=$(clip "$1" $(($2 + THICKNESS)) "${DESIGN[0]}" $((DESIGN[1] - THICKNESS))) || return 0
    # shellcheck disable=SC2086
    lacks_colour "$GREY" $part && lacks_colour "$BLUE" $part
}

start_desktop
write_store Width=$WIDTH Height=$THICKNESS
start_settings

# Side, pointer, and where the bar's top-left corner goes: Left puts it 10 twips right of and
# below the pointer, Right 5 twips left of and above it, each rounded to a whole pixel.
starts=(
    "Left 100 100 101 101"     # in the open
    "Right 1000 150 400 142"   # in the open
    "Left 1270 200 1271 201"   # past the right edge
    "Right 50 300 -550 292"    # past the left edge
    "Left 300 1020 301 1021"   # past the bottom edge
    "Right 1000 3 400 -5"      # past the top edge
    "Left 1275 1019 1276 1020" # past the bottom right corner
)
round=0
for start in "${starts[@]}"; do
    read -r side px py bx by <<<"$start"
    round=$((round + 1))
    what="start $round, $side, pointer at ($px,$py)"
    if [[ $side == Left ]]; then
        click_client "$settings" "${LEFT_OPTION[@]}"
    else
        click_client "$settings" "${RIGHT_OPTION[@]}"
    fi
    require "$what: click \"Start Using Glintrow\"" click_client "$settings" "${START_BUTTON[@]}"
    require "$what: the line appears" wait_for 5 window_shown Form1
    bar=$(find_window Form1)
    xdotool mousemove "$px" "$py"
    check "$what: bar ${WIDTH}x${THICKNESS} at ($bx,$by)" wait_for 3 bar_placed "$bx" "$by" $WIDTH $THICKNESS
    check "$what: every pixel of the bar on screen is blue" wait_for 3 bar_painted "$bx" "$by"
    check "$what: nothing of the design-size window shows" square_clear "$bx" "$by"
    check "$what: line is above every window" topmost "$bar"
    check "$what: line is in no taskbar" not_in_client_list "$bar"
    check "$what: settings window kept the focus" active_is "$settings"
    require "$what: click \"Turn Off Line\"" click_client "$settings" "${START_BUTTON[@]}"
    check "$what: line window is gone" wait_for 5 window_gone Form1
done

# ---- windows raised after the bar was shown --------------------------------------------------

click_client "$settings" "${LEFT_OPTION[@]}"
require "start $((round + 1)): click \"Start Using Glintrow\"" click_client "$settings" "${START_BUTTON[@]}"
require "the line appears" wait_for 5 window_shown Form1
bar=$(find_window Form1)
# The bar crosses an ordinary window that the window manager raises over and over.
xdotool mousemove 100 120
check "bar at (101,121)" wait_for 3 bar_placed 101 121 $WIDTH $THICKNESS
xmessage -title glintrow-e2e-cover -geometry 400x150+40+40 "ordinary window" \
    >"$work/xmessage.log" 2>&1 &
started+=($!)
require "an ordinary window appears" wait_for 10 window_shown glintrow-e2e-cover
cover=$(find_window glintrow-e2e-cover)
for turn in 1 2 3; do
    xdotool windowactivate "$settings" 2>/dev/null
    wait_for 5 active_is "$settings" >/dev/null
    xdotool windowactivate "$cover" 2>/dev/null
    check "turn $turn: the ordinary window is active" wait_for 5 active_is "$cover"
    check "turn $turn: the ordinary window lies above the settings window" \
        wait_for 5 stacked_above "$settings" "$cover"
    check "turn $turn: the line lies above the ordinary window" wait_for 3 stacked_above "$cover" "$bar"
    check "turn $turn: the line shows over it" wait_for 3 bar_painted 101 121
done
# Moving the pointer over the bar's path while the ordinary window is active.
xdotool mousemove 60 80
check "bar follows over the active window to (61,81)" wait_for 3 bar_placed 61 81 $WIDTH $THICKNESS
check "the ordinary window kept the focus" active_is "$cover"

# Without a window manager any window goes to the top of the stack when it is mapped or
# raises itself; so do window managers other than openbox when they raise a window.
kill "$wm"
check "openbox has gone" wait_for 10 dead "$wm"
for turn in 1 2 3; do
    xdotool windowraise "$cover"
    check "raise $turn: the line lies above the raised window" wait_for 3 stacked_above "$cover" "$bar"
    check "raise $turn: the line shows over it" wait_for 3 bar_painted 61 81
done
xmessage -title glintrow-e2e-late -geometry 300x100+30+60 "mapped after the line" \
    >"$work/xmessage-late.log" 2>&1 &
started+=($!)
require "a window mapped later appears" wait_for 10 window_shown glintrow-e2e-late
late=$(find_window glintrow-e2e-late)
check "the line lies above the window mapped later" wait_for 3 stacked_above "$late" "$bar"
check "the line shows over it" wait_for 3 bar_painted 61 81
check "click \"Turn Off Line\"" click_client "$settings" "${START_BUTTON[@]}"
check "line window is gone" wait_for 5 window_gone Form1
check "glintrow is still running" alive "$app"

finish
