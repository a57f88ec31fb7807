#!/usr/bin/env bash
# End-to-end check of the program's side of the Wayland pointer helpers, without a compositor:
# on a private Xvfb display under openbox, in what the program takes for a Wayland session, a
# stand-in for KWin (fake_kwin.py) on a private session bus serves the scripting interface and
# sends what Glintrow's KWin script would send, and worse. The X pointer stays put, so the bar
# can only follow the reported positions.
#   pointer_bridge.sh path/to/glintrow

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

glintrow=${1:?usage: $0 path/to/glintrow}

readonly BAR_WIDTH=1000 BAR_HEIGHT=2

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
set_time_limit 200

# Closes the settings window with openbox's Alt+F4, as a user does; once more should the key
# have gone astray while the window manager moved the focus.
close_settings() {
    local attempt
    for attempt in 1 2; do
        close_window "$settings" 2>/dev/null
        wait_for 5 program_ended && return 0
    done
    return 1
}
logged() { grep -q -- "$1" "$work/kwin.log"; }
not_logged_by_program() { ! grep -- "$1" "$work/glintrow.log"; }
said_times() { [[ $(grep -c "X11 programs only" "$work/glintrow.log") == "$1" ]]; }
logged_times() { [[ $(grep -c -- "$1" "$work/kwin.log") == "$2" ]]; }

# kwin_up [--hang]: the stand-in, answering commands through `kwin_say`.
kwin_up() {
    coproc KWIN { exec /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/fake_kwin.py" \
        "$work/kwin.log" "$@" 2>>"$work/kwin.err"; }
    started+=("$KWIN_PID")
    local ready=
    read -r -t 20 ready <&"${KWIN[0]}"
    require "the stand-in for KWin owns its name" [ "$ready" = ready ]
}
kwin_say() {
    local answer=
    echo "$*" >&"${KWIN[1]}" && read -r -t 10 answer <&"${KWIN[0]}" && [[ $answer == ok ]]
}
# reported X Y DX DY: the script reports (X, Y); the bar's top-left goes to (X+DX, Y+DY).
reported() {
    kwin_say moved "$1" "$2" || return 1
    wait_for 5 bar_at $(($1 + $3)) $(($2 + $4))
}

start_desktop
touch "$work/kwin.log"
start_bus session_bus
export DBUS_SESSION_BUS_ADDRESS=$bus_address XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=glintrow-none

# ---- a KWin that answers ---------------------------------------------------------------------

kwin_up
start_glintrow
require "settings window appears" wait_for 15 window_shown "Glintrow Software"
settings=$(find_window "Glintrow Software")
check "nothing is loaded into KWin while the line is off" eval '! logged loadScript'

for round in 1 2; do
    require "round $round: click \"Start Using Glintrow\"" click_client "$settings" "${START_BUTTON[@]}"
    require "round $round: the line appears" wait_for 5 window_shown Form1
    bar=$(find_window Form1)
    check "round $round: the KWin script is loaded from beside the program" \
        wait_for 10 logged_times "loadScript .*/share/glintrow/kwin/glintrow-pointer.js glintrow-pointer" $round
    check "round $round: and run" wait_for 10 logged_times "run /" $round
    check "round $round: the line follows the reported pointer to (300,400)" reported 300 400 1 1
    check "round $round: and to (20,900), while X11's pointer stays on the button" reported 20 900 1 1
    check "round $round: click \"Turn Off Line\"" click_client "$settings" "${START_BUTTON[@]}"
    check "round $round: the line is gone" wait_for 5 window_gone Form1
    check "round $round: the script is unloaded" wait_for 5 logged_times "^unloadScript" $((round * 2))
done

# On, off and on again faster than KWin answers: one script runs, and the line follows.
read -r sx sy _ _ < <(geometry "$settings")
xdotool mousemove $((sx + START_BUTTON[0])) $((sy + START_BUTTON[1])) click --repeat 3 --delay 30 1
check "three quick clicks leave the line on" wait_for 5 window_shown Form1
bar=$(find_window Form1)
check "the script runs again" wait_for 10 eval 'logged "^run /" && (($(grep -c "^run /" "$work/kwin.log") >= 3))'
check "after quick clicks the line follows the reported pointer" reported 150 160 1 1

# Only KWin's own connection reports: another program on the bus can't move the line.
kwin_say stranger moved 500 300
check "Moved from another program on the bus is refused" \
    wait_for 5 logged "^error Moved .*AccessDenied"
check "  and the line stays where KWin put it" bar_at 151 161

# Positions arrive in the compositor's logical coordinates; with XWayland at twice the scale
# the line lands at twice the position.
kwin_say outputs "0,0,640,512"
check "with a scaled screen the position is mapped: (100,100) is (200,200)" reported 100 100 101 101
kwin_say outputs "0,0,1280,1024"

# Calls no script sends: the program answers or refuses them, and goes on.
for call in 'raw Moved ss ["a", "b"]' 'raw Moved dd [1e300, 5]' 'raw Moved - []' \
    'raw Moved iii [1, 2, 3]' 'raw Outputs s ["0,0,0,0;x;-5,-5,99999999,3"]' \
    'raw Outputs i [7]' 'raw Teleport ii [1, 2]' 'raw Stopped s ["now"]'; do
    kwin_say "$call"
done
kwin_say outputs "$(printf '0,0,10,10;%.0s' {1..2000})"
kwin_say outputs "0,0,1280,1024"
check "after hostile calls the program runs" alive "$app"
check "and the line still follows, to (640,512)" reported 640 512 1 1
check "a double is taken as a whole number" eval 'kwin_say raw Moved dd "[700.4, 30.6]" && wait_for 5 bar_at 701 32'

# A script that stops reporting: the X11 pointer's moves count again.
kwin_say stopped
xdotool mousemove 900 200
check "after the script stops, the line follows X11's pointer" wait_for 5 bar_at 901 201
check "a new report counts again" reported 200 250 1 1
# A script gone quiet without a word (unloaded by someone else): the X11 pointer's moves win.
sleep 0.5
xdotool mousemove 950 300
check "after the script went quiet, X11's moves win" wait_for 5 bar_at 951 301

check "the settings window keeps the focus" active_is "$settings"
check "closing the settings window ends the program" close_settings
check "the script is unloaded at the end" wait_for 5 eval '[[ $(tail -n 1 "$work/kwin.log") == unloadScript* ]]'
check "the program said nothing about the pointer" said_times 0

# ---- Glintrow's name held by another program -------------------------------------------------

kwin_say stranger own
holder=$(sed -n 's/^stranger owns .* as //p' "$work/kwin.log" | tail -n 1)
: >"$work/glintrow.log"
start_glintrow
require "name held elsewhere: settings window appears" wait_for 15 window_shown "Glintrow Software"
settings=$(find_window "Glintrow Software")
check "name held elsewhere: click \"Start Using Glintrow\"" \
    click_client "$settings" "${START_BUTTON[@]}"
check "the program names the holder: its connection and process" wait_for 10 grep -qF \
    "another program (connection $holder, process $KWIN_PID" "$work/glintrow.log"
check "  in one line" said_times 1
check "  and doesn't blame the desktop" not_logged_by_program "desktop did not start"
check "name held elsewhere: closing ends the program" close_settings
kwin_say stranger release

# ---- the desktop scaled to 125 % -------------------------------------------------------------

# The compositor's logical position maps straight onto X11's own pixels, in which the line is
# placed, not onto Qt's scaled ones: the bar stands one of X11's pixels beside it.
runs=$(grep -c "^run /" "$work/kwin.log")
export QT_SCALE_FACTOR=1.25
start_glintrow
unset QT_SCALE_FACTOR
require "at 125 %: settings window appears" wait_for 15 window_shown "Glintrow Software"
settings=$(find_window "Glintrow Software")
require "at 125 %: click \"Start Using Glintrow\"" click_client "$settings" 334 389
require "at 125 %: the line appears" wait_for 5 window_shown Form1
bar=$(find_window Form1)
check "at 125 %: the script runs" wait_for 10 logged_times "^run /" $((runs + 1))
check "at 125 %: the line follows the reported pointer to (641,41)" reported 641 41 1 1
kwin_say outputs "0,0,1024,819"
check "at 125 % with XWayland scaled as well: (513,33) is (641,41)" reported 513 33 129 9
check "at 125 %: closing ends the program" close_settings
kill "$KWIN_PID" 2>/dev/null

# ---- a KWin that never answers ---------------------------------------------------------------

: >"$work/kwin.log"
kwin_up --hang
start_glintrow
require "settings window appears again" wait_for 15 window_shown "Glintrow Software"
settings=$(find_window "Glintrow Software")
check "with KWin hung: click \"Start Using Glintrow\"" click_client "$settings" "${START_BUTTON[@]}"
check "the line appears at once" wait_for 3 window_shown Form1
bar=$(find_window Form1)
check "KWin was asked to load the script" wait_for 5 logged loadScript
xdotool mousemove 400 300
check "the line follows X11's pointer meanwhile" wait_for 3 bar_at 401 301
check "after the time limit the program says once it can't follow everywhere" \
    wait_for 10 said_times 1
check "click \"Turn Off Line\"" click_client "$settings" "${START_BUTTON[@]}"
check "the line goes off within a second" wait_for 1 window_gone Form1
check "click \"Start Using Glintrow\" again" click_client "$settings" "${START_BUTTON[@]}"
check "the line is back at once" wait_for 3 window_shown Form1
check "it is said only once" said_times 1
check "closing ends the program" close_settings

finish
