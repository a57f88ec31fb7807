#!/usr/bin/env bash
# End-to-end check with damaged and hostile files beside the program: splash pictures that are
# empty, cut short, claim 60000 x 60000 pixels or are no picture at all; pointer files with the
# hotspot outside the image, cut short or empty; skins of random bytes and of 10 MB; links to a
# pipe or to standard input (a silent pipe here) and a skin that names a pipe. With each
# in place the program must come up within 5 s (plus the splash hold where a cut picture may
# still show), show its settings window and switch the line on.
#   bad_files.sh path/to/glintrow HOLD_SECONDS [CASES]
# HOLD_SECONDS is the splash hold the build uses (4, or 0.4 in a development build); CASES, a
# shell pattern, picks cases by name (all by default).
# Prints one line per check and each start's time; exits non-zero when any check fails. A failing
# case's folder is kept in $TMPDIR to reproduce it by hand.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

built=${1:?usage: $0 path/to/glintrow HOLD_SECONDS}
hold=${2:?usage: $0 path/to/glintrow HOLD_SECONDS}
pattern=${3:-*}

readonly LINE_SIZE=(1000 2) # the default width and thickness, in pixels at 96 dpi
readonly COME_UP_MS=5000
# The program needs some 40 MB (a few times that with sanitizers); a file of a few kB must not
# make it take gigabytes.
readonly PEAK_LIMIT_KB=$((512 * 1024))
hold_ms=$(awk -v s="$hold" 'BEGIN { printf "%d", s * 1000 }')

here=$(dirname "${BASH_SOURCE[0]}")
glintrow=$built
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"
# shellcheck source=tests/e2e/bad_files_corpus.sh
source "$here/bad_files_corpus.sh"

set_time_limit 540

line_shown() {
    shown_windows Form1 "${LINE_SIZE[@]}" >/dev/null || {
        echo "no ${LINE_SIZE[0]}x${LINE_SIZE[1]} window \"Form1\" is shown"
        return 1
    }
}
# Any other window with the program's caption, shown or hidden, is a splash.
no_splash_made() {
    local id x y w h
    for id in $(xdotool search --name "^Glintrow Software\$" 2>/dev/null); do
        read -r x y w h < <(geometry "$id") || continue
        [[ $w == "${SETTINGS_SIZE[0]}" && $h == "${SETTINGS_SIZE[1]}" ]] && continue
        echo "a ${w}x${h} window \"Glintrow Software\" was made"
        return 1
    done
}
peak_memory_below() {
    local peak
    peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$app/status") || return 1
    ((peak < $1)) || {
        echo "peak resident memory $peak kB"
        return 1
    }
}

# run_case NAME: the program started from the case's folder, checked and stopped.
run_case() {
    local name=$1 program=$work/cases/$1 limit_ms=$COME_UP_MS failed_before=$failed started_at
    local log=$work/$1.log
    # A picture cut in its data may still decode in part and show for the hold.
    [[ $name == splash-*-cut-in-data || $name == good-files ]] && limit_ms=$((COME_UP_MS + hold_ms))
    cp "$built" "$program/glintrow"

    started_at=$(now_ms)
    PATH=$work/bin:$PATH "$program/glintrow" <&"$silent" >"$log" 2>&1 &
    app=$!
    started+=("$app")
    # Waited for well past the limit, so that a slow start shows how slow it is.
    if check "$name: settings window appears" wait_for $((limit_ms / 1000 + 30)) settings_shown; then
        local took=$(($(now_ms) - started_at))
        echo "FIGURE: $name: settings window after $took ms"
        check "$name: came up within $limit_ms ms ($took ms)" test "$took" -le "$limit_ms"
        check "$name: click \"Start Using Glintrow\"" click_client "$(settings_window)" "${START_BUTTON[@]}"
        check "$name: line window appears" wait_for 5 line_shown
    fi
    case $name in
    good-files) check "$name: the splash is shown (the checks can see one)" negate no_splash_made ;;
    splash-*-cut-in-data) no_splash_made >/dev/null || echo "note: $name: shown in part as the splash" ;;
    splash-* | all-at-once) check "$name: no splash for a picture that can't be read" no_splash_made ;;
    esac
    check "$name: still running" alive "$app"
    check "$name: peak memory under $((PEAK_LIMIT_KB / 1024)) MB" peak_memory_below $PEAK_LIMIT_KB
    stop_program

    if ((failed > failed_before)); then
        local kept
        kept=$(mktemp -d "${TMPDIR:-/tmp}/glintrow-bad-file-$name.XXXXXX")
        cp -r "$program/." "$kept/" && rm -f "$kept/glintrow"
        echo "--- $name: program output ---"
        tail -n 20 "$log"
        echo "--- $name: the case is kept in $kept ---"
    fi
}

start_desktop
# Standard input: a pipe that stays open and silent, as a launcher may leave it.
mkfifo "$work/silent"
exec {silent}<>"$work/silent"
made() { make_bad_files "$work/cases" >"$work/cases.txt"; }
require "the corpus is made" made
# Sound files of each kind, so that a check which never sees what it looks for shows up here.
good=$work/cases/good-files
mkdir -p "$good/Splash" "$good/x"
convert -size 300x200 xc:'#2a7f62' "$good/Splash/a.png"
hex_out "$good/HAND-M.CUR" "$(cursor_hex 32 32 3 3)"
cp "$here/../../examples/skin/x/o.cjs" "$good/x/o.cjs"
echo good-files >>"$work/cases.txt"
mapfile -t cases <"$work/cases.txt"
for name in "${cases[@]}"; do
    # shellcheck disable=SC2053
    [[ $name == $pattern ]] && run_case "$name"
done

finish
