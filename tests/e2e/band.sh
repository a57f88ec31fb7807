#!/usr/bin/env bash
# End-to-end check of the reading band: the real program on a private Xvfb display under
# openbox over a white page (an xmessage window), first without a compositing manager, then with
# xcompmgr started and stopped while the band is on; then on a display of two monitors side by
# side. Switched with --band; the tray's item is driven in tray.sh.
#   band.sh path/to/glintrow
# Prints one line per check and a summary; exits non-zero when any check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

glintrow=${1:?usage: $0 path/to/glintrow}

# The stored defaults: the strip's height above the line and the line's thickness; and the clear
# rows under the line.
readonly ABOVE=40 THICKNESS=2 BELOW=3
readonly PAGE=glintrow-e2e-page

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
set_time_limit 300

band_windows() { shown_windows "Glintrow Band"; }
band_shown() { [[ -n $(band_windows) ]]; }
# each_band_window CHECK [ARGS]: CHECK ARGS ID holds for every window of the band.
each_band_window() {
    local id
    for id in $(band_windows); do
        "$@" "$id" || {
            echo "not for band window $id"
            return 1
        }
    done
}
under_the_line() { stacked_above "$1" "$bar"; }
over_the_page() { stacked_above "$page" "$1"; }
band_hidden() { window_not_shown "Glintrow Band"; }

# band_follows X Y: after a pointer move to (X,Y) the line's top is Y+1 (Left), and the strip
# runs from ABOVE rows over it to BELOW rows under the line.
band_follows() {
    xdotool mousemove "$1" "$2" || return 1
    wait_for 3 band_edges_are $(($2 + 1 - ABOVE - 1)) $(($2 + 1 + THICKNESS + BELOW))
}
# mean_between LOW HIGH X Y W H
mean_between() {
    local found
    found=$(mean "${@:3}") || return 1
    ((found >= $1 && found <= $2)) || {
        echo "mean is $found"
        return 1
    }
}
# both_black_and_white X Y W H: the pattern of the dim without a compositor.
both_black_and_white() {
    local found
    found=$(colours "$@") || return 1
    [[ $found == *"(0,0,0)"* && $found == *"(255,255,255)"* ]] || {
        echo "colours found: ${found//$'\n'/ }"
        return 1
    }
}
# column X Y H: the colours down a column, one a line.
column() {
    import -silent -window root -crop "1x$3+$1+$2" +repage -depth 8 txt:- | awk 'NR > 1 { print $2 }'
}

# The page: a white window with one button, "click", whose name it prints when clicked.
# Started once more if it hasn't shown in 10 s: on a busy machine the first xmessage of a fresh
# display has now and then not come up at all, before the program was even started.
start_page() {
    local attempt
    for attempt in 1 2; do
        : >"$work/page.out"
        xmessage -title "$PAGE" -bg white -fg white -geometry 1200x900+40+40 -buttons click \
            -print "" >"$work/page.out" 2>&1 </dev/null &
        page_pid=$!
        started+=("$page_pid")
        wait_for 10 window_shown "$PAGE" && break
        echo "note: the page did not appear in 10 s ($(kill -0 "$page_pid" 2>/dev/null &&
            echo running || echo ended); it said: $(head -c 300 "$work/page.out"))"
        kill "$page_pid" 2>/dev/null
    done
    require "the white page appears" window_shown "$PAGE"
    page=$(find_window "$PAGE")
}
# The page's button: the centre of its one small child window.
button_centre() {
    xwininfo -id "$page" -tree | awk '
        $1 ~ /^0x/ && match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+  \+-?[0-9]+\+-?[0-9]+/) {
            split(substr($0, RSTART, RLENGTH), part, /[x+ ]+/)
            if (part[2] < 40) { print part[5] + int(part[1] / 2), part[6] + int(part[2] / 2); exit }
        }'
}
# click_through: with the program stopped, so that the band stays where it is, a click on the
# page's button in the dimmed area below the strip reaches the button.
click_through() {
    local bx by
    read -r bx by < <(button_centre) || return 1
    xdotool mousemove 600 300 && wait_for 3 band_edges_are 260 306 || return 1
    ((by > 306)) || {
        echo "the button at row $by is not in the dimmed area"
        return 1
    }
    kill -STOP "$app"
    xdotool mousemove "$bx" "$by" click 1
    wait_for 5 dead "$page_pid"
    kill -CONT "$app"
    grep -qx click "$work/page.out" || {
        echo "the button was not clicked"
        return 1
    }
}

start_desktop
write_store "ShowAgain=1" "LineOpacity=50"
start_page

# ---- switched on and off, without a compositing manager --------------------------------------

start_glintrow --toggle
require "the program starts with the line on" wait_for 15 line_on
bar=$(find_window Form1)
# The settings window to the bottom-right corner, clear of the places looked at.
xdotool windowmove "$(settings_window)" 740 680
check "the band is off by default" band_hidden

for round in 1 2; do
    "$glintrow" --band
    check "--band switches the band on ($round)" wait_for 5 band_shown
    check "  Band=1 is stored" wait_for 3 store_has "Band=1"
    "$glintrow" --band
    check "--band switches it off ($round)" wait_for 5 band_hidden
    check "  Band=0 is stored" wait_for 3 store_has "Band=0"
done
"$glintrow" --band
require "the band is on again" wait_for 5 band_shown

check "the band's windows bypass the window manager" each_band_window bypasses_window_manager
check "  are in no taskbar" each_band_window not_in_client_list
check "  lie under the line" each_band_window under_the_line
check "  and above the page" each_band_window over_the_page
check "the line is above every window" topmost "$bar"

# ---- following the line ------------------------------------------------------------------------

# (300,525): a strip that lies inside one of the band's tiles.
for point in "600 500" "0 0" "1279 1023" "640 0" "0 512" "300 525" "1279 300" "600 500"; do
    read -r x y <<<"$point"
    check "the strip follows the pointer to ($x,$y)" band_follows "$x" "$y"
done

# The line at (601,501): the strip is rows 461 to 505.
check "no compositor: the dim above is a pattern" both_black_and_white 200 150 400 100
check "  visibly darker on average" mean_between 60 160 200 150 400 100
check "  the dim below too" mean_between 60 160 200 600 400 100
check "  the strip over the line shows the page as it is" only_colour "(255,255,255)" 100 465 400 35
check "  and the rows under the line" only_colour "(255,255,255)" 700 503 400 3
check "  the line is drawn whole" only_colour "(0,0,255)" 700 501 400 2
# The pattern keeps to the screen's rows as the band moves by a row.
before=$(column 300 100 40)
check "  a move by one row" band_follows 600 501
check "  leaves the pattern where it was on the screen" same "$(column 300 100 40)" "$before"
check "a click on the dimmed area reaches the window beneath" click_through
start_page
check "the band stays under the line over a new window" wait_for 3 stacked_above "$page" "$(band_windows | head -n 1)"

# ---- with a compositing manager ----------------------------------------------------------------

check "the line's window asks for half opacity" eval "xprop -id $bar _NET_WM_WINDOW_OPACITY | grep -Eq '= 214748364[78]$'"
xcompmgr >"$work/xcompmgr.log" 2>&1 &
compositor=$!
started+=("$compositor")
sleep 1
check "xcompmgr runs" alive "$compositor"
check "the pointer at (600,500)" band_follows 600 500
# 60 % black over white: 40 % of 255 in every pixel.
check "compositor: the dim above is an even blend" wait_for 10 near "(102,102,102)" 200 150 400 100
check "  the dim below too" near "(102,102,102)" 200 600 400 100
check "  the strip shows the page as it is" only_colour "(255,255,255)" 100 465 400 35
check "  the line at 50 % over white is a blend of blue and white" near "(128,128,255)" 700 501 400 2
check "  a click on the dimmed area reaches the window beneath" click_through
start_page
check "  the band follows" band_follows 600 500
check "  the dim is blended over a new window" wait_for 10 near "(102,102,102)" 200 150 400 100
# The strip inside one tile, then at the top, where whole tiles have nothing to dim.
check "  the strip follows to (300,525)" band_follows 300 525
check "  the dim under it is an even blend" near "(102,102,102)" 200 535 400 40
check "  the strip shows the page as it is" only_colour "(255,255,255)" 100 489 190 35
check "  the strip follows to (0,0)" band_follows 0 0
check "  the dim under it is an even blend" near "(102,102,102)" 200 150 400 100
check "  and back to (600,500)" band_follows 600 500

kill "$compositor"
wait "$compositor" 2>/dev/null
check "the compositor stopped: the pattern is back" wait_for 10 both_black_and_white 200 150 400 100
check "  the strip still shows the page" only_colour "(255,255,255)" 100 465 400 35

# ---- with the line -------------------------------------------------------------------------------

"$glintrow" --toggle
check "the line off takes the band with it" wait_for 5 band_hidden
check "  Band=1 stays stored" store_has "Band=1"
"$glintrow" --toggle
check "the line on again brings the band back" wait_for 5 band_shown
bar=$(find_window Form1)
check "  under the new line window" wait_for 3 stacked_above "$(band_windows | head -n 1)" "$bar"
check "  following it" band_follows 300 300

"$glintrow" --quit
check "--quit ends the program" wait_for 10 dead "$app"
check "  the band is gone" wait_for 5 band_hidden

# ---- across two monitors -----------------------------------------------------------------------

# dimmed_but_strip X TOP BOTTOM WIDTH: over the white root, the 100 rows above row TOP and the
# 100 from 30 rows under BOTTOM show the pattern, and the clear rows TOP to BOTTOM are white,
# WIDTH columns from column X.
dimmed_but_strip() {
    both_black_and_white "$1" $(($2 - 100)) "$4" 100 &&
        mean_between 60 160 "$1" $(($2 - 100)) "$4" 100 &&
        both_black_and_white "$1" $(($3 + 30)) "$4" 100 &&
        mean_between 60 160 "$1" $(($3 + 30)) "$4" 100 &&
        only_colour "(255,255,255)" "$1" "$2" "$4" $(($3 - $2 + 1))
}
# follows_on MONITOR X Y: the line to the right of the pointer at (X,Y) and the strip with it.
follows_on() {
    check "two monitors: the strip follows the pointer to ($2,$3) on the $1 monitor" \
        band_follows "$2" "$3"
    check "  the line is there too" bar_at $(($2 + 1)) $(($3 + 1))
}

# Xorg reads its configuration from anywhere only for root.
if ((EUID == 0)); then
    kill "$xvfb" "$wm" 2>/dev/null
    wait "$xvfb" "$wm" 2>/dev/null
    start_desktop two-monitors
    xsetroot -solid white
    readonly RIGHT=${LEFT_MONITOR[0]}
    right_monitor=" ${RIGHT_MONITOR[0]}/[0-9]*x${RIGHT_MONITOR[1]}/[0-9]*+$RIGHT+0 "
    require "two monitors: the X server has them side by side" eval \
        "xrandr --listmonitors | grep -q '$right_monitor'"
    start_glintrow --toggle
    require "two monitors: the line is on" wait_for 15 line_on
    bar=$(find_window Form1)
    # The settings window to the left monitor's bottom-right corner, clear of the places looked
    # at.
    xdotool windowmove "$(settings_window)" 470 420
    require "  the band with it, as stored" wait_for 5 band_shown

    # Both monitors dimmed outside the strip, whichever one the pointer is on; the line starts at
    # the pointer and is 1000 pixels long, so the strip is looked at clear of it.
    follows_on left 300 200
    check "  the left monitor dimmed around the strip" dimmed_but_strip 20 161 205 260
    check "  the right monitor too" dimmed_but_strip $((RIGHT + 300)) 161 205 400
    follows_on right $((RIGHT + 380)) 450
    check "  the right monitor dimmed around the strip" dimmed_but_strip $((RIGHT + 30)) 411 455 300
    check "  the left monitor too" dimmed_but_strip 20 411 455 400
    follows_on left 300 200

    "$glintrow" --quit
    check "two monitors: --quit ends the program" wait_for 10 dead "$app"
else
    echo "SKIP: across two monitors (Xorg with its dummy driver needs root)"
fi

finish
