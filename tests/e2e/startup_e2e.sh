#!/usr/bin/env bash
# End-to-end check of start-up and shutdown: one copy at a time, the skin, the splash, and
# closing the settings window. A copy of the built program runs from a temporary folder, so the
# optional files beside it can be laid out per check; a private Xvfb display under openbox.
#   startup_e2e.sh path/to/glintrow HOLD_SECONDS
# HOLD_SECONDS is the splash hold the build uses (4, or 0.4 in a development build).
# Prints one line per check, the splash hold's figures and a summary; exits non-zero when any
# check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

built=${1:?usage: $0 path/to/glintrow HOLD_SECONDS}
hold=${2:?usage: $0 path/to/glintrow HOLD_SECONDS}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Inside the splash's check box, in its strip: client-area pixels at 96 dpi.
readonly SPLASH_CHECK=(18 206)

glintrow=$built
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"

# window_geometry WINDOW: geometry, quiet about a window that has gone.
window_geometry() { geometry "$1" 2>/dev/null; }

count_is() {
    local found
    found=$("${@:2}" | wc -l)
    ((found == $1)) || {
        echo "found $found"
        return 1
    }
}
one_shown() { count_is 1 shown_windows "$@"; }
none_shown() { count_is 0 shown_windows "$@"; }
# Every window of the splash's size, shown or not: one that was shown and hidden stays.
splash_windows_made() {
    local id x y w h
    for id in $(xdotool search --name "^Glintrow Software\$" 2>/dev/null); do
        read -r x y w h < <(window_geometry "$id") || continue
        [[ $w == "${SPLASH_SIZE[0]}" && $h == "${SPLASH_SIZE[1]}" ]] && echo "$id"
    done
}
splash_windows() { shown_windows "Glintrow Software" "${SPLASH_SIZE[@]}"; }
message_boxes() { shown_windows "Error!"; }

# confirm_boxes_until COUNT: confirms every open message box until COUNT copies run; a box
# that missed its key press gets another.
confirm_boxes_until() {
    local box
    for box in $(message_boxes); do
        confirm "$box" >/dev/null 2>&1
    done
    count_is "$1" running_copies
}

# geometry_is WINDOW "X Y W H": the window's client area stands there.
geometry_is() {
    local now
    now=$(window_geometry "$1")
    [[ $now == "$2" ]] || {
        echo "window is at $now, was at $2"
        return 1
    }
}

client_at() {
    local x y w h
    read -r x y w h < <(window_geometry "$1") || return 1
    [[ $x == "$2" && $y == "$3" ]] || {
        echo "window is at ($x,$y)"
        return 1
    }
}

# centred_with_frame WINDOW: the window, frame included, stands in the middle of the screen
# (to a pixel: half twips round either way).
centred_with_frame() {
    local x y w h left right top bottom want_x want_y
    read -r x y w h < <(window_geometry "$1") || return 1
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    [[ -n $bottom ]] || return 1
    want_x=$(((SCREEN[0] - (w + left + right)) / 2 + left))
    want_y=$(((SCREEN[1] - (h + top + bottom)) / 2 + top))
    ((x >= want_x - 1 && x <= want_x + 1 && y >= want_y - 1 && y <= want_y + 1)) || {
        echo "client area at ($x,$y), expected ($want_x,$want_y)"
        return 1
    }
}

wm_state_lacks() {
    local state
    state=$(xprop -id "$1" _NET_WM_STATE) || return 1
    [[ ! $state =~ (=|,)\ *$2(,|$) ]] || {
        echo "$state"
        return 1
    }
}
# collect PID: waits up to 10 s for the copy to end and sets $status to its exit status, or
# "running". Not in a check or a $(...): only this shell can collect its children's status.
collect() {
    status=running
    if wait_for 10 dead "$1"; then
        wait "$1"
        status=$?
    fi
}
running_copies() { pgrep -x -f "$program/glintrow" || true; }
settings_digest() { cat "$XDG_CONFIG_HOME"/Quillmark/* 2>/dev/null | md5sum; }

# start_copy NAME: starts the program from its folder; its pid is left in `copy`.
start_copy() {
    echo "--- copy $1 ---" >>"$work/glintrow.log"
    PATH=$work/bin:$PATH "$program/glintrow" >>"$work/glintrow.log" 2>&1 &
    copy=$!
    started+=("$copy")
}

# stop_all: closes whatever copy still runs.
# The shell's notes on killed jobs go to the bin.
stop_all() {
    local pid
    for pid in $(running_copies); do
        kill -KILL "$pid"
        wait "$pid"
    done
    wait_for 5 count_is 0 running_copies
} 2>/dev/null

# cpu_ticks PID: user plus system time the process has used, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

# ---- a private desktop and a program folder --------------------------------------------------

start_desktop

# The optional files are looked up beside the executable: run a copy of it from here.
program=$work/program
mkdir "$program"
cp "$built" "$program/glintrow"

# ---- a second copy -----------------------------------------------------------------------------

start_copy first
first=$copy
require "first copy shows its settings window" wait_for 15 one_shown "Glintrow Software" "${SETTINGS_SIZE[@]}"
settings=$(settings_window)
require "its id is known" test -n "$settings"
check "settings window is centred, frame included" wait_for 3 centred_with_frame "$settings"
check "the window manager can neither maximise nor resize it" keeps_its_size "$settings"
before_geometry=$(window_geometry "$settings")
before_settings=$(settings_digest)
xdotool windowminimize --sync "$settings" 2>/dev/null
check "first copy's window is minimised" wait_for 5 none_shown "Glintrow Software"

start_copy second
second=$copy
require "second copy shows \"Error!\"" wait_for 15 one_shown "Error!"
check "second copy shows no settings window" none_shown "Glintrow Software"
require "confirm the message" confirm "$(message_boxes)"
collect "$second"
check "second copy ends with status 0" test "$status" == 0
check "first copy still runs" alive "$first"
check "first copy's window is restored" wait_for 5 one_shown "Glintrow Software" "${SETTINGS_SIZE[@]}"
check "first copy's window is no longer hidden" wm_state_lacks "$settings" _NET_WM_STATE_HIDDEN
check "first copy's window is active" wait_for 5 active_is "$settings"
check "first copy's window kept its place and size" wait_for 3 geometry_is "$settings" "$before_geometry"
check "settings are unchanged" test "$(settings_digest)" == "$before_settings"

# ---- closing with the line on ----------------------------------------------------------------

require "click \"Start Using Glintrow\"" click_client "$settings" "${START_BUTTON[@]}"
require "line window appears" wait_for 5 one_shown Form1
check "closing the settings window" close_window "$settings"
collect "$first"
check "the program ends with status 0" test "$status" == 0
check "the line is gone" none_shown Form1

# ---- after a kill -9 -------------------------------------------------------------------------

start_copy killed
require "a copy starts" wait_for 15 one_shown "Glintrow Software" "${SETTINGS_SIZE[@]}"
kill -KILL "$copy"
{ wait "$copy"; } 2>/dev/null
check "its windows go with it" wait_for 5 none_shown "Glintrow Software"
start_copy after-kill
check "the next copy starts after a kill -9" wait_for 15 one_shown "Glintrow Software" "${SETTINGS_SIZE[@]}"
check "and shows no message" none_shown "Error!"
stop_all

# ---- ten copies at once ----------------------------------------------------------------------

ten=()
for i in {1..10}; do
    PATH=$work/bin:$PATH "$program/glintrow" >>"$work/glintrow.log" 2>&1 &
    ten+=($!)
    started+=($!)
done
check "ten copies: one settings window" wait_for 20 one_shown "Glintrow Software" "${SETTINGS_SIZE[@]}"
check "ten copies: nine messages" wait_for 20 count_is 9 message_boxes
check "ten copies: the nine end once their messages are confirmed" wait_for 30 confirm_boxes_until 1
check "ten copies: one settings window remains" one_shown "Glintrow Software" "${SETTINGS_SIZE[@]}"
stop_all

# ---- the skin ----------------------------------------------------------------------------------

mkdir "$program/x"
cp "$here/../../examples/skin/x/o.cjs" "$program/x/o.cjs"
start_copy skin
require "skinned copy shows its window" wait_for 15 one_shown "Glintrow Software" "${SETTINGS_SIZE[@]}"
settings=$(settings_window)
check "push buttons take the skin's colour" wait_for 5 client_colour_is "$settings" "${COLOUR_BUTTON[@]}" "$SAMPLE_SKIN_BUTTON"
stop_all
rm -r "$program/x"

# ---- the splash --------------------------------------------------------------------------------

mkdir "$program/Splash"
hold_ms=$(awk -v s="$hold" 'BEGIN { printf "%d", s * 1000 }')
# any_shown TITLE: some window with this title is on screen. Cheap, to catch the splash early:
# until the hold ends no other window has its title.
any_shown() { [[ -n $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null) ]]; }

# Pictures larger than the screen: 1600 x 1200, and 1600 x 800 with the strip on the screen.
# The window stands centred, overhanging the screen, from the moment it shows to its hiding, at
# every start; the check box lies on the white strip in white.
# watch_splash W H: until the settings window shows, the places where a W x H window titled
# like the program was seen shown (one line each, "X Y"); the colours of the check box's
# right-hand part go to $work/strip when they could be read during the hold.
watch_splash() {
    local id x y w h seen
    rm -f "$work/strip"
    until settings_shown; do
        for id in $(shown_windows "Glintrow Software" "$1" "$2"); do
            read -r x y w h < <(window_geometry "$id") || continue
            echo "$x $y"
            [[ ! -e $work/strip && $2 -lt ${SCREEN[1]} ]] || continue
            # Columns 230 to 288 and rows 794 to 818 of the window: clear of the box's caption.
            seen=$(colours $((x + 230)) $((y + 794)) 59 25 | tr '\n' ' ')
            [[ -n $(shown_windows "Glintrow Software" "$1" "$2") ]] && echo "$seen" >"$work/strip"
        done
        (($(now_ms) < give_up)) || break
    done
}
strips_read=0
for size in 1600x1200 1600x800 1600x1200 1600x800 1600x1200 1600x800; do
    rm -f "$program/Splash/"*
    convert -size "$size" xc:'#2a7f62' "$program/Splash/large.png"
    w=${size%x*} h=$((${size#*x} + 20))
    want="$(((SCREEN[0] - w) / 2)) $(((SCREEN[1] - h) / 2))"
    start_copy "large-splash-$size"
    give_up=$(($(now_ms) + 20000))
    if check "$size splash appears" wait_for 15 any_shown "Glintrow Software"; then
        places=$(watch_splash "$w" "$h" | sort -u | tr '\n' ',')
        check "$size splash stood centred at ($want) while shown" same "$places" "$want,"
        if [[ -e $work/strip ]]; then
            check "$size splash: its check box is white" same "$(cat "$work/strip")" "(255,255,255) "
            strips_read=$((strips_read + 1))
        fi
        check "$size splash: the settings window follows" wait_for 15 one_shown "Glintrow Software" "${SETTINGS_SIZE[@]}"
    fi
    stop_all
done
((strips_read > 0)) || echo "note: the strip of the splash could not be read within a hold"
rm -f "$program/Splash/"*

convert -size 300x200 xc:'#2a7f62' "$program/Splash/picture.png"
readonly SPLASH_AT=($(((SCREEN[0] - SPLASH_SIZE[0]) / 2)) $(((SCREEN[1] - SPLASH_SIZE[1]) / 2)))
# A development build holds the splash 0.4 s, which a busy machine may let pass before the
# click lands; the tick is tried on up to five starts. The click goes where the centred splash
# puts the box, without reading the window first.
for attempt in 1 2 3 4 5; do
    start_copy "splash-$attempt"
    require "splash appears" wait_for 15 any_shown "Glintrow Software"
    shown_at=$(now_ms)
    ticks_before=$(cpu_ticks "$copy")
    xdotool mousemove $((SPLASH_AT[0] + SPLASH_CHECK[0])) $((SPLASH_AT[1] + SPLASH_CHECK[1])) click 1
    require "settings window follows" wait_for 15 one_shown "Glintrow Software" "${SETTINGS_SIZE[@]}"
    held_ms=$(($(now_ms) - shown_at))
    ticks=$(($(cpu_ticks "$copy") - ticks_before))
    check "splash is gone" none_shown "Glintrow Software" "${SPLASH_SIZE[@]}"
    check "splash is hidden, not destroyed" count_is 1 splash_windows_made
    splash=$(splash_windows_made)
    check "splash was centred" client_at "${splash:-none}" "${SPLASH_AT[@]}"
    check "splash held about ${hold} s (${held_ms} ms)" test "$held_ms" -ge $((hold_ms - 150)) -a "$held_ms" -le $((hold_ms + 1500))
    echo "FIGURE: splash hold ${held_ms} ms wall, $((ticks * 1000 / $(getconf CLK_TCK))) ms CPU"
    stop_all
    store_has "ShowAgain=1" >/dev/null 2>&1 && break
    echo "note: the click missed the hold on start $attempt"
done
check "the tick is stored" store_has "ShowAgain=1"

start_copy no-splash
check "next start skips the splash" wait_for 15 one_shown "Glintrow Software" "${SETTINGS_SIZE[@]}"
check "no splash window was ever made" count_is 0 splash_windows_made
stop_all

finish
