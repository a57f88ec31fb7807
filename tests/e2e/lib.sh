# Shared by the end-to-end scripts: a private Xvfb display under openbox, the program started
# with private settings, the settings window's geometry, and small helpers to wait, check and
# look at windows, pixels and the stored settings.
# Source it after setting `glintrow` (`pending` where the script sets it later); it makes `work`
# and sets the traps.

# Checks call most functions indirectly, and the scripts that source it use its variables.
# shellcheck disable=SC2317,SC2034
# shellcheck shell=bash

: "${glintrow:?set glintrow to the program before sourcing lib.sh}"
[[ $glintrow == pending || -x $glintrow ]] || {
    echo "not an executable: $glintrow" >&2
    exit 2
}

# The settings window at 96 dpi, in client-area pixels.
readonly SETTINGS_SIZE=(536 333)
readonly START_BUTTON=(267 311) # centre of "Start Using Glintrow" / "Turn Off Line"
readonly LEFT_OPTION=(51 212)
readonly RIGHT_OPTION=(51 235)
readonly COLOUR_BUTTON=(20 275) # inside "Select Color", clear of its text
readonly SAMPLE_SKIN_BUTTON="(47,109,181)" # the sample skin's push-button colour
readonly SPLASH_SIZE=(300 220)             # a 300 x 200 picture and the 20-pixel strip
# The screen of start_desktop's display.
readonly SCREEN=(1280 1024)
# start_desktop two-monitors: the left monitor (the primary) and the right one beside it, tops
# aligned, width and height each.
readonly LEFT_MONITOR=(1024 768) RIGHT_MONITOR=(800 600)

work=$(mktemp -d "${TMPDIR:-/tmp}/glintrow-e2e.XXXXXX")
# The settings as the program stores them under start_desktop's private XDG folders.
store="$work/config/Quillmark/Glintrow Software.conf"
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

# geometry WINDOW: "x y width height" of the window's client area on the screen; fails for no
# window at all (xwininfo without an id would wait for a click to choose one).
geometry() {
    [[ -n $1 ]] || return 1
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

# shown_windows TITLE [WIDTH HEIGHT]: ids of the visible windows with exactly this title (and
# this client size); fails when there is none.
shown_windows() {
    local id x y w h none=1
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        if (($# == 3)); then
            read -r x y w h < <(geometry "$id" 2>/dev/null) || continue
            [[ $w == "$2" && $h == "$3" ]] || continue
        fi
        echo "$id"
        none=0
    done
    return $none
}
# shown_window TITLE [WIDTH HEIGHT]: the first of them.
shown_window() {
    local ids
    ids=$(shown_windows "$@") || return 1
    echo "${ids%%$'\n'*}"
}
# The settings window among the program's windows of its title (the splash and a question box
# share it), told by its size.
settings_window() { shown_window "Glintrow Software" "${SETTINGS_SIZE[@]}"; }
settings_shown() { settings_window >/dev/null; }
# The line window.
line_on() { window_shown Form1; }
line_off() { window_not_shown Form1; }
# The "already running" message box.
message_box() { find_window "Error!"; }
message_box_shown() { window_shown "Error!"; }
no_message_box() { window_not_shown "Error!"; }

# start_settings [WHAT]: a fresh copy of the program, and its settings window, shown and
# active, in `settings`; the run ends when it doesn't come up. WHAT heads the checks.
# shellcheck disable=SC2120 # WHAT is only for scripts that start more than one kind of copy
start_settings() {
    start_glintrow
    require "${1:+$1: }settings window appears" wait_for 15 window_shown "Glintrow Software"
    settings=$(find_window "Glintrow Software")
    require "${1:+$1: }settings window is active" wait_for 5 active_is "$settings"
}
# stop_program: ends the copy in `app`, at once if it doesn't end within 5 s.
stop_program() {
    kill "$app" 2>/dev/null
    wait_for 5 dead "$app" || kill -KILL "$app" 2>/dev/null
    wait "$app" 2>/dev/null
}
program_ended() { dead "$app"; }
# close_window WINDOW: closes it the way a user does, with openbox's Alt+F4.
close_window() { timeout 5 xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4; }
# close_program WINDOW PID: Alt+F4 in the window until the process has ended; on a loaded machine
# the activation before the keys can time out and the keys go nowhere.
close_program() {
    local try
    for try in 1 2 3; do
        close_window "$1"
        wait_for 5 dead "$2" && return 0
    done
    return 1
}
# confirm WINDOW: presses Return in a message box.
confirm() { timeout 5 xdotool windowactivate --sync "$1" key --clearmodifiers Return; }

# bar_at X Y: the line window's (`bar`) top-left corner is there.
bar_at() {
    local x y w h
    read -r x y w h < <(geometry "$bar") || return 1
    [[ $x == "$1" && $y == "$2" ]] || {
        echo "bar is at ($x,$y)"
        return 1
    }
}
# bar_placed X Y WIDTH HEIGHT: the line window is WIDTH x HEIGHT there.
bar_placed() {
    local x y w h
    read -r x y w h < <(geometry "$bar") || return 1
    [[ "$x $y $w $h" == "$1 $2 $3 $4" ]] || {
        echo "bar is ${w}x${h} at ($x,$y)"
        return 1
    }
}
# scaled N: N pixels at the desktop's scale in `scale`, rounded.
scaled() { awk -v n="$1" -v s="$scale" 'BEGIN { printf "%d", n * s + 0.5 }'; }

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
colour_at() { import -silent -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- | awk 'NR == 2 { print $2 }'; }
# client_colour_is WINDOW X Y "(R,G,B)": the pixel at that point of the window's client area.
client_colour_is() {
    local x y w h found
    read -r x y w h < <(geometry "$1") || return 1
    found=$(colour_at $((x + $2)) $((y + $3)))
    [[ $found == "$4" ]] || {
        echo "colour is $found"
        return 1
    }
}
# only_colour "(R,G,B)" X Y WIDTH HEIGHT: every pixel of the rectangle has that colour.
only_colour() {
    local found
    found=$(colours "${@:2}") || return 1
    [[ $found == "$1" ]] || {
        echo "colours found: ${found//$'\n'/ }"
        return 1
    }
}
# near "(R,G,B)" X Y W H: every pixel there within 4 of that colour in each channel.
near() {
    local found
    found=$(colours "${@:2}") || return 1
    awk -v want="$1" -v found="$found" 'BEGIN {
        gsub(/[()]/, "", want); split(want, w, ",")
        n = split(found, lines, "\n")
        for (i = 1; i <= n; i++) {
            c = lines[i]; gsub(/[()]/, "", c); split(c, f, ",")
            for (k = 1; k <= 3; k++) if (f[k] - w[k] > 4 || w[k] - f[k] > 4) exit 1
        }
    }' || {
        echo "colours found: ${found//$'\n'/ }"
        return 1
    }
}
# mean X Y W H: the average of every channel of every pixel there, 0 to 255.
mean() {
    import -silent -window root -crop "$3x$4+$1+$2" +repage png:- |
        convert png:- -format '%[fx:int(255 * mean + 0.5)]' info:
}
# band_edges: of the reading band's windows, the last dimmed row above the strip and the first
# below it ("-" for none), and how many rows the pattern may leave clear beside the strip (1 at
# the default strength without a compositing manager; none where the windows blend, which are
# of depth 32). The strip is the widest run of rows no window dims: the pattern's clear rows
# are one or two at the default strength. The rows come from the windows' shapes
# (X_BAND_ROWS, the x_band_rows tool): without a compositing manager the windows stand still
# and the strip's edges move through their shapes; blended, they shrink to their rows outside
# the strip.
band_edges() {
    local ids
    # The whole desktop's height: two monitors make another than SCREEN's.
    desktop_h=$(xwininfo -root | awk '/^ *Height:/ { print $NF }')
    ids=$(xdotool search --onlyvisible --name '^Glintrow Band$' 2>/dev/null) || return 1
    # shellcheck disable=SC2086 # one window id a word
    "${X_BAND_ROWS:?set X_BAND_ROWS to the x_band_rows tool}" $ids | sort -n | awk -v h="$desktop_h" '
        $1 == "none" { if ($2 != 32) slack = 1; next }
        # A blended tile with no rows to cover stands off the desktop.
        $2 < 0 || $1 >= h { next }
        {
            if ($3 != 32) slack = 1
            if (!seen) { gap = $1; above = "-"; below = $1; seen = 1 }
            else if ($1 - last - 1 > gap) { gap = $1 - last - 1; above = last; below = $1 }
            if ($2 > last) last = $2
        }
        END {
            if (!seen) exit 1
            if (h - 1 - last > gap) { above = last; below = "-" }
            print above, below, slack + 0
        }'
}
# band_edges_are ABOVE BELOW: the dim ends on row ABOVE over the strip and starts on row BELOW
# under it, or as near as the pattern's clear rows allow; "-" for an edge off the screen.
band_edges_are() {
    local found above below slack
    found=$(band_edges) || return 1
    read -r above below slack <<<"$found"
    if ! near_edge "$above" "$1" "-$slack" || ! near_edge "$below" "$2" "$slack"; then
        echo "dimmed rows end at / start at: ${found% *}, expected $1 $2"
        return 1
    fi
}
# near_edge FOUND EXPECTED SLACK: FOUND is EXPECTED or up to SLACK rows beyond it (SLACK < 0:
# above it); "-" where EXPECTED is off the screen.
near_edge() {
    if [[ $1 == "$2" ]]; then
        return 0
    elif (($2 < 0 || $2 >= ${desktop_h:-${SCREEN[1]}})); then
        [[ $1 == - ]]
    else
        [[ $1 != - ]] && (($3 < 0 ? $1 <= $2 && $1 >= $2 + $3 : $1 >= $2 && $1 <= $2 + $3))
    fi
}
# lacks_colour "(R,G,B)" X Y WIDTH HEIGHT: no pixel of the rectangle has that colour.
lacks_colour() {
    local found
    found=$(colours "${@:2}") || return 1
    [[ $found != *"$1"* ]] || {
        echo "colours found: ${found//$'\n'/ }"
        return 1
    }
}

# border_whole WINDOW X TOP BOTTOM: down the client column X from row TOP to row BOTTOM, across a
# control on the window's white, the first and the last pixel that isn't white are of one
# colour and more than half the way apart: the control's border shows whole at its top and at
# its bottom.
border_whole() {
    local x y w h top bottom
    read -r x y w h < <(geometry "$1") || return 1
    read -r top bottom < <(import -silent -window root -crop "1x$(($4 - $3))+$((x + $2))+$((y + $3))" \
        +repage -depth 8 txt:- |
        awk -v half=$((($4 - $3) / 2)) '
            NR > 1 && $2 != "(255,255,255)" {
                if (first == "") { first = $2; from = NR }
                last = $2; to = NR
            }
            END { print first, (to - from > half ? last : "none") }')
    [[ -n $top && $top == "$bottom" ]] || {
        echo "the border is ${top:-none} at the top, ${bottom:-none} at the bottom"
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

# keeps_its_size WINDOW: neither a double-click on its title bar (openbox maximises by it) nor
# a request for another size changes the window's client area. The pointer goes back to where
# it was.
keeps_its_size() {
    local x y w h top now pointer
    read -r x y w h < <(geometry "$1") || return 1
    top=$(xprop -id "$1" _NET_FRAME_EXTENTS | awk -F '[=,]' '{ print $4 + 0 }')
    pointer=$(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
    # shellcheck disable=SC2086 # two numbers
    xdotool mousemove $((x + w / 2)) $((y - (top + 1) / 2)) click --repeat 2 --delay 80 1 \
        mousemove $pointer && xdotool windowsize "$1" $((w + 100)) $((h + 100)) || return 1
    sleep 1
    now=$(geometry "$1")
    [[ $now == "$x $y $w $h" ]] || {
        echo "the window went from ${w}x$h at ($x,$y) to $now"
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

# toplevel WINDOW: the child of the root window that holds WINDOW: its frame when the window
# manager has framed it, else the window itself.
toplevel() {
    local id=$1 parent
    while :; do
        parent=$(xwininfo -id "$id" -tree 2>/dev/null | awk '/Parent window id:/ { print $4, $5 }')
        [[ -n $parent ]] || return 1
        [[ $parent == *"(the"* ]] && break
        id=${parent%% *}
    done
    printf '%d\n' "$id"
}

# stacked_above LOWER UPPER: UPPER lies above LOWER in the X server's stacking order, which
# holds the windows that bypass the window manager as well as the managed ones.
stacked_above() {
    local lower upper order id i=0 lower_at=-1 upper_at=-1
    lower=$(toplevel "$1") && upper=$(toplevel "$2") || return 1
    # xwininfo lists the root's children top first.
    order=$(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }')
    for id in $order; do
        (($(printf '%d' "$id") == lower)) && lower_at=$i
        (($(printf '%d' "$id") == upper)) && upper_at=$i
        i=$((i + 1))
    done
    ((upper_at >= 0 && lower_at > upper_at)) || {
        echo "stacking (top first): $(echo "$order" | tr "\n" " " | cut -c 1-200)"
        return 1
    }
}

# topmost WINDOW: no window that is shown on screen lies above it.
topmost() {
    local top id
    top=$(toplevel "$1") || return 1
    for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }'); do
        (($(printf '%d' "$id") == top)) && return 0
        xwininfo -id "$id" | grep -q 'Map State: IsViewable' && {
            echo "shown above it: $(xwininfo -id "$id" | grep 'Window id')"
            return 1
        }
    done
    echo "not among the root's children"
    return 1
}

# Window managers, taskbars and pagers list the windows they show in _NET_CLIENT_LIST.
in_client_list() {
    local list id
    list=$(xprop -root _NET_CLIENT_LIST) || return 1
    list=${list#*# }
    for id in ${list//,/ }; do
        (($(printf '%d' "$id") == $1)) && return 0
    done
    echo "client list: $list"
    return 1
}
not_in_client_list() {
    ! in_client_list "$1" >/dev/null || {
        echo "listed in _NET_CLIENT_LIST"
        return 1
    }
}
bypasses_window_manager() { xwininfo -id "$1" | grep -q 'Override Redirect State: yes'; }

alive() { kill -0 "$1" 2>/dev/null; }
dead() { ! alive "$1"; }
has_line() { [[ -s $1 && $(tail -c 1 "$1" | od -An -c) == *'\n'* ]]; }
negate() { ! "$@" >/dev/null; }
# same FOUND EXPECTED
same() {
    [[ $1 == "$2" ]] || {
        echo "found: ${1:-nothing}"
        return 1
    }
}

# write_store LINE...: the stored settings the next start finds, these lines under [General].
write_store() {
    mkdir -p "${store%/*}"
    printf '[General]\n' >"$store"
    (($# == 0)) || printf '%s\n' "$@" >>"$store"
}
# store_has LINE: the stored settings hold this line.
store_has() { grep -qx -- "$1" "$store" || { cat "$store"; return 1; }; }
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

# set_time_limit SECONDS: replaces the two-minute watchdog for a longer run. The old one goes
# with SIGKILL, as a signal it traps would make it run the cleanup on its way out.
set_time_limit() {
    local old=${started[-1]}
    {
        kill -KILL "$old" $(pgrep -P "$old")
        wait "$old"
    } 2>/dev/null
    watchdog "$1" >/dev/null 2>&1 &
    started+=($!)
}

# ---- a private desktop -----------------------------------------------------------------------

# start_desktop [two-monitors]: Xvfb and openbox on a free display, with private XDG folders;
# their pids in `xvfb` and `wm`. Again after the display has gone, a new one. With two-monitors,
# Xorg with two monitors instead of Xvfb (see two_monitor_server).
start_desktop() {
    mkdir -p "$work/config" "$work/runtime" "$work/cache"
    chmod 700 "$work/config" "$work/runtime" "$work/cache"
    export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/cache
    export LC_ALL=C QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR

    # A display file left by an earlier Xvfb of this run would be read before the new one's
    # redirection empties it, naming a display that is going.
    rm -f "$work/display"
    local server=Xvfb
    if [[ ${1-} == two-monitors ]]; then
        server=Xorg
        two_monitor_server || finish
    else
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset \
            3>"$work/display" >"$work/xvfb.log" 2>&1 &
    fi
    xvfb=$!
    started+=("$xvfb")
    require "$server is up" wait_for 10 has_line "$work/display"
    DISPLAY=:$(head -n 1 "$work/display")
    export DISPLAY
    echo "display $DISPLAY"

    openbox >"$work/openbox.log" 2>&1 &
    wm=$!
    started+=("$wm")
    require "openbox manages the display" wait_for 10 wm_running

    no_browser
}

# two_monitor_server: Xorg on its dummy driver in the background, with LEFT_MONITOR and
# RIGHT_MONITOR as two RandR outputs side by side, which Qt takes for two screens (Xvfb gives Qt
# one screen whatever monitors xrandr sets on it). A seat of its own keeps it off the virtual
# consoles, so it needs no terminal. Root only: Xorg reads a configuration and writes a log from
# anywhere only for root.
two_monitor_server() {
    ((EUID == 0)) || {
        echo "FAIL: two monitors need Xorg, run as root"
        failed=$((failed + 1))
        return 1
    }
    local width=$((LEFT_MONITOR[0] + RIGHT_MONITOR[0]))
    local height=$((LEFT_MONITOR[1] > RIGHT_MONITOR[1] ? LEFT_MONITOR[1] : RIGHT_MONITOR[1]))
    # No input devices of its own: xdotool's moves and keys come through XTEST.
    cat >"$work/xorg.conf" <<EOF
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
    Option "Monitor-DUMMY0" "left"
    Option "Monitor-DUMMY1" "right"
EndSection
Section "Monitor"
    Identifier "left"
    HorizSync 5-200
    VertRefresh 5-200
    Option "PreferredMode" "${LEFT_MONITOR[0]}x${LEFT_MONITOR[1]}"
    Option "Primary" "true"
EndSection
Section "Monitor"
    Identifier "right"
    HorizSync 5-200
    VertRefresh 5-200
    Option "PreferredMode" "${RIGHT_MONITOR[0]}x${RIGHT_MONITOR[1]}"
    Option "Enable" "true"
    Option "RightOf" "left"
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "left"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual $width $height
    EndSubSection
EndSection
EOF
    Xorg -displayfd 3 -config "$work/xorg.conf" -seat seat-glintrow-e2e -logfile "$work/xorg.log" \
        -dpi 96 -nolisten tcp -noreset 3>"$work/display" >"$work/xorg.out" 2>&1 &
}

# no_browser: an xdg-open first in the program's PATH that only notes the address: one start in a
# hundred opens the home page, and a browser taking the focus would upset the checks.
no_browser() {
    mkdir -p "$work/bin"
    printf '#!/bin/sh\necho "$@" >>"%s/urls.log"\n' "$work" >"$work/bin/xdg-open"
    chmod +x "$work/bin/xdg-open"
}

# start_bus NAME: a private D-Bus daemon; its address in `bus_address`.
start_bus() {
    dbus-daemon --session --address="unix:path=$work/$1" --nofork --print-address=3 \
        3>"$work/$1.address" >"$work/$1.log" 2>&1 &
    started+=($!)
    require "private bus $1 is up" wait_for 10 has_line "$work/$1.address"
    bus_address=$(head -n 1 "$work/$1.address")
}

# start_glintrow [ARGUMENTS...]: the program in the background, through `launcher` if a script
# sets one (Wine); its pid in `app`, its output in glintrow.log.
launcher=()
# shellcheck disable=SC2120 # most starts take no arguments
start_glintrow() {
    PATH=$work/bin:$PATH "${launcher[@]}" "$glintrow" "$@" >>"$work/glintrow.log" 2>&1 &
    app=$!
    started+=("$app")
}

# one_deb FOLDER: the one glintrow_*.deb that cpack left in FOLDER, in `deb_file`; ends the run
# (status 2) when there is none or more than one.
one_deb() {
    local debs
    shopt -s nullglob
    debs=("$1"/glintrow_*.deb)
    shopt -u nullglob
    if ((${#debs[@]} != 1)); then
        echo "expected one glintrow_*.deb in $1, found ${#debs[@]}; run cpack there first" >&2
        exit 2
    fi
    deb_file=${debs[0]}
}
