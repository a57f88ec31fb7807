#!/usr/bin/env bash
# End-to-end check of the reading line: the real program on a private Xvfb display under
# openbox, driven with xdotool and observed with xwininfo, xprop and import.
#   reading_line.sh path/to/glintrow
# Prints one line per check and a summary; exits non-zero when any check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

glintrow=${1:?usage: $0 path/to/glintrow}
[[ -x $glintrow ]] || {
    echo "not an executable: $glintrow" >&2
    exit 2
}

# Settings window geometry at 96 dpi, in client-area pixels.
readonly START_BUTTON=(267 311) # centre of "Start Using Glintrow" / "Turn Off Line"
readonly RIGHT_OPTION=(51 235)
readonly LEFT_OPTION=(51 212)
readonly BAR_WIDTH=1000 BAR_HEIGHT=2 # the stored defaults

work=$(mktemp -d "${TMPDIR:-/tmp}/glintrow-e2e.XXXXXX")
started=() # pids, in start order

cleanup() {
    local i pid
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        kill "${started[i]}" 2>/dev/null
    done
    for pid in "${started[@]}"; do
        for _ in {1..40}; do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

# ---- helpers ---------------------------------------------------------------------------------

passed=0 failed=0

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds or the time is up.
wait_for() {
    local deadline=$(($(now_ms) + $1 * 1000))
    shift
    until "$@"; do
        (($(now_ms) < deadline)) || return 1
        sleep 0.02
    done
}

# check DESCRIPTION COMMAND...: one reported check; COMMAND's output explains a failure.
check() {
    local description=$1 output
    shift
    if output=$("$@" 2>&1); then
        echo "PASS: $description"
        passed=$((passed + 1))
        return 0
    fi
    echo "FAIL: $description${output:+ ($(echo "$output" | tail -n 1))}"
    failed=$((failed + 1))
    return 1
}

finish() {
    if ((failed > 0)) && [[ -s $work/glintrow.log ]]; then
        echo "--- glintrow output ---"
        cat "$work/glintrow.log"
    fi
    echo "$passed passed, $failed failed"
    ((failed == 0))
    exit
}

# Ends the run when a check that everything after it relies on fails.
require() { check "$@" || finish; }

# geometry WINDOW: "x y width height" of the window's client area on the screen.
geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
        END { if (h == "") exit 1; print x, y, w, h }'
}

# find_window TITLE: id of the one visible window with exactly this title.
find_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
window_exists() { [[ -n $(xdotool search --name "^$1\$" 2>/dev/null) ]]; }
window_shown() { [[ -n $(find_window "$1") ]]; }
window_gone() {
    ! window_exists "$1" || {
        echo "a window titled \"$1\" still exists"
        return 1
    }
}
window_not_shown() {
    ! window_shown "$1" || {
        echo "a window titled \"$1\" is shown"
        return 1
    }
}

# click_client WINDOW X Y: a left click at a point of the window's client area.
click_client() {
    local x y w h
    read -r x y w h < <(geometry "$1") || return 1
    xdotool mousemove $((x + $2)) $((y + $3)) click 1
}

# colours X Y WIDTH HEIGHT: each distinct colour in that screen rectangle, as "(r,g,b)".
colours() {
    import -silent -window root -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
        awk 'NR > 1 { print $2 }' | sort -u
}
all_blue() {
    local found
    found=$(colours "$@") || return 1
    [[ $found == "(0,0,255)" ]] || {
        echo "colours found: ${found//$'\n'/ }"
        return 1
    }
}
not_blue() {
    local found
    found=$(colours "$@") || return 1
    [[ $found != *"(0,0,255)"* ]] || {
        echo "colours found: ${found//$'\n'/ }"
        return 1
    }
}

# size_is WINDOW WIDTH HEIGHT
size_is() {
    local x y w h
    read -r x y w h < <(geometry "$1") || return 1
    [[ $w == "$2" && $h == "$3" ]] || {
        echo "window is ${w}x${h}"
        return 1
    }
}
bar_at() {
    local x y w h
    read -r x y w h < <(geometry "$bar") || return 1
    [[ $x == "$1" && $y == "$2" ]] || {
        echo "bar is at ($x,$y)"
        return 1
    }
}
# bar_follows DX DY X Y: after a pointer move to (X,Y) the bar's top-left is (X+DX, Y+DY).
bar_follows() {
    xdotool mousemove "$3" "$4" || return 1
    wait_for 3 bar_at $(($3 + $1)) $(($4 + $2))
}

wm_state_has() {
    local state
    state=$(xprop -id "$1" _NET_WM_STATE) || return 1
    [[ $state =~ (=|,)\ *$2(,|$) ]] || {
        echo "$state"
        return 1
    }
}

active_is() {
    local active
    active=$(xdotool getactivewindow 2>/dev/null)
    [[ $active == "$1" ]] || {
        echo "active window is ${active:-none}, expected $1"
        return 1
    }
}

# above LOWER UPPER: UPPER lies above LOWER in the window manager's stacking order.
above() {
    local order
    order=$(xprop -root _NET_CLIENT_LIST_STACKING) || return 1
    order=${order#*# }
    local i=0 lower_at=-1 upper_at=-1 id
    for id in ${order//,/ }; do
        (($(printf '%d' "$id") == $1)) && lower_at=$i
        (($(printf '%d' "$id") == $2)) && upper_at=$i
        i=$((i + 1))
    done
    ((lower_at >= 0 && upper_at > lower_at)) || {
        echo "stacking (bottom to top): $order"
        return 1
    }
}

alive() { kill -0 "$1" 2>/dev/null; }
has_line() { [[ -s $1 && $(tail -c 1 "$1" | od -An -c) == *'\n'* ]]; }
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

trap 'echo "FAIL: interrupted (time limit or signal)"; failed=$((failed + 1)); finish' INT TERM HUP
# Ends a hung run while cleanup can still stop what it started, before the test runner's own
# time limit kills this script outright.
watchdog() {
    sleep "$1" &
    sleeper=$!
    trap 'kill $sleeper; exit' TERM
    wait $sleeper && kill -TERM $$
}
watchdog 120 >/dev/null 2>&1 &
started+=($!)

# ---- a private desktop -----------------------------------------------------------------------

mkdir -m 700 "$work/config" "$work/runtime" "$work/cache"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/cache
export LC_ALL=C QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR

Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
started+=($!)
require "Xvfb is up" wait_for 10 has_line "$work/display"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
echo "display $DISPLAY"

openbox >"$work/openbox.log" 2>&1 &
started+=($!)
require "openbox manages the display" wait_for 10 wm_running

# One start in a hundred opens the home page; a browser taking the focus would upset the checks.
mkdir "$work/bin"
printf '#!/bin/sh\necho "$@" >>"%s/urls.log"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"

PATH=$work/bin:$PATH "$glintrow" >"$work/glintrow.log" 2>&1 &
app=$!
started+=("$app")

# ---- the settings window and the line --------------------------------------------------------

require "settings window \"Glintrow Software\" appears" wait_for 15 window_shown "Glintrow Software"
settings=$(find_window "Glintrow Software")
require "settings window client area is 536x333" wait_for 3 size_is "$settings" 536 333
require "settings window is active" wait_for 3 active_is "$settings"

check "no line is shown before the start" window_not_shown Form1

require "click \"Start Using Glintrow\"" click_client "$settings" "${START_BUTTON[@]}"
require "line window \"Form1\" appears" wait_for 5 window_shown Form1
bar=$(find_window Form1)

check "line is ${BAR_WIDTH}x${BAR_HEIGHT} px" wait_for 3 size_is "$bar" $BAR_WIDTH $BAR_HEIGHT
check "line state has _NET_WM_STATE_ABOVE" wait_for 3 wm_state_has "$bar" _NET_WM_STATE_ABOVE
check "line state has _NET_WM_STATE_SKIP_TASKBAR" wm_state_has "$bar" _NET_WM_STATE_SKIP_TASKBAR
check "settings window kept the focus after the start" active_is "$settings"

# Left: the pointer sits just outside the bar's top-left corner. The last points let the bar
# run past a screen edge; openbox keeps a tenth of any window on screen, so they stay within
# that.
for point in "100 100" "640 40" "5 900" "900 1000"; do
    read -r x y <<<"$point"
    check "Left: line follows the pointer to ($x,$y)" bar_follows 1 1 "$x" "$y"
done
xdotool mousemove 100 100
wait_for 3 bar_at 101 101
check "line is pure blue on screen" wait_for 3 all_blue 101 101 $BAR_WIDTH $BAR_HEIGHT
check "settings window kept the focus after pointer moves" active_is "$settings"

# Right: the pointer sits just outside the bar's bottom-right corner.
check "click \"Right\"" click_client "$settings" "${RIGHT_OPTION[@]}"
for point in "1100 100" "1279 600" "300 1000" "300 20"; do
    read -r x y <<<"$point"
    check "Right: line follows the pointer to ($x,$y)" bar_follows -$BAR_WIDTH -$BAR_HEIGHT "$x" "$y"
done
check "click \"Left\"" click_client "$settings" "${LEFT_OPTION[@]}"
check "Left again: line follows the pointer to (200,300)" bar_follows 1 1 200 300
check "settings window kept the focus after switching sides" active_is "$settings"

# An ordinary window brought to the front under the bar stays behind it.
xmessage -title glintrow-e2e-cover -geometry 400x150+40+40 "ordinary window" \
    >"$work/xmessage.log" 2>&1 &
started+=($!)
if check "ordinary window appears" wait_for 10 window_shown glintrow-e2e-cover; then
    cover=$(find_window glintrow-e2e-cover)
    # Left rule: the bar crosses the cover at rows 121..122, columns 101 on.
    xdotool mousemove 100 120
    check "line lies across the ordinary window" wait_for 3 bar_at 101 121
    xdotool windowactivate "$cover" 2>/dev/null
    check "ordinary window is active" wait_for 5 active_is "$cover"
    check "ordinary window is raised above the settings window" wait_for 5 above "$settings" "$cover"
    check "line stays above the active window in the stacking order" above "$cover" "$bar"
    check "line is visible over the active window" all_blue 150 121 200 $BAR_HEIGHT
    check "the active window shows just below the line" not_blue 150 125 200 10
fi

# ---- switching off ---------------------------------------------------------------------------

check "click \"Turn Off Line\"" click_client "$settings" "${START_BUTTON[@]}"
check "line window is gone" wait_for 5 window_gone Form1
check "glintrow is still running" alive "$app"

finish
