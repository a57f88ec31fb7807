# Shared by the Wayland end-to-end scripts: a headless compositor with XWayland on private
# buses and folders, the program started on it as a Wayland session starts it, and a way to move
# the compositor's own pointer (xdotool only moves XWayland's). Source it after lib.sh.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
# shellcheck shell=bash

wayland_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly SCREEN_W=1280 SCREEN_H=720
readonly WAYLAND_NAME=glintrow-wayland
# The rigs keep the bar short, so that it never reaches past the screen where a compositor
# could still hold a managed window.
readonly BAR_WIDTH=300 BAR_HEIGHT=2

# A D-Bus call that may not hang the test.
dbus_call() { timeout 10 gdbus call --session --timeout 5 "$@"; }

# private_folders: XDG folders of the test's own, a browser stand-in, no inherited display.
private_folders() {
    # A compositor that must run unprivileged reaches its own folder inside this one.
    chmod 711 "$work"
    mkdir -m 700 "$work/config" "$work/runtime" "$work/cache" "$work/data" "$work/bin"
    export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/cache
    export XDG_DATA_HOME=$work/data LC_ALL=C
    unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY XAUTHORITY QT_SCALE_FACTOR \
        QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR DBUS_SESSION_BUS_ADDRESS
    no_browser
}

x_answers() { timeout 5 xwininfo -root >/dev/null 2>&1; }

# start_glintrow_wayland: the program as a Wayland session starts it: both displays set and no
# platform chosen, so that it picks XWayland itself. Its pid in `app`.
start_glintrow_wayland() { XDG_SESSION_TYPE=wayland start_glintrow; }
# start_in_front: the program started so, its settings window in `settings`, brought to the
# front above the native window; the run ends when either fails.
start_in_front() {
    start_glintrow_wayland
    require "settings window appears" wait_for 20 settings_shown
    settings=$(settings_window)
    require "the settings window comes to the front" in_front "$settings"
}

# The question box: the program's other window of that title.
question_window() {
    local id settings
    settings=$(settings_window) || return 1
    for id in $(xdotool search --onlyvisible --name '^Glintrow Software$' 2>/dev/null); do
        [[ $id != "$settings" ]] && echo "$id" && return 0
    done
    return 1
}
question_shown() { [[ -n $(question_window) ]]; }

# A click at a point of a window's client area, as the user's: the compositor's pointer goes
# there and its button is pressed and released. A compositor may take the first click into a
# window that isn't focused for itself (sway even moves the pointer out of the window between
# press and release), so the window is clicked once at a bare spot first.
click_at() {
    local x y w h
    read -r x y w h < <(geometry "$1") || return 1
    before_click "$1" || return 1
    click_point $((x + ${4:-3})) $((y + ${5:-3})) || return 1
    click_point $((x + $2)) $((y + $3))
}
# in_front WINDOW: the window is the one under the pointer at its bare corner, above the native
# window, which may have come up after it; it is activated, as a user's click would.
in_front() {
    local x y w h
    read -r x y w h < <(geometry "$1") || return 1
    xdotool windowactivate "$1" 2>/dev/null
    wait_for 10 reaches_window "$1" $((x + 3)) $((y + 3)) || {
        echo "XWayland's pointer: $(xdotool getmouselocation 2>&1), the window at $x,$y"
        return 1
    }
}
reaches_window() {
    move_pointer "$2" $(($3 + 3)) && move_pointer "$2" "$3" &&
        wait_for 1 x11_pointer_is "$2" "$3"
}

# click_until WINDOW X Y COMMAND...: a click that shows in COMMAND within 5 s; else one more
# click, noted, as a compositor moving the focus may still swallow one now and then.
click_until() {
    local window=$1 x=$2 y=$3
    shift 3
    click_at "$window" "$x" "$y" || return 1
    wait_for 5 "$@" && return 0
    echo "a second click at ($x,$y) was needed" >>"$work/notes"
    click_at "$window" "$x" "$y" || return 1
    wait_for 5 "$@"
}
# Stricter than lib.sh's: the line window is gone, not only hidden.
line_off() { window_gone Form1; }
# The program's settings window: switch the line, choose a side.
switch_on() { click_until "$settings" "${START_BUTTON[@]}" line_on; }
# toggle_to line_on|line_off: "glintrow --toggle", as a key the desktop binds to it runs it.
toggle_to() {
    XDG_SESSION_TYPE=wayland "$glintrow" --toggle >>"$work/glintrow.log" 2>&1 && wait_for 10 "$1"
}
switch_off() { click_until "$settings" "${START_BUTTON[@]}" line_off; }
choose_right() { click_until "$settings" "${RIGHT_OPTION[@]}" store_has 'Mouse%20Position=3'; }
choose_left() { click_until "$settings" "${LEFT_OPTION[@]}" store_has 'Mouse%20Position=1'; }
# Says how often a click had to be repeated.
report_notes() {
    [[ -s $work/notes ]] && sed 's/^/note: /' "$work/notes"
    return 0
}

# click_point X Y: comes from a few pixels above, as a hand does, since a compositor that has
# just focused a window sends XWayland no pointer until it moves again. From above, the line
# (beside the pointer, on either side) never lies where the pointer goes next.
click_point() {
    move_pointer "$1" $(($2 - 3)) || return 1
    move_pointer "$1" "$2" || return 1
    # XWayland learns of the move from the compositor a moment later, the line a tick after.
    wait_for 5 x11_pointer_is "$1" "$2" || return 1
    sleep 0.1
    mover_command click
}
# Rigs whose compositor needs the window focused before a click redefine this.
before_click() { :; }
x11_pointer_is() { [[ $(x11_pointer) == "$1 $2" ]]; }

x11_pointer() { xdotool getmouselocation | sed -E 's/x:([0-9-]+) y:([0-9-]+).*/\1 \2/'; }

# follows DX DY X Y: the pointer to (X, Y) over the native window; the bar's top-left goes to
# (X+DX, Y+DY) while XWayland never learns of (X, Y). Only that point is judged: leaving an X11
# window for the native one may give XWayland a last position of its own, later on slow machines.
follows() {
    move_pointer "$3" "$4" || return 1
    wait_for 5 bar_at $(($3 + $1)) $(($4 + $2)) || return 1
    local seen
    seen=$(x11_pointer)
    [[ $seen != "$3 $4" ]] || {
        echo "XWayland saw the pointer at ($seen): not over a native window"
        return 1
    }
}

# The stored settings the rigs start with: a short bar on the left of the pointer.
# More settings may follow.
seed_settings() {
    write_store "Width=$BAR_WIDTH" "Height=$BAR_HEIGHT" Mouse%20Position=1 ShowAgain=1 "$@"
}

# Closes the settings window as a compositor's close button does, and waits for the end.
close_program() {
    local settings
    settings=$(settings_window) || return 1
    "$X11_CLOSE" "$settings" || return 1
    wait_for 15 program_ended
}

# report_follow_time COUNT: a figure, never a check. Moves the pointer COUNT times over the
# native window (below the settings window) and prints how long the line took to reach its place
# after each move was sent: the compositor's own handling, the helper's report, the next tick
# and the window system, plus the polling here (a few ms), so an upper bound.
report_follow_time() {
    local i x y start took times=()
    for ((i = 0; i < $1; i++)); do
        x=$((60 + (i * 37) % 250))
        y=$((560 + (i * 13) % 100))
        start=${EPOCHREALTIME/./}
        move_pointer "$x" "$y" || return 1
        until bar_at $((x + 1)) $((y + 1)) >/dev/null; do
            ((${EPOCHREALTIME/./} - start < 2000000)) || break
        done
        took=$((${EPOCHREALTIME/./} - start))
        times+=("$took")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '
        { t[NR] = $1 / 1000 }
        END { printf "figure: the line reached the pointer %.1f ms (median), %.1f ms (90 %%), %.1f ms (max) after a move, %d moves\n",
              t[int((NR + 1) / 2)], t[int(NR * 0.9 + 0.5)], t[NR], NR }'
}

# ---- the reading band over a native window ---------------------------------------------------

# band_over_native: with the line on (Left), the reading band dims a native Wayland window
# (weston-eventdemo, which logs the clicks it gets) and passes its clicks on; the line at the
# seeded half opacity. The dim is white (seed_settings band_look), so that it shows over a dark
# window as well.
band_look=(BandColor=16777215 LineOpacity=50)
band_over_native() {
    start_native --width=1200 --height=650
    bar=$(find_window Form1)
    # Held low on the screen, so that the strip stays put while the pointer goes elsewhere.
    check "band: the line follows to (200,600) over the native window" follows 1 1 200 600
    check "  glintrow --hold holds it" "$glintrow" --hold
    band_checks 300 601 1050 250
    check "  glintrow --hold lets the line go" "$glintrow" --hold
}
# start_native [weston-eventdemo options]: the native window that logs its clicks.
start_native() {
    stdbuf -oL weston-eventdemo --title=glintrow-e2e-native "$@" --log-button \
        >"$work/native.log" 2>&1 &
    started+=($!)
    sleep 1
}
# band_checks LINE_X LINE_Y X Y: the band switched on and off around the held line, whose pixel
# at (LINE_X,LINE_Y) is its top row; the native window dimmed at (X,Y) and clicked 50 px right of
# and below it.
band_checks() {
    local line_x=$1 line_y=$2 x=$3 y=$4 top bottom
    band_line_y=$line_y band_column=$((x + 20)) band_probe_y=$y
    screen_shot "$work/before.png"
    check "glintrow --band: the band is shown" eval '"$glintrow" --band && wait_for 5 band_shown'
    read -r top bottom < <(band_strip)
    check "  the clear strip runs from 40 px over the line to 3 px under it" \
        eval 'test "$top $bottom" = "$((line_y - 40)) $((line_y + BAR_HEIGHT + 3 - 1))" ||
            { echo "clear from row ${top:-?} to ${bottom:-?}"; false; }'
    sleep 0.5
    screen_shot "$work/band.png"
    check "  the dim is drawn over the native window" light_region "$work/band.png" "$x" "$y" 40 40
    check "  the strip shows it as it was" \
        same_region $((x - 50)) $((top + 2)) 150 $((line_y - top - 4))
    check "  the line at half opacity is a blend of blue and what lies beneath" \
        half_blue "$line_x" "$line_y"
    check "glintrow --band switches the band off" eval '"$glintrow" --band && wait_for 5 band_gone'
    check "  and on again" eval '"$glintrow" --band && wait_for 5 band_shown'
    band_click_check $((x + 50)) $((y + 50))
}
band_click_check() {
    check "  a click on the dimmed area reaches the native window" clicked_through "$1" "$2"
}
# screen_shot FILE.png: what GNOME Shell shows.
screen_shot() { /usr/bin/python3 "$wayland_dir/screenshot.py" "$1"; }
band_shown() { [[ -n $(xdotool search --onlyvisible --name '^Glintrow Band$') ]]; }
band_gone() { window_not_shown "Glintrow Band"; }
# band_strip: the first and last clear rows between the band's windows.
band_strip() {
    local above below slack
    read -r above below slack < <(band_edges) || return 1
    echo $((above + 1)) $((below - 1))
}

# Where the band is made of the compositor's own surfaces (KWin, sway), only the screen shows
# it: it is told by the pixels that changed since before.png, in the column band_checks chose.
layer_band() {
    band_shown() { screen_shot "$work/probe.png" && ! same_pixel "$work/probe.png"; }
    band_gone() { screen_shot "$work/probe.png" && same_pixel "$work/probe.png"; }
    band_strip() {
        screen_shot "$work/strip.png" || return 1
        paste -d ' ' <(column_of "$work/before.png") <(column_of "$work/strip.png") |
            awk -v line="$band_line_y" '{ same[NR - 1] = ($1 == $2) }
                END { if (!same[line]) exit 1
                      for (top = line; top > 0 && same[top - 1]; top--) {}
                      for (end = line; (end + 1) in same && same[end + 1]; end++) {}
                      print top, end }'
    }
}
# column_of FILE: the colours of band_column, one row a line.
column_of() {
    convert "$1" -crop "1x$SCREEN_H+$band_column+0" +repage -depth 8 txt:- | awk 'NR > 1 { print $3 }'
}
# same_pixel FILE: the pixel at (band_column, band_probe_y) as in before.png.
same_pixel() {
    local geometry="1x1+$band_column+$band_probe_y"
    [[ $(convert "$work/before.png" -crop "$geometry" +repage rgb:- | md5sum) == \
        $(convert "$1" -crop "$geometry" +repage rgb:- | md5sum) ]]
}
# colours FILE X Y W H: the distinct colours there, one a line.
colours_in() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- | awk 'NR > 1 { print $2 }' | sort -u
}
# light_region FILE X Y W H: 60 % white over anything: every channel at least 153.
light_region() {
    local found
    found=$(colours_in "$@") || return 1
    awk '{ gsub(/[()]/, ""); split($0, c, ","); for (k = 1; k <= 3; k++) if (c[k] < 150) exit 1 }' \
        <<<"$found" || {
        echo "colours found: ${found//$'\n'/ }"
        return 1
    }
}
# same_region X Y W H: the same pixels with the band on as before.
same_region() {
    local geometry="$3x$4+$1+$2"
    [[ -s $work/before.png && -s $work/band.png ]] || return 1
    [[ $(convert "$work/before.png" -crop "$geometry" +repage rgb:- | md5sum) == \
        $(convert "$work/band.png" -crop "$geometry" +repage rgb:- | md5sum) ]] || {
        echo "before: $(colours_in "$work/before.png" "$1" "$2" "$3" "$4" | head -3 | paste -sd ' ')," \
            "with the band: $(colours_in "$work/band.png" "$1" "$2" "$3" "$4" | head -3 | paste -sd ' ')"
        return 1
    }
}
# half_blue X Y: the line's pixel there is neither solid blue nor what lay beneath.
half_blue() {
    local found
    found=$(colours_in "$work/band.png" "$1" "$2" 1 1)
    awk '{ gsub(/[()]/, ""); split($0, c, ","); exit !(c[3] > c[1] + 40 && (c[1] > 20 || c[3] < 235)) }' \
        <<<"$found" || {
        echo "the line's colour: $found"
        return 1
    }
}
native_clicks() { grep -c 'state: released' "$work/native.log"; }
# clicked_through X Y: a click there reaches the native window beneath the dim.
clicked_through() {
    local before
    before=$(native_clicks)
    # From a little above, as a hand comes: the compositor picks the window under the pointer as
    # it moves.
    move_pointer "$1" $(($2 - 3)) && move_pointer "$1" "$2" && sleep 0.5 && mover_command click ||
        return 1
    wait_for 5 eval '(($(native_clicks) > before))' || {
        echo "the native window's log ends: $(tail -n 3 "$work/native.log" | paste -sd ' ')"
        return 1
    }
}

# ---- GNOME Shell -----------------------------------------------------------------------------

# start_gnome_shell: GNOME Shell 43 headless, with XWayland; installs the extensions first, as
# the Shell only finds them at its start.
start_gnome_shell() {
    start_bus system_bus
    # The Shell looks for logind on the system bus and ends at once without one.
    export DBUS_SYSTEM_BUS_ADDRESS=$bus_address
    start_bus session_bus
    export DBUS_SESSION_BUS_ADDRESS=$bus_address
    mkdir -p "$XDG_DATA_HOME/gnome-shell/extensions"
    cp -r "$wayland_dir/../../../helpers/gnome-shell/." "$XDG_DATA_HOME/gnome-shell/extensions/"
    # Settings in a file: the top-left hot corner would open the overview under the pointer.
    export GSETTINGS_BACKEND=keyfile
    mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
    printf '[org/gnome/desktop/interface]\nenable-hot-corners=false\n' \
        >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"

    gnome-shell --headless --wayland --virtual-monitor "${SCREEN_W}x$SCREEN_H" \
        --wayland-display="$WAYLAND_NAME" >"$work/compositor.log" 2>&1 &
    started+=($!)
    require "GNOME Shell starts XWayland" \
        wait_for 30 grep -q 'Using public X11 display :' "$work/compositor.log"
    DISPLAY=$(grep -o 'Using public X11 display :[0-9]*' "$work/compositor.log" | grep -o ':[0-9]*')
    XAUTHORITY=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name '.mutter-Xwaylandauth.*' | head -n 1)
    export DISPLAY XAUTHORITY WAYLAND_DISPLAY=$WAYLAND_NAME
    echo "display $DISPLAY"
    require "XWayland answers" wait_for 30 x_answers
    require "GNOME Shell is on the session bus" wait_for 30 \
        dbus_call --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Get org.gnome.Shell ShellVersion
    # The Shell starts in the overview, during which XWayland gets no pointer events.
    require "leave the overview" dbus_call --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>'

    start_mover /usr/bin/python3 "$wayland_dir/gnome_pointer.py" "$SCREEN_W" "$SCREEN_H"
    require "the pointer can be moved through mutter's remote desktop" [ "$mover_said" = ready ]
}

extension_state() {
    dbus_call --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.gnome.Shell.Extensions.GetExtensionInfo "$1" |
        grep -o "'state': <[0-9.]*>" | grep -o '[0-9]*' | head -n 1
}

# ---- KWin ------------------------------------------------------------------------------------

start_kwin() {
    start_bus session_bus
    export DBUS_SESSION_BUS_ADDRESS=$bus_address
    # The installed binary carries a file capability that keeps it from starting in a
    # container; a copy of the same name has none.
    cp "$(command -v kwin_wayland)" "$work/bin/kwin_wayland"
    # KWin tells the programs it starts where its XWayland is.
    printf '#!/bin/sh\nenv >"%s/kwin.env.part" && mv "%s/kwin.env.part" "%s/kwin.env"\n' \
        "$work" "$work" "$work" >"$work/bin/report-env"
    chmod +x "$work/bin/report-env"
    # Without permission checks any client may use the fake-input protocol that moves the
    # pointer, and take screenshots.
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
        "$work/bin/kwin_wayland" --virtual --xwayland \
        --socket "$WAYLAND_NAME" --width "$SCREEN_W" --height "$SCREEN_H" "$work/bin/report-env" \
        >"$work/compositor.log" 2>&1 &
    started+=($!)
    require "KWin starts XWayland" wait_for 60 test -s "$work/kwin.env"
    DISPLAY=$(sed -n 's/^DISPLAY=//p' "$work/kwin.env")
    export DISPLAY WAYLAND_DISPLAY=$WAYLAND_NAME
    echo "display $DISPLAY"
    require "XWayland answers" wait_for 30 x_answers
    require "KWin is on the session bus" wait_for 30 \
        dbus_call --dest org.kde.KWin --object-path /Scripting \
        --method org.kde.kwin.Scripting.isScriptLoaded glintrow-pointer

    start_mover "$KWIN_POINTER"
    require "the pointer can be moved through KWin's fake input" [ "$mover_said" = ready ]
}

kwin_script_loaded() {
    [[ $(dbus_call --dest org.kde.KWin --object-path /Scripting \
        --method org.kde.kwin.Scripting.isScriptLoaded glintrow-pointer) == "(true,)" ]]
}
kwin_script_unloaded() {
    [[ $(dbus_call --dest org.kde.KWin --object-path /Scripting \
        --method org.kde.kwin.Scripting.isScriptLoaded glintrow-pointer) == "(false,)" ]]
}

# start_mover COMMAND...: the program that moves this rig's pointer, as a coprocess that takes
# one command a line and answers each; what it says first ("ready") in `mover_said`.
start_mover() {
    coproc MOVER { exec "$@" 2>>"$work/mover.log"; }
    started+=("$MOVER_PID")
    mover_said=
    read -r -t 20 mover_said <&"${MOVER[0]}"
}
# Each rig moves the pointer through the mover it started.
mover_command() {
    local answer=
    echo "$*" >&"${MOVER[1]}" || return 1
    read -r -t 10 answer <&"${MOVER[0]}" && [[ $answer == ok ]]
}
move_pointer() { mover_command "$1" "$2"; }

# ---- sway ------------------------------------------------------------------------------------

# start_sway: sway 1.7 headless. It refuses to run as root, so it runs as nobody in a folder of
# its own, and lets root's X clients onto its XWayland.
start_sway() {
    start_bus session_bus
    export DBUS_SESSION_BUS_ADDRESS=$bus_address
    local home=$work/sway
    mkdir -m 700 "$home"
    cat >"$home/config" <<EOF
xwayland force
output HEADLESS-1 resolution ${SCREEN_W}x$SCREEN_H position 0 0
default_border none
for_window [title="^glintrow-e2e-native$"] floating enable, move position 920 20
exec sh -c 'xhost +si:localuser:root && env >"$home/env.part" && mv "$home/env.part" "$home/env"'
EOF
    chown -R 65534:65534 "$home"
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home" WLR_BACKENDS=headless \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        setpriv --reuid=65534 --regid=65534 --clear-groups sway -c "$home/config" \
        >"$work/compositor.log" 2>&1 &
    started+=($!)
    require "sway starts XWayland" wait_for 60 test -s "$home/env"
    DISPLAY=$(sed -n 's/^DISPLAY=//p' "$home/env")
    SWAYSOCK=$(sed -n 's/^SWAYSOCK=//p' "$home/env")
    export DISPLAY SWAYSOCK WAYLAND_DISPLAY=$home/$(sed -n 's/^WAYLAND_DISPLAY=//p' "$home/env")
    echo "display $DISPLAY"
    require "XWayland answers" wait_for 30 x_answers

    # A headless sway has no pointer device, so XWayland gets no pointer at all until a virtual
    # one exists.
    start_mover "$SWAY_POINTER" "$SCREEN_W" "$SCREEN_H"
    require "the pointer can be moved through a virtual pointer" [ "$mover_said" = ready ]
}

# sway focuses a window on the press of a click and takes the pointer from it on the way, so the
# release would land outside: the window is focused first, as a user's first click would.
sway_focus() {
    timeout 10 swaymsg -q "[id=\"$(printf '%d' "$1")\"] focus" 2>/dev/null ||
        timeout 10 swaymsg -q '[title="^Glintrow Software$"] focus'
}
