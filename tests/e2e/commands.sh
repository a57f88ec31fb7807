#!/usr/bin/env bash
# End-to-end check of the command line: --toggle, --show and --quit against a running copy and
# without one, --hold, --down and --up without one (shortcut.sh has them with one), --help,
# --version and mistakes; the real program on a private Xvfb display under openbox.
#   commands.sh path/to/glintrow
# Prints one line per check and a summary; exits non-zero when any check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

glintrow=${1:?usage: $0 path/to/glintrow}

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
set_time_limit 240

# command NAME ARGUMENTS...: runs the program with the arguments in the foreground, its status
# in `status`, its output in NAME.out and NAME.err, and how long it took in `took_ms`.
command() {
    local name=$1 begun
    shift
    begun=$(now_ms)
    PATH=$work/bin:$PATH "$glintrow" "$@" >"$work/$name.out" 2>"$work/$name.err"
    status=$?
    took_ms=$(($(now_ms) - begun))
}
status_is() {
    [[ $status == "$1" ]] || {
        echo "status $status"
        return 1
    }
}
quick() {
    ((took_ms < $1)) || {
        echo "took $took_ms ms"
        return 1
    }
}
# ended PID: gone, or a zombie this script hasn't collected yet.
ended() { ! kill -0 "$1" 2>/dev/null || [[ $(ps -o stat= -p "$1") == Z* ]]; }
one_line() { [[ $(wc -l <"$1") == 1 ]] || { cat "$1"; return 1; }; }
running_copies() { pgrep -c -f "^$glintrow" || true; }

start_desktop
export XDG_SESSION_TYPE=x11

# ---- answered at once ------------------------------------------------------------------------

command help --help
check "--help: status 0" status_is 0
check "--help names the commands" grep -q -- '--toggle' "$work/help.out"
check "  also the hold's" grep -q -- '--hold' "$work/help.out"
check "--help says nothing on standard error" test ! -s "$work/help.err"
command version --version
check "--version: status 0" status_is 0
check "--version: \"glintrow\" and the version" grep -qx 'glintrow [0-9][0-9.]*' "$work/version.out"
command bogus --bogus
check "unknown option: status 2" status_is 2
check "unknown option: one line on standard error" one_line "$work/bogus.err"
check "unknown option: named" grep -q '"bogus"' "$work/bogus.err"
command argument notes.txt
check "an argument: status 2" status_is 2
check "an argument: one line on standard error" one_line "$work/argument.err"
command two --toggle --quit
check "two commands: status 2" status_is 2
DISPLAY='' command nodisplay --help
check "--help without a display: status 0" status_is 0
check "nothing started for any of these" no_message_box
check "  and no settings window" window_not_shown "Glintrow Software"

# ---- without a running copy --------------------------------------------------------------------

command quit-alone --quit
check "--quit without a copy: status 0" status_is 0
check "  at once" quick 5000
check "  nothing starts" window_not_shown "Glintrow Software"
check "  the store is not touched" test ! -e "$store"
for held in --hold --down --up; do
    command alone $held
    check "$held without a copy: status 0, at once" eval 'status_is 0 && quick 5000'
done
check "  nothing starts" window_not_shown "Glintrow Software"

start_glintrow --toggle
check "--toggle without a copy starts the program" wait_for 15 window_shown "Glintrow Software"
check "  with the line on" wait_for 5 line_on
settings=$(find_window "Glintrow Software")
running=$app

# ---- against the running copy ---------------------------------------------------------------

for round in 1 2; do
    command toggle --toggle
    check "--toggle: status 0 ($round)" status_is 0
    check "  ends at once" quick 5000
    check "  the line goes off" wait_for 5 line_off
    check "  no \"already running\" message" no_message_box
    command toggle --toggle
    check "--toggle again: the line comes on ($round)" wait_for 5 line_on
done
check "a single copy runs" test "$(running_copies)" -eq 1

# From a key binding that runs without any display.
DISPLAY='' command nodisplay-toggle --toggle
check "--toggle without a display of its own: status 0" status_is 0
check "  the running copy's line goes off" wait_for 5 line_off

# Two at once: each is one click, so the line ends as it was.
PATH=$work/bin:$PATH "$glintrow" --toggle 2>>"$work/glintrow.log" &
first=$!
PATH=$work/bin:$PATH "$glintrow" --toggle 2>>"$work/glintrow.log" &
second=$!
wait "$first" "$second"
sleep 0.5
check "two --toggle at once leave the line off" line_off
check "  and one copy running" test "$(running_copies)" -eq 1

xdotool windowminimize "$settings"
check "the settings window is minimised" wait_for 5 eval "! xwininfo -id $settings | grep -q IsViewable"
command show --show
check "--show: status 0" status_is 0
check "  the settings window comes back" wait_for 5 window_shown "Glintrow Software"
check "  and is active" wait_for 5 active_is "$settings"
check "  the line is left as it was" line_off

# A plain second start keeps its message.
start_glintrow
second_copy=$app
check "a plain second start shows \"Error!\"" wait_for 15 window_shown "Error!"
xdotool key --window "$(message_box)" Return 2>/dev/null
# The box goes with the key's press: xdotool then fails on the window and never lets the key go,
# and the X server repeats it into whatever window has the focus next.
xdotool keyup Return
check "  and ends after OK" wait_for 10 ended "$second_copy"

# A copy that has hung: the command doesn't wait for ever and says so.
command toggle --toggle
check "--toggle: line on" wait_for 5 line_on
kill -STOP "$running"
command hung --toggle
kill -CONT "$running"
check "a hung copy: status 1" status_is 1
check "  within a few seconds" quick 15000
check "  one line on standard error" one_line "$work/hung.err"
check "  and no second copy" test "$(running_copies)" -le 1

command quit --quit
check "--quit: status 0" status_is 0
# Its connection closes as the kernel takes the process down; the last steps of that may come
# a moment after --quit returns on a loaded machine.
check "  the copy has ended when --quit returns" wait_for 1 ended "$running"
check "  the line is gone" wait_for 5 line_off
check "  and the settings window" wait_for 5 window_not_shown "Glintrow Software"

# Right after --quit a plain start runs, without the message.
start_glintrow
check "a start right after --quit shows the settings window" \
    wait_for 15 window_shown "Glintrow Software"
check "  and no message" no_message_box
check "  with the line off" line_off
command quit --quit
check "--quit: status 0" status_is 0

# --show without a copy starts the program normally.
start_glintrow --show
check "--show without a copy starts the program" wait_for 15 window_shown "Glintrow Software"
check "  with the line off" line_off
command quit --quit
check "--quit ends it" wait_for 10 ended "$app"

# --options without a copy starts the program with its options open; with one, opens them there.
for round in 1 2; do
    start_glintrow --options
    check "--options without a copy starts the program ($round)" \
        wait_for 15 window_shown "Glintrow Software"
    check "  and opens \"Glintrow Options\"" wait_for 10 window_shown "Glintrow Options"
    xdotool key Escape
    check "  Escape closes them" wait_for 5 window_not_shown "Glintrow Options"
    command options --options
    check "--options: status 0" status_is 0
    check "  opens them in the running copy" wait_for 10 window_shown "Glintrow Options"
    check "  and starts no other copy" test "$(running_copies)" -eq 1
    command quit --quit
    check "--quit ends it" wait_for 10 ended "$app"
done

# ---- idle connections ------------------------------------------------------------------------

# Any program of the user's can connect to the running copy and send nothing. Hundreds of them,
# beyond the copy's descriptor limit, use up nothing for good: the copy goes on listening and
# serving commands, and has its descriptors back once they leave.
descriptors() { find "/proc/$app/fd" -mindepth 1 -maxdepth 1 | wc -l; }
descriptors_at_most() {
    local n
    n=$(descriptors)
    ((n <= $1)) || {
        echo "$n descriptors open"
        return 1
    }
}
# idle_clients N SECONDS: N connections to the copy's socket (each tried again while the copy's
# queue is full, for 10 s at most) that send nothing for SECONDS; prints how many were made.
idle_clients() {
    python3 - "$XDG_RUNTIME_DIR/glintrow.socket" "$1" "$2" <<'EOF'
import socket, sys, time
path, count, hold = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
clients = []
deadline = time.monotonic() + 10
while len(clients) < count and time.monotonic() < deadline:
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    client.setblocking(False)
    try:
        client.connect(path)
        clients.append(client)
    except OSError:
        client.close()
        time.sleep(0.01)
print(len(clients), flush=True)
time.sleep(hold)
EOF
}

(ulimit -n 256 && PATH=$work/bin:$PATH exec "$glintrow") >>"$work/glintrow.log" 2>&1 &
app=$!
started+=("$app")
check "with 256 descriptors at most: the program starts" \
    wait_for 15 window_shown "Glintrow Software"
sleep 1
before=$(descriptors)
idle_clients 300 6 >"$work/idle.out" &
idle=$!
started+=("$idle")
check "300 clients connect and send nothing" wait_for 15 grep -qx 300 "$work/idle.out"
check "  the socket is still there" test -S "$XDG_RUNTIME_DIR/glintrow.socket"
check "  the copy holds a few descriptors for them at most" descriptors_at_most $((before + 6))
command idle-toggle --toggle
check "  --toggle: status 0" status_is 0
check "  the line comes on" wait_for 5 line_on
wait "$idle"
check "once they have left, the copy's descriptors are back" \
    wait_for 5 descriptors_at_most $((before + 2))
idle_clients 300 0 >/dev/null
command idle-show --show
check "after a second round: --show: status 0" status_is 0
command idle-quit --quit
check "  --quit: status 0" status_is 0
check "  the copy has ended" ended "$app"

finish
