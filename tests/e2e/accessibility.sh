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
    start_settings "$1"
    [[ -z ${OPTIONS_COMMAND:-} ]] || $OPTIONS_COMMAND

    env -u PYTHONPATH -u PYTHONHOME "$python" "$(dirname "${BASH_SOURCE[0]}")/accessibility.py" \
        "$app" "$1" >"$work/atspi-$1.log" 2>&1
    cat "$work/atspi-$1.log"
    passed=$((passed + $(grep -c '^PASS' "$work/atspi-$1.log")))
    failed=$((failed + $(grep -c '^FAIL' "$work/atspi-$1.log")))
    # A crash or a missing check counts too.
    check "$1: accessibility.py ran to its end" \
        grep -qx 'accessibility.py: every check ran' "$work/atspi-$1.log"

    stop_program
}

run_checks fresh
write_store Width=1000 Height=2 Mouse%20Position=3
run_checks right-stored
# The options dialog, opened for the running copy as by a key bound to the command.
options_phase() { "$glintrow" --options; }
OPTIONS_COMMAND=options_phase run_checks options
check "options: \"Switch the line on at start\" is stored" store_has LineAtStart=1

finish
