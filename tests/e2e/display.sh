#!/usr/bin/env bash
# End-to-end check of a display that isn't there or goes away: without a usable display the
# program says so in one line naming it and ends with status 1, no abort, no core dump; when
# the display goes while the program runs, also once the colour dialog has been open or while
# the settings change, it ends without a crash.
#   display.sh path/to/glintrow
# Prints one line per check and a summary; exits non-zero when any check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

glintrow=${1:?usage: $0 path/to/glintrow}
glintrow=$(realpath "$glintrow") # the checks run it from a folder of their own

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
set_time_limit 240

# A display number no server listens on.
unused=900
while [[ -e /tmp/.X11-unix/X$unused || -e /tmp/.X$unused-lock ]]; do
    unused=$((unused + 1))
done

# ---- no usable display at start ---------------------------------------------------------------

start_desktop
mkdir "$work/cwd"
cd "$work/cwd" || exit 2

# no_display NAME EXPECTED VARIABLE...: runs the program with the environment changed so (`-u
# NAME` unsets); it must end with status 1 and say only EXPECTED on standard error.
no_display() {
    local name=$1 expected=$2 status
    shift 2
    # Core dumps allowed, where the system writes them into the working folder, to be seen.
    (
        ulimit -c unlimited 2>/dev/null
        exec timeout -s KILL 30 env "$@" "$glintrow" >"$work/out" 2>"$work/err"
    )
    status=$?
    check "$name: ends with status 1" same "$status" 1
    check "$name: says which display, in one line" same "$(cat "$work/err")" \
        "Glintrow: no display could be opened ($expected)."
    check "$name: prints nothing else" same "$(cat "$work/out")" ""
    check "$name: leaves no core dump" same "$(ls)" ""
    rm -f ./*
}
unset_all=(-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE)
no_display "DISPLAY unset" "X display: DISPLAY is not set" "${unset_all[@]}"
no_display "a dead display" "X display \":$unused\"" "${unset_all[@]}" DISPLAY=:$unused
no_display "a display name that means nothing" "X display \"nonsense\"" "${unset_all[@]}" \
    DISPLAY=nonsense
no_display "a Wayland session whose displays are dead" "X display \":$unused\"" \
    "${unset_all[@]}" XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=glintrow-dead DISPLAY=:$unused
no_display "Wayland chosen, its display dead" "Wayland display \"glintrow-dead\"" \
    "${unset_all[@]}" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=glintrow-dead
no_display "a window system that doesn't exist" "window system \"nowhere\"" "${unset_all[@]}" \
    QT_QPA_PLATFORM=nowhere
cd "$work" || exit 2

start_glintrow
check "then a start on a live display comes up" wait_for 15 window_shown "Glintrow Software"
kill "$app"
wait "$app" 2>/dev/null

# ---- the display goes while the program runs --------------------------------------------------

# display_lost NAME STEP...: a fresh display, the program on it, the steps done, then the
# display killed: the program must end on its own, by exit, not by a signal.
display_lost() {
    local name=$1 step status
    shift
    kill "$xvfb" "$wm" 2>/dev/null
    wait "$xvfb" "$wm" 2>/dev/null
    start_desktop >/dev/null
    start_glintrow
    require "$name: settings window appears" wait_for 15 window_shown "Glintrow Software"
    settings=$(find_window "Glintrow Software")
    for step in "$@"; do
        require "$name: ${step//_/ }" "$step"
    done
    {
        kill -KILL "$xvfb"
        wait "$xvfb"
    } 2>/dev/null
    status=running
    if wait_for 10 dead "$app"; then
        wait "$app" 2>/dev/null
        status=$?
    fi
    check "$name: the program ends with status 1, not by a signal" same "$status" 1
}
open_the_colour_dialog() {
    click_client "$settings" "${COLOUR_BUTTON[@]}" && wait_for 10 window_shown "Select Color"
}
cancel_it() {
    xdotool key Escape && wait_for 5 window_not_shown "Select Color"
}
start_the_line() {
    click_client "$settings" "${START_BUTTON[@]}" && wait_for 5 window_shown Form1
}

# The width from 1 up, step by step, the steps still coming when the display goes: the store's
# thread is writing as the program ends.
changing_the_width() {
    xdotool windowactivate --sync "$settings" key Home || return 1
    xdotool key --delay 0 --repeat 5000 Right >/dev/null 2>&1 &
    sleep 0.5
}
stored_width() { sed -n 's/^Width=\([0-9]*\)$/\1/p' "$XDG_CONFIG_HOME/Quillmark/Glintrow Software.conf"; }
more_than() {
    (($1 > $2)) || {
        echo "found: $1"
        return 1
    }
}

display_lost "nothing opened"
display_lost "the colour dialog opened and closed" open_the_colour_dialog cancel_it
display_lost "the colour dialog open" open_the_colour_dialog
display_lost "the colour dialog twice, the line on" open_the_colour_dialog cancel_it \
    start_the_line open_the_colour_dialog cancel_it
# A crash here came in some rounds only: three of them.
for round in 1 2 3; do
    display_lost "the width changing as the display goes ($round)" changing_the_width
    check "  the settings file is whole, with the width moved on" more_than "$(stored_width)" 1
done

finish
