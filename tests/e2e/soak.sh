#!/usr/bin/env bash
# Soak: the line stays on for SECONDS while the pointer keeps moving and the settings keep
# changing (both sliders by click and arrow keys, the side, the colour through its dialog).
# Reports the program's resident memory at the start and the end, its peak, and every line it
# printed. Fails only when the program or one of its windows is gone; memory is a figure here,
# never a verdict (bench/soak runs the long version).
#   soak.sh path/to/glintrow SECONDS [SEED]
# Environment: SOAK_CHANGES  which kinds of change to make, by number (default "0 1 2 3 4": width,
#                            thickness, Right, Left, colour; empty: the pointer moves alone),
#                            to tell apart what memory grows with

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

glintrow=${1:?usage: $0 path/to/glintrow SECONDS [SEED]}
seconds=${2:?usage: $0 path/to/glintrow SECONDS [SEED]}
seed=${3:-$$}

# Client-area pixels at 96 dpi.
readonly WIDTH_SLIDER_Y=47 THICKNESS_SLIDER_Y=135 SLIDER_X=(14 520)
readonly WARM_UP_SECONDS=5

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

set_time_limit $((seconds + WARM_UP_SECONDS + 90))

RANDOM=$seed
echo "seed $seed"
read -r -a kinds <<<"${SOAK_CHANGES-0 1 2 3 4}"

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$app/status" 2>/dev/null; }
dialog_shown() { window_shown "Select Color"; }
random_in() { echo $(($1 + RANDOM % ($2 - $1 + 1))); }

# One change of a setting, chosen by number; the settings window is active before and after.
change_setting() {
    local presses keys=() key i
    presses=$(random_in 1 15)
    key=$( ((RANDOM % 2)) && echo Right || echo Left)
    for ((i = 0; i < presses; i++)); do keys+=("$key"); done
    case $1 in
    0) # width: a click in the groove pages, then the arrow keys step
        click_client "$settings" "$(random_in "${SLIDER_X[@]}")" $WIDTH_SLIDER_Y &&
            xdotool key --delay 5 "${keys[@]}" ;;
    1) click_client "$settings" "$(random_in "${SLIDER_X[@]}")" $THICKNESS_SLIDER_Y &&
        xdotool key --delay 5 "${keys[@]}" ;;
    2) click_client "$settings" "${RIGHT_OPTION[@]}" ;;
    3) click_client "$settings" "${LEFT_OPTION[@]}" ;;
    4) # the colour: typed into the dialog's HTML field
        click_client "$settings" "${COLOUR_BUTTON[@]}" || return 1
        wait_for 5 dialog_shown || return 1
        xdotool key alt+h ctrl+a
        xdotool type "$(printf '#%06x' $((RANDOM * 32768 + RANDOM & 0xFFFFFF)))"
        xdotool key Return
        wait_for 5 negate dialog_shown ;;
    esac
}

start_desktop
start_settings
require "click \"Start Using Glintrow\"" click_client "$settings" "${START_BUTTON[@]}"
require "line window appears" wait_for 5 window_shown Form1

# Every kind of change once before the first figure, so that what is made once and kept (the
# colour dialog, fonts, caches) doesn't count as growth.
for kind in 0 1 2 3 4; do
    check "warm-up: change of kind $kind" change_setting $kind
done

deadline=$(($(now_ms) + (WARM_UP_SECONDS + seconds) * 1000))
measure_from=$(($(now_ms) + WARM_UP_SECONDS * 1000))
next_sample=$((measure_from + 60000))
half_way=$((measure_from + seconds * 500))
rss_half=""
rss_start="" rss_peak=0 moves=0 changes=0 failed_changes=0 lost=""
next_change=0
while (($(now_ms) < deadline)); do
    if [[ -z $rss_start ]] && (($(now_ms) >= measure_from)); then
        rss_start=$(rss_kb)
        echo "FIGURE: resident memory after ${WARM_UP_SECONDS} s with the line on: $rss_start kB"
    fi
    # Caches that fill once (Qt's style pixmaps, fonts) grow memory early; what still grows in
    # the second half is what grows for good.
    if [[ -z $rss_half ]] && (($(now_ms) >= half_way)); then
        rss_half=$(rss_kb)
    fi
    path=()
    for _ in 1 2 3 4 5; do
        path+=(mousemove "$(random_in 0 $((SCREEN[0] - 1)))" "$(random_in 0 $((SCREEN[1] - 1)))"
            sleep 0.02)
    done
    xdotool "${path[@]}"
    moves=$((moves + 5))
    if ((${#kinds[@]} > 0 && $(now_ms) >= next_change)); then
        change_setting "${kinds[changes % ${#kinds[@]}]}" || failed_changes=$((failed_changes + 1))
        changes=$((changes + 1))
        next_change=$(($(now_ms) + $(random_in 200 1500)))
    fi
    rss=$(rss_kb)
    ((${rss:-0} > rss_peak)) && rss_peak=$rss
    if [[ -n $rss_start ]] && (($(now_ms) >= next_sample)); then
        echo "rss after $(((next_sample - measure_from) / 1000)) s: $rss kB"
        next_sample=$((next_sample + 60000))
    fi
    alive "$app" || {
        lost="the program ended"
        break
    }
    window_exists Form1 || {
        lost="the line window is gone"
        break
    }
done
rss_end=$(rss_kb)

check "the program ran for the whole soak${lost:+ ($lost)}" test -z "$lost"
check "the line is still shown" window_shown Form1
check "the settings window is still shown" settings_shown
echo "FIGURE: $moves pointer moves, $changes setting changes ($failed_changes did not complete)"
if [[ -n $rss_start && -n $rss_end ]]; then
    echo "FIGURE: resident memory at the end: $rss_end kB (growth $((rss_end - rss_start)) kB," \
        "peak $rss_peak kB)"
fi
if [[ -n $rss_half && -n $rss_end ]]; then
    echo "FIGURE: growth over the second half: $((rss_end - rss_half)) kB"
fi
warnings=$(grep -c . "$work/glintrow.log")
echo "FIGURE: $warnings lines printed by the program"
if ((warnings > 0)); then
    sort "$work/glintrow.log" | uniq -c | sort -rn | head -n 20
fi
finish
