#!/usr/bin/env bash
# The settings store and the single-instance lock under faults. First, hostile things where the
# program keeps its state: garbage, a folder or a pipe where its locks go, a read-only or full
# runtime folder, a store with a byte-order mark, one of 100 MB, one unreadable at start, and a
# running copy killed while a later one shows its "already running" message. Each must start
# within seconds and keep what the user had. Then the program is killed at random moments while
# "Width" changes (Right or Left in the width slider writes the store at once), or while it
# starts. After every kill the store must still parse, hold a value at least as new as the last
# write known to be on disk, and the next start must take that value without reporting a
# damaged store.
#   store_faults.sh path/to/glintrow [ROUNDS [SEED]]
# ROUNDS defaults to 100; SEED (printed) repeats a run's choices, not its timing.
# Prints one line per check and a summary; exits non-zero when any check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

glintrow=${1:?usage: $0 path/to/glintrow [ROUNDS [SEED]]}
rounds=${2:-100}
seed=${3:-$$}

readonly KNOWN_KEYS="Width|Height|Mouse%20Position|Color|ShowAgain"

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

set_time_limit $((240 + rounds * 8))

RANDOM=$seed
echo "seed $seed"

start_desktop
store_dir=${store%/*}

# store_parses: every line is "[General]", empty, or a known key = a decimal value, and Width is
# there.
store_parses() {
    [[ -f $store ]] || {
        echo "the store is gone"
        return 1
    }
    awk -v keys="^($KNOWN_KEYS)=[0-9]+\$" '
        $0 == "[General]" || $0 == "" || $0 ~ keys { if ($0 ~ /^Width=/) width = 1; next }
        { bad = bad " [" $0 "]" }
        END {
            if (bad != "") { print "lines that do not parse:" bad; exit 1 }
            if (!width) { print "no Width"; exit 1 }
        }' "$store"
}
stored_width() { sed -n 's/^Width=\([0-9]*\)$/\1/p' "$store" 2>/dev/null; }
width_is() {
    [[ $(stored_width) == "$1" ]] || {
        echo "Width is $(stored_width), expected $1"
        return 1
    }
}
# width_between A B: the stored Width lies between A and B, in either order.
width_between() {
    local w lo=$1 hi=$2
    w=$(stored_width)
    ((lo > hi)) && { lo=$2 hi=$1; }
    if [[ -z $w ]] || ((w < lo || w > hi)); then
        echo "Width is ${w:-missing}, expected $lo..$hi"
        return 1
    fi
}
damaged_copies() { compgen -G "$store.*.bad"; }
no_damage_reported() {
    [[ -z $(damaged_copies) ]] || {
        echo "$(damaged_copies | head -n 1) was left"
        return 1
    }
    ! grep -F "is damaged" "$work/round.log" || return 1
}

kill_program() {
    kill -KILL "$app" 2>/dev/null
    wait "$app" 2>/dev/null
}
# The settings window of the copy started last (not of another one still running) is active.
settings_active() {
    settings=$(xdotool search --all --onlyvisible --pid "$app" --name "^Glintrow Software\$" \
        2>/dev/null | head -n 1)
    [[ -n $settings ]] && active_is "$settings"
}

# Shown when a start goes wrong: what is on the screen and what the program said.
diagnose() {
    local id
    echo "--- windows shown ---"
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        echo "$id \"$(xdotool getwindowname "$id" 2>/dev/null)\" $(geometry "$id")"
    done
    echo "active: $(xdotool getactivewindow 2>/dev/null)"
    alive "$app" && echo "the program runs" || echo "the program has ended"
    echo "--- program output ---"
    cat "$work/round.log"
    echo "--- the store's folder ---"
    ls -la "$store_dir"
}
# started_ok DESCRIPTION: waits for the settings window to be active, or explains and stops.
started_ok() {
    check "$1" wait_for 15 settings_active || {
        diagnose
        finish
    }
}

# press KEY COUNT DELAY_MS: COUNT presses of KEY, DELAY_MS apart.
press() {
    local keys=()
    for ((i = 0; i < $2; i++)); do keys+=("$1"); done
    xdotool key --delay "$3" "${keys[@]}"
}

# ---- hostile things where the program keeps its state ---------------------------------------

lock=$XDG_RUNTIME_DIR/glintrow.lock
store_lock="$store.lock"
mkdir -p "$store_dir"

# start_program [COMMAND...]: the program, or COMMAND with the program as its last argument.
start_program() {
    : >"$work/round.log"
    started_at=$(now_ms)
    PATH=$work/bin:$PATH "$@" "$glintrow" >"$work/round.log" 2>&1 &
    app=$!
    started+=("$app")
}
# comes_up WHAT: the settings window is active within 15 s (a hang or a half-minute wait
# fails); reports the time it took.
comes_up() {
    if check "$1: the settings window comes up" wait_for 15 settings_active; then
        echo "FIGURE: $1: settings window after $(($(now_ms) - started_at)) ms"
        return 0
    fi
    diagnose
    return 1
}
said_once() {
    local n
    n=$(grep -c -- "$1" "$work/round.log")
    ((n == 1)) || {
        echo "said $n times: $1"
        return 1
    }
}

# A lock file left empty or full of garbage is nobody's lock.
for content in empty garbage; do
    rm -f "$lock"
    if [[ $content == empty ]]; then : >"$lock"; else head -c 300 /dev/urandom >"$lock"; fi
    touch -d '2 hours ago' "$lock"
    start_program
    comes_up "$content glintrow.lock"
    stop_program
done
rm -f "$lock"

# A running copy killed while a later one shows "already running": after OK the later one goes
# on, and is then the one copy.
start_program
first=$app
comes_up "first copy"
start_program
second=$app
check "second copy: \"Error!\" is shown" wait_for 15 message_box_shown
kill -KILL "$first"
wait "$first" 2>/dev/null
check "second copy: OK after the first was killed" confirm "$(message_box)"
comes_up "second copy, the first gone"
check "second copy: still runs" alive "$second"
start_program
check "third copy: \"Error!\" is shown" wait_for 15 message_box_shown
check "third copy: OK" confirm "$(message_box)"
check "third copy: ends after OK" wait_for 10 dead "$app"
check "second copy: still runs after the third" alive "$second"
for app in "$app" "$second" "$first"; do stop_program; done

# A runtime folder the lock can't be made in: the program starts and says why, in one line.
# (Needs a private mount namespace, as root.)
if unshare -m sh -c "mount -t tmpfs -o ro tmpfs '$work/cache'" 2>/dev/null; then
    for kind in read-only full; do
        case $kind in
        read-only) options=ro,mode=700 ;;
        full) options=nr_inodes=1,mode=700 ;;
        esac
        # shellcheck disable=SC2016 # expanded by the inner shell
        start_program unshare -m sh -c 'mount -t tmpfs -o "$1" tmpfs "$XDG_RUNTIME_DIR" && exec "$2"' \
            sh "$options"
        comes_up "$kind runtime folder" &&
            check "$kind runtime folder: said why, once" said_once "could not check for another running copy"
        stop_program
    done
else
    echo "SKIP: read-only and full runtime folder (no private mount namespace here)"
fi

# Without XDG_RUNTIME_DIR, where the folder Qt falls back to belongs to another user: the lock
# and the socket go into a folder of this user's own, not into the temporary folder all users
# share, where another user holds the lock. A folder of that name another user made, or one open
# to others, isn't used at all. (Needs root, to be another user.)
python=/usr/bin/python3
if [[ $(id -u) == 0 ]] && command -v setpriv >/dev/null && [[ -x $python ]]; then
    shared=$work/tmp
    own=$shared/glintrow-0
    mkdir -p "$shared" && chmod 1777 "$shared" && chmod 711 "$work"
    mkdir -m 700 "$shared/runtime-$(id -un)" && chown 65534:65534 "$shared/runtime-$(id -un)"
    setpriv --reuid=65534 --regid=65534 --clear-groups "$python" -c '
import fcntl, sys, time
lock = open(sys.argv[1], "a")
fcntl.flock(lock, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(600)' "$shared/glintrow.lock" >"$work/holder.out" 2>&1 &
    holder=$!
    started+=("$holder")
    require "another user holds glintrow.lock in the shared temporary folder" \
        wait_for 10 grep -qx held "$work/holder.out"
    without_runtime=(env -u XDG_RUNTIME_DIR TMPDIR="$shared")
    users_own() {
        [[ $(stat -c "%u %a" "$own") == "0 700" && -f $own/glintrow.lock ]] || {
            ls -ld "$own"
            return 1
        }
    }
    left_empty() { [[ -z $(ls -A "$own") ]] || { ls -A "$own"; return 1; }; }
    start_program "${without_runtime[@]}"
    comes_up "no XDG_RUNTIME_DIR, another user's lock in the shared folder"
    check "  the lock is in a folder of this user's alone" users_own
    check "  and the socket" test -S "$own/glintrow.socket"
    stop_program
    for kind in "another user's" "an open"; do
        rm -rf "$own"
        mkdir -m 700 "$own"
        if [[ $kind == "an open" ]]; then chmod 777 "$own"; else chown 65534:65534 "$own"; fi
        start_program "${without_runtime[@]}"
        comes_up "$kind glintrow-0 folder"
        check "$kind glintrow-0 folder: said why, once" \
            said_once "could not check for another running copy (the folder"
        check "$kind glintrow-0 folder: nothing put in it" left_empty
        stop_program
    done
    kill "$holder" 2>/dev/null
    chmod 700 "$work"
else
    echo "SKIP: a runtime folder of another user's (needs root)"
fi

# Whatever lies at the store's lock: the window comes up at once; a lock nobody holds is cleared,
# anything else keeps the settings in memory, said once, and they are saved once it is gone.
printf '[General]\nWidth=600\nHeight=7\n' >"$store"
for kind in garbage folder pipe; do
    rm -rf "$store_lock"
    case $kind in
    garbage) printf '\177garbage' >"$store_lock" ;;
    folder) mkdir -p "$store_lock/inside" ;;
    pipe) mkfifo "$store_lock" ;;
    esac
    start_program
    if ! comes_up "$kind at the store's lock"; then
        stop_program
        continue
    fi
    press Right 3 50
    if [[ $kind == garbage ]]; then
        check "$kind at the store's lock: cleared and written" wait_for 3 store_has "Width=603"
    else
        sleep 0.5
        check "$kind at the store's lock: nothing written" store_has "Width=600"
        check "$kind at the store's lock: said once" said_once "could not be saved"
        rm -rf "$store_lock"
        press Right 1 0
        check "$kind at the store's lock: saved once it is gone" wait_for 3 store_has "Width=604"
    fi
    stop_program
    printf '[General]\nWidth=600\nHeight=7\n' >"$store"
done
rm -rf "$store_lock"

# A byte-order mark, as editors write it, is no damage.
printf '\xEF\xBB\xBF[General]\nWidth=600\nHeight=7\n' >"$store"
start_program
if comes_up "store with a byte-order mark"; then
    check "store with a byte-order mark: Width=600 kept" wait_for 3 store_has "Width=600"
    check "store with a byte-order mark: Height=7 kept" store_has "Height=7"
    check "store with a byte-order mark: no damage" no_damage_reported
fi
stop_program

# 100 MB: no settings file is that big; set aside at once, and changes stay quick.
{
    printf '[General]\nWidth=600\n'
    yes 'key=1' | head -c $((100 * 1024 * 1024))
} >"$store"
start_program
if comes_up "100 MB store"; then
    check "100 MB store: set aside whole" test "$(stat -c %s "$(damaged_copies)")" -gt $((100 * 1024 * 1024))
    press Right 1 0
    check "100 MB store: a change is written at once" wait_for 3 store_has "Width=1001"
fi
stop_program
rm -f "$store".*.bad

# Unreadable at start, readable later: a change writes what the user changed, not the defaults
# over values nobody saw.
rm -f "$store"
mkdir "$store"
start_program
if comes_up "store unreadable at start"; then
    rmdir "$store"
    printf '[General]\nWidth=600\nHeight=7\n' >"$store"
    press Right 1 0
    check "store readable later: the change is written" wait_for 3 store_has "Width=1001"
    check "store readable later: Height=7 kept" store_has "Height=7"
fi
stop_program
rm -rf "$store" "$store_lock"

# ---- kill -9 -----------------------------------------------------------------------------------

# Values as the last round left them: what the next start must find.
expected=""
kills_in_startup=0 kills_in_burst=0

for ((round = 1; round <= rounds + 1; round++)); do
    : >"$work/round.log"
    PATH=$work/bin:$PATH "$glintrow" >"$work/round.log" 2>&1 &
    app=$!
    started+=("$app")

    if ((round > rounds)); then
        started_ok "final start: settings window is active"
    elif ((round > 1 && RANDOM % 5 == 0)); then
        # Killed while it starts: the load writes Width back from the stored value.
        sleep "0.$(printf '%03d' $((RANDOM % 1000)))"
        kill_program
        kills_in_startup=$((kills_in_startup + 1))
        check "round $round: store parses after a kill -9 during start-up" store_parses
        check "round $round: Width is still $expected" width_is "$expected"
        continue
    else
        started_ok "round $round: settings window is active"
    fi

    # The start took the value the last kill left, wrote it back, and saw no damage.
    if [[ -n $expected ]]; then
        check "round $round: the start keeps Width=$expected" wait_for 3 width_is "$expected"
    fi
    check "round $round: no damaged store reported" no_damage_reported
    ((round > rounds)) && break

    # A few presses known to be on disk, then a burst cut short by kill -9.
    start_width=$(stored_width)
    key=Right sign=1
    if ((start_width > 1800 || (start_width > 200 && RANDOM % 2 == 0))); then
        key=Left sign=-1
    fi
    sure=$((1 + RANDOM % 3))
    press "$key" "$sure" 0
    confirmed=$((start_width + sign * sure))
    check "round $round: $sure x $key written: Width=$confirmed" wait_for 3 width_is "$confirmed"

    burst=$((5 + RANDOM % 40))
    press "$key" "$burst" $((RANDOM % 20)) &
    presser=$!
    sleep "0.$(printf '%03d' $((RANDOM % 400)))"
    kill_program
    kills_in_burst=$((kills_in_burst + 1))
    wait "$presser" 2>/dev/null
    check "round $round: store parses after a kill -9 in $burst x $key" store_parses
    check "round $round: Width between the last sure write and the last press" \
        width_between "$confirmed" $((confirmed + sign * burst))
    expected=$(stored_width)
done

echo "FIGURE: $kills_in_startup kills during start-up, $kills_in_burst during key bursts"
leftovers=$(find "$store_dir" -mindepth 1 ! -name "$(basename "$store")" | wc -l)
echo "FIGURE: $leftovers other files in the store's folder after $((kills_in_startup + kills_in_burst)) kills"
finish
