#!/usr/bin/env bash
# End-to-end check of the settings store: stored values reach the line, a change is on disk
# at once and survives kill -9, and a damaged store starts the program with the defaults while
# its copy is kept.
#   settings_store.sh path/to/glintrow
# Prints one line per check and a summary; exits non-zero when any check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

glintrow=${1:?usage: $0 path/to/glintrow}
[[ -x $glintrow ]] || {
    echo "not an executable: $glintrow" >&2
    exit 2
}

readonly START_BUTTON=(267 311) # client-area pixels at 96 dpi

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_desktop
store_dir=$XDG_CONFIG_HOME/Quillmark
store="$store_dir/Glintrow Software.conf"
mkdir -p "$store_dir"

# run_with_store: a fresh copy of the program; waits for its settings window in `settings`.
run_with_store() {
    start_glintrow
    require "settings window appears" wait_for 15 window_shown "Glintrow Software"
    settings=$(find_window "Glintrow Software")
    require "settings window is active" wait_for 5 active_is "$settings"
}
stop_program() {
    kill "$app" 2>/dev/null
    wait_for 5 dead "$app"
}
store_has() { grep -qx -- "$1" "$store" || { cat "$store"; return 1; }; }

bar_placed() {
    local x y w h
    read -r x y w h < <(geometry "$bar") || return 1
    [[ "$x $y $w $h" == "$1 $2 $3 $4" ]] || {
        echo "bar is ${w}x${h} at ($x,$y)"
        return 1
    }
}

# ---- stored values reach the line -----------------------------------------------------------

printf '[General]\nWidth=300\nHeight=5\nColor=255\nMouse%%20Position=3\n' >"$store"
run_with_store
require "click \"Start Using Glintrow\"" click_client "$settings" "${START_BUTTON[@]}"
require "line appears" wait_for 5 window_shown Form1
bar=$(find_window Form1)
# Right: the pointer sits just outside the bar's bottom-right corner.
xdotool mousemove 700 500
check "stored 300 x 5, Right: bar left of and above the pointer" wait_for 3 bar_placed 400 495 300 5
check "stored colour 255 is pure red on screen" wait_for 3 only_colour "(255,0,0)" 400 495 300 5
stop_program

# ---- a change is on disk at once ------------------------------------------------------------

rm -f "$store"
run_with_store
check "an empty store gets the default width" store_has "Width=1000"
xdotool key Right
check "Right arrow in the width slider writes Width=1001 at once" wait_for 2 store_has "Width=1001"
{
    kill -KILL "$app"
    wait "$app"
} 2>/dev/null
check "Width=1001 is still there after kill -9" store_has "Width=1001"

# ---- a damaged store ------------------------------------------------------------------------

head -c 4096 /dev/urandom >"$store"
cp "$store" "$work/damaged"
run_with_store
# The one copy, named "<store>.<date>-<time>.bad".
damaged_copy() { compgen -G "$store.*.bad"; }
check "the damaged store's copy is kept beside it" cmp -s "$work/damaged" "$(damaged_copy)"
check "the store holds the defaults again" store_has "Width=1000"
check "the program said so on standard error" grep -qF "$(damaged_copy)" "$work/glintrow.log"
require "click \"Start Using Glintrow\"" click_client "$settings" "${START_BUTTON[@]}"
require "line appears" wait_for 5 window_shown Form1
bar=$(find_window Form1)
xdotool mousemove 100 100
check "the line has the default size, Left of the pointer" wait_for 3 bar_placed 101 101 1000 2
check "the line has the default colour" wait_for 3 only_colour "(0,0,255)" 101 101 1000 2

finish
