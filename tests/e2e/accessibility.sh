#!/usr/bin/env bash
# End-to-end check of what assistive technology sees: the real program on a private Xvfb
# display, on its own D-Bus session with the accessibility bus, read and driven through AT-SPI
# by accessibility.py with Debian's own Python (which has pyatspi).
#   accessibility.sh path/to/glintrow
# Prints one line per check and a summary; exits non-zero when any check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

glintrow=${1:?usage: $0 path/to/glintrow}
[[ -x $glintrow ]] || {
    echo "not an executable: $glintrow" >&2
    exit 2
}

# A private session bus, so the accessibility bus and everything on it are this test's alone.
if [[ -z ${GLINTROW_E2E_SESSION_BUS:-} ]]; then
    export GLINTROW_E2E_SESSION_BUS=1
    exec dbus-run-session -- bash "$0" "$@"
fi

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

python=/usr/bin/python3
has_pyatspi() { env -u PYTHONPATH -u PYTHONHOME "$python" -c 'import pyatspi' 2>&1; }
require "Debian's python3 has pyatspi (package python3-pyatspi)" has_pyatspi

start_desktop
# Qt joins the accessibility bus only when it is already running at start.
start_a11y_bus() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress
}
require "the accessibility bus is up" start_a11y_bus
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# run_checks PHASE: a fresh copy of the program, read and driven by accessibility.py.
run_checks() {
    start_glintrow
    require "$1: settings window \"Glintrow Software\" appears" \
        wait_for 15 window_shown "Glintrow Software"
    settings=$(find_window "Glintrow Software")
    require "$1: settings window is active" wait_for 5 active_is "$settings"

    env -u PYTHONPATH -u PYTHONHOME "$python" "$(dirname "${BASH_SOURCE[0]}")/accessibility.py" \
        "$app" "$1" >"$work/atspi-$1.log" 2>&1
    cat "$work/atspi-$1.log"
    passed=$((passed + $(grep -c '^PASS' "$work/atspi-$1.log")))
    failed=$((failed + $(grep -c '^FAIL' "$work/atspi-$1.log")))
    # A crash or a missing check counts too.
    check "$1: accessibility.py ran to its end" \
        grep -qx 'accessibility.py: every check ran' "$work/atspi-$1.log"

    kill "$app" 2>/dev/null
    wait_for 5 dead "$app"
}

run_checks fresh
store_dir=$XDG_CONFIG_HOME/Quillmark
mkdir -p "$store_dir"
printf '[General]\nWidth=1000\nHeight=2\nMouse%%20Position=3\n' >"$store_dir/Glintrow Software.conf"
run_checks right-stored

finish
