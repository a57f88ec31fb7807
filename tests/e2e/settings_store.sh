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

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_desktop

# ---- stored values reach the line -----------------------------------------------------------

write_store Width=300 Height=5 Color=255 Mouse%20Position=3
start_settings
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
start_settings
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
start_settings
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
