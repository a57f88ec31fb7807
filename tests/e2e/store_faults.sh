#!/usr/bin/env bash
# The settings store under kill -9: the program is killed at random moments while "Width"
# changes (Right or Left in the width slider writes the store at once), or while it starts. After
# every kill the store must still parse, hold a value at least as new as the last write known to
# be on disk, and the next start must take that value without reporting a damaged store.
#   store_faults.sh path/to/glintrow [ROUNDS [SEED]]
# ROUNDS defaults to 100; SEED (printed) repeats a run's choices, not its timing.
# Prints one line per check and a summary; exits non-zero when any check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

glintrow=${1:?usage: $0 path/to/glintrow [ROUNDS [SEED]]}
rounds=${2:-100}
seed=${3:-$$}
[[ -x $glintrow ]] || {
    echo "not an executable: $glintrow" >&2
    exit 2
}

readonly KNOWN_KEYS="Width|Height|Mouse%20Position|Color|ShowAgain"

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

set_time_limit $((60 + rounds * 8))

RANDOM=$seed
echo "seed $seed"

start_desktop
store_dir=$XDG_CONFIG_HOME/Quillmark
store="$store_dir/Glintrow Software.conf"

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
no_damage_reported() {
    [[ ! -e "$store.bad" ]] || {
        echo "$(basename "$store").bad was left"
        return 1
    }
    ! grep -F "$(basename "$store").bad" "$work/round.log" || return 1
}

dead() { ! alive "$1"; }
kill_program() {
    kill -KILL "$app" 2>/dev/null
    wait "$app" 2>/dev/null
}
settings_active() {
    settings=$(find_window "Glintrow Software") && [[ -n $settings ]] && active_is "$settings"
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
