#!/usr/bin/env bash
# Runs a command with Windows programs in reach: a private Xvfb display (Wine needs one even
# for Qt's offscreen platform) and a fresh Wine prefix set up for the unit tests, both removed
# afterwards. The command's status is this script's.
#   wine_session.sh COMMAND [ARGUMENTS...]     e.g. wine_session.sh ctest --test-dir build-windows
set -uo pipefail
(($# > 0)) || {
    echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
    exit 2
}
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
# shellcheck source=tests/windows/wine.sh
source "$here/wine.sh"

session=$(mktemp -d "${TMPDIR:-/tmp}/glintrow-wine.XXXXXX")
xvfb=
finish() {
    wine_prefix_remove
    [[ -z $xvfb ]] || kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$session"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$session/display" \
    >"$session/xvfb.log" 2>&1 &
xvfb=$!
for _ in {1..200}; do
    [[ -s $session/display ]] && break
    sleep 0.05
done
[[ -s $session/display ]] || {
    echo "wine_session: Xvfb didn't start" >&2
    exit 1
}
DISPLAY=:$(head -n 1 "$session/display")
export DISPLAY HOME=$session/home
mkdir "$HOME"

started=$(date +%s)
# Qt's test output goes to the debugger channel on Windows unless it is told to use stderr;
# the offscreen platform reads its fonts from a folder of its own.
wine_prefix_create "$session/prefix" QT_QPA_PLATFORM=offscreen QT_FORCE_STDERR_LOGGING=1 \
    "QT_QPA_FONTDIR=$(windows_path /usr/share/fonts/truetype/liberation2)" || exit 1
# One Wine server for the whole run, instead of one per test program.
wineserver -p
echo "wine_session: prefix ready in $(($(date +%s) - started)) s (display $DISPLAY)"

"$@"
