#!/usr/bin/env bash
# End-to-end check of the global shortcuts on X11: the real program on a private Xvfb display
# under openbox, keys pressed with xdotool (XTEST), the line and the button's caption read off
# the screen. Also the line held and stepped, by its shortcuts and by its commands, and the
# reading band switched by its shortcut, staying with the held line.
#   shortcut.sh path/to/glintrow path/to/x_grab_key
# Prints one line per check and a summary; exits non-zero when any check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

glintrow=${1:?usage: $0 path/to/glintrow path/to/x_grab_key}
grab_key=${2:?usage: $0 path/to/glintrow path/to/x_grab_key}
[[ -x $grab_key ]] || {
    echo "not an executable: $grab_key" >&2
    exit 2
}

# The start/stop button in the settings window's client area, at 96 dpi.
readonly BUTTON=(8 298 520 27)
# The keysym and X modifier mask (Mod4 Super, Mod1 Alt) of the keys another client takes.
readonly KEY_R=0x72 SUPER_ALT=0x48

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
set_time_limit 240

# An image of the start/stop button, as a checksum: the caption is all that changes on it.
button_image() {
    local x y w h
    read -r x y w h < <(geometry "$settings") || return 1
    import -silent -window root \
        -crop "${BUTTON[2]}x${BUTTON[3]}+$((x + BUTTON[0]))+$((y + BUTTON[1]))" +repage \
        -depth 8 rgb:- | md5sum | cut -d ' ' -f 1
}
button_is() {
    local now
    now=$(button_image) || return 1
    [[ $now == "$1" ]] || {
        echo "the button shows another caption"
        return 1
    }
}
button_is_not() { ! button_is "$1" >/dev/null; }

press() { xdotool key "$1"; }
# toggles_to on|off KEYS: the keys switch the line on (off) within a few seconds.
toggles_to() {
    press "$2" || return 1
    if [[ $1 == on ]]; then wait_for 5 line_on; else wait_for 5 line_off; fi
}
# leaves_line on|off KEYS: the keys don't change the line.
leaves_line() {
    press "$2" || return 1
    sleep 0.5
    if [[ $1 == on ]]; then line_on; else line_off; fi
}
num_lock_on() { xset q | grep -q 'Num Lock: *on'; }
caps_lock_on() { xset q | grep -q 'Caps Lock: *on'; }

# start_away: the program, its settings window in `settings`, and the pointer away from the
# button, whose look it would change.
start_away() {
    start_settings
    xdotool mousemove 1200 40
}
stop_glintrow() {
    "$glintrow" --quit
    wait_for 10 dead "$app"
}

# start_grabber KEYSYM MODIFIERS: another client trying to hold those keys; its pid in
# `grabber`. Then `grabbed` tells whether it got them.
start_grabber() {
    rm -f "$work/grabber.out"
    "$grab_key" "$1" "$2" >"$work/grabber.out" 2>&1 &
    grabber=$!
    started+=("$grabber")
}
grabbed() {
    wait_for 10 has_line "$work/grabber.out" || return 1
    grep -qx grabbed "$work/grabber.out" || {
        echo "x_grab_key: $(cat "$work/grabber.out")"
        return 1
    }
}
stop_grabber() {
    kill "$grabber" 2>/dev/null
    wait "$grabber" 2>/dev/null
}

start_desktop
# Key grabs on the X server's root window: an X11 session, whatever session the tests run in.
export XDG_SESSION_TYPE=x11

# ---- the default shortcut ----------------------------------------------------------------------

start_away
started_caption=$(button_image)
check "the line is off at start" line_off
for round in 1 2; do
    check "Super+Alt+R switches the line on ($round)" toggles_to on super+alt+r
    check "  the caption changes ($round)" wait_for 3 button_is_not "$started_caption"
    check "Super+Alt+R switches the line off ($round)" toggles_to off super+alt+r
    check "  the caption is back ($round)" wait_for 3 button_is "$started_caption"
done

# What the shortcut shows is what a click on the button shows. The click leaves the focus on
# the button, which shows in its look too, so both are compared with that focus.
check "a click switches the line on" click_client "$settings" "${START_BUTTON[@]}"
wait_for 5 line_on
xdotool mousemove 1200 40
sleep 0.3
clicked_on=$(button_image)
check "a click switches the line off" click_client "$settings" "${START_BUTTON[@]}"
wait_for 5 line_off
xdotool mousemove 1200 40
sleep 0.3
clicked_off=$(button_image)
check "Super+Alt+R: on, with the button as a click leaves it" toggles_to on super+alt+r
check "  the caption is the click's" wait_for 3 button_is "$clicked_on"
check "Super+Alt+R: off, with the button as a click leaves it" toggles_to off super+alt+r
check "  the caption is the click's" wait_for 3 button_is "$clicked_off"

# With the lock keys on.
xdotool key Num_Lock
check "Num Lock is on" wait_for 3 num_lock_on
check "Num Lock on: Super+Alt+R switches the line on" toggles_to on super+alt+r
check "Num Lock on: Super+Alt+R switches the line off" toggles_to off super+alt+r
xdotool key Caps_Lock
check "Caps Lock is on as well" wait_for 3 caps_lock_on
check "Num Lock and Caps Lock on: Super+Alt+R switches the line on" toggles_to on super+alt+r
xdotool key Num_Lock
check "Caps Lock on: Super+Alt+R switches the line off" toggles_to off super+alt+r
xdotool key Caps_Lock
locks_off() { ! num_lock_on && ! caps_lock_on; }
check "both lock keys are off again" wait_for 3 locks_off

# From another program, which keeps the focus.
xmessage -title glintrow-e2e-reader -geometry 400x150+40+500 "the text being read" \
    >"$work/xmessage.log" 2>&1 &
started+=($!)
if check "another program's window appears" wait_for 10 window_shown glintrow-e2e-reader; then
    reader=$(find_window glintrow-e2e-reader)
    xdotool windowactivate "$reader" 2>/dev/null
    check "the other program is active" wait_for 5 active_is "$reader"
    check "Super+Alt+R over the other program: line on" toggles_to on super+alt+r
    check "  the other program keeps the focus" active_is "$reader"
    check "Super+Alt+R over the other program: line off" toggles_to off super+alt+r
    check "  the other program still has the focus" active_is "$reader"
fi
check "Super+Alt+R: on again, a third time" toggles_to on super+alt+r
check "nothing was said" test ! -s "$work/glintrow.log"
stop_glintrow
check "the program ended on --quit" dead "$app"

# ---- holding the line ----------------------------------------------------------------------------

# Super+Alt+H holds the line; while held, Super+Alt+Down and Super+Alt+Up step it, and only then
# are those keys taken from other programs. glintrow --hold, --down and --up do the same.
readonly KEY_DOWN=0xff54 KEY_UP=0xff52
# bar_beside X Y: the bar stands beside a pointer at (X, Y), on the side "Left" puts it.
bar_beside() { bar_at $(($1 + 1)) $(($2 + 1)); }
# moved_to X Y: the pointer moved there, and the bar with it.
moved_to() {
    xdotool mousemove "$1" "$2" || return 1
    wait_for 3 bar_beside "$1" "$2"
}
# ignores_pointer X Y: the pointer moved there, and the bar stays at (BX, BY).
ignores_pointer() {
    xdotool mousemove "$1" "$2" || return 1
    sleep 0.4
    bar_at "$3" "$4"
}
# another_client KEYSYM: whether another X client can take Super+Alt with that key now.
another_client() {
    start_grabber "$1" $SUPER_ALT
    wait_for 10 has_line "$work/grabber.out"
    stop_grabber
    grep -qx grabbed "$work/grabber.out"
}
step_keys_free() {
    another_client $KEY_DOWN && another_client $KEY_UP || {
        echo "x_grab_key: $(cat "$work/grabber.out")"
        return 1
    }
}
step_keys_taken() { ! another_client $KEY_DOWN && ! another_client $KEY_UP; }
# The ways to hold and step: the keys, or the commands.
by_keys() {
    hold() { press super+alt+h; }
    down() { xdotool key --repeat "${1:-1}" --delay 40 super+alt+Down; }
    up() { xdotool key --repeat "${1:-1}" --delay 40 super+alt+Up; }
}
by_commands() {
    hold() { "$glintrow" --hold; }
    down() { local i; for ((i = 0; i < ${1:-1}; i++)); do "$glintrow" --down || return 1; done; }
    up() { local i; for ((i = 0; i < ${1:-1}; i++)); do "$glintrow" --up || return 1; done; }
}
# hold_rounds WAY STEP: twice over, the line on, held, stepped to the screen's top and bottom
# edges with steps of STEP pixels, let go: the first time by the hold, the second by switching
# the line off. Then on again, it follows the pointer.
hold_rounds() {
    local way=$1 step=$2 round
    "by_$way"
    for round in 1 2; do
        check "$way: the line on ($round)" toggles_to on super+alt+r
        bar=$(find_window Form1)
        check "  it follows the pointer" moved_to 600 500
        check "  the step keys are free for other programs" step_keys_free
        check "$way: hold ($round)" hold
        check "  the pointer's moves leave the line where it was" ignores_pointer 900 300 601 501
        check "  the step keys are taken" step_keys_taken
        check "$way: one step down" down
        check "  the line is one step lower" wait_for 3 bar_at 601 $((501 + step))
        check "$way: steps up, past the top" up $((600 / step + 2))
        check "  the line stops at the top edge" wait_for 5 bar_at 601 0
        check "$way: steps down, past the bottom" down $((1100 / step + 2))
        check "  the line stops at the bottom edge" wait_for 5 bar_at 601 1022
        check "  the pointer's moves still leave it there" ignores_pointer 300 200 601 1022
        if ((round == 1)); then
            check "$way: let go" hold
            check "  the line is back beside the pointer" wait_for 3 bar_beside 300 200
            check "  and follows it" moved_to 700 600
            check "  the step keys are free again" step_keys_free
            # Not held, the keys belong to the window in front: only the command is tried.
            if [[ $way == commands ]]; then
                check "$way: a step of a line that isn't held does nothing" down
                sleep 0.3
                check "  the line stays beside the pointer" bar_beside 700 600
            fi
            check "the line off" toggles_to off super+alt+r
        else
            check "$way: the line off while held" toggles_to off super+alt+r
            check "  the step keys are free again" step_keys_free
            check "$way: the line on again" toggles_to on super+alt+r
            bar=$(find_window Form1)
            check "  it follows the pointer, not held" moved_to 500 400
            check "the line off" toggles_to off super+alt+r
        fi
    done
}

rm -f "$store"
start_away
by_keys
check "holding a line that is off does nothing" hold
check "  the step keys stay free" step_keys_free
hold_rounds keys 24
stop_glintrow
# The commands, with steps of the stored size.
write_store StepSize=400
start_away
hold_rounds commands 400
check "nothing was said" test ! -s "$work/glintrow.log"
stop_glintrow

# ---- the band's shortcut, and the band with the held line ---------------------------------------

band_windows() { xdotool search --onlyvisible --name '^Glintrow Band$' 2>/dev/null; }
band_on() { [[ -n $(band_windows) ]]; }
band_off() { window_not_shown "Glintrow Band"; }
# strip_at Y: for a line whose top is at row Y (2 rows thick), the dimmed rows end 40 rows over
# it and start 3 rows under it.
strip_at() { band_edges_are $(($1 - 41)) $(($1 + 5)); }

rm -f "$store"
start_away
check "the line on, for the band" toggles_to on super+alt+r
bar=$(find_window Form1)
for round in 1 2; do
    check "Super+Alt+B switches the band on ($round)" eval 'press super+alt+b && wait_for 5 band_on'
    check "  stored" wait_for 3 store_has Band=1
    check "Super+Alt+B switches it off ($round)" eval 'press super+alt+b && wait_for 5 band_off'
    check "  stored" wait_for 3 store_has Band=0
done
check "the band on again" eval 'press super+alt+b && wait_for 5 band_on'
check "  around the line" eval 'moved_to 600 500 && wait_for 3 strip_at 501'
check "Super+Alt+H holds the line" eval 'press super+alt+h && ignores_pointer 900 300 601 501'
check "  the band stays with it" strip_at 501
check "Super+Alt+Down steps the held line down" eval 'press super+alt+Down && wait_for 3 bar_at 601 525'
check "  the band steps with it" wait_for 3 strip_at 525
check "Super+Alt+Up twice steps it up" \
    eval 'xdotool key --delay 40 super+alt+Up super+alt+Up && wait_for 3 bar_at 601 477'
check "  the band too" wait_for 3 strip_at 477
check "let go, the line is back at the pointer" eval 'press super+alt+h && wait_for 3 bar_beside 900 300'
check "  and the band with it" wait_for 3 strip_at 301
check "nothing was said" test ! -s "$work/glintrow.log"
stop_glintrow

# ---- a changed shortcut, stored, after a restart -------------------------------------------------

write_store Width=1000 Height=2 Shortcut=Ctrl+Alt+G
start_away
check "stored Ctrl+Alt+G switches the line on" toggles_to on ctrl+alt+g
check "Super+Alt+R no longer does anything" leaves_line on super+alt+r
check "stored Ctrl+Alt+G switches the line off" toggles_to off ctrl+alt+g
start_grabber $KEY_R $SUPER_ALT
check "Super+Alt+R is free for another program" grabbed
stop_grabber
check "the stored shortcut is left as it was" grep -qx 'Shortcut=Ctrl+Alt+G' "$store"
stop_glintrow

# No shortcut at all.
write_store Shortcut=
start_away
check "no shortcut: Super+Alt+R does nothing" leaves_line off super+alt+r
check "no shortcut: Ctrl+Alt+G does nothing" leaves_line off ctrl+alt+g
stop_glintrow

# A text that is no shortcut: the default, and the text stays.
write_store Shortcut=Ctrl+Alt+Banana
start_away
check "unusable stored text: Super+Alt+R switches the line on" toggles_to on super+alt+r
check "  the stored text stays as it was" grep -qx 'Shortcut=Ctrl+Alt+Banana' "$store"
stop_glintrow

# ---- taken by another program first -------------------------------------------------------------

rm -f "$store"
start_grabber $KEY_R $SUPER_ALT
require "another client grabs Super+Alt+R" grabbed
: >"$work/glintrow.log"
start_away
check "the program says the shortcut is taken" wait_for 5 grep -q \
    "Glintrow: the shortcut Super+Alt+R could not be registered: another program uses it." \
    "$work/glintrow.log"
check "  once" test "$(grep -c 'could not be registered' "$work/glintrow.log")" -eq 1
check "the other client keeps Super+Alt+R: the line stays off" leaves_line off super+alt+r
check "the button still switches the line on" click_client "$settings" "${START_BUTTON[@]}"
check "  the line is on" wait_for 5 line_on
check "and --toggle switches it off" "$glintrow" --toggle
check "  the line is off" wait_for 5 line_off
stop_grabber
check "once the other client lets Super+Alt+R go, the program takes it and says so" \
    wait_for 10 grep -q "Glintrow: the shortcut Super+Alt+R is registered now." "$work/glintrow.log"
check "  and Super+Alt+R switches the line on" toggles_to on super+alt+r
stop_glintrow

# ---- a Wayland session whose desktop has no portal shortcut ------------------------------------

# As GNOME 43 through XWayland: no portal on this private bus, so the grab on the X server
# serves, while an X11 window has the focus.
if command -v dbus-run-session >/dev/null; then
    XDG_SESSION_TYPE=wayland dbus-run-session -- "$glintrow" >>"$work/glintrow.log" 2>&1 &
    app=$!
    started+=("$app")
    require "Wayland session: settings window appears" wait_for 15 window_shown "Glintrow Software"
    settings=$(find_window "Glintrow Software")
    check "Wayland session: Super+Alt+R switches the line on" toggles_to on super+alt+r
    check "Wayland session: Super+Alt+R switches the line off" toggles_to off super+alt+r
    stop_glintrow
fi

finish
