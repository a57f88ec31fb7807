#!/usr/bin/env bash
# End-to-end check of the tray icon: the real program on a private Xvfb display under openbox,
# with Debian's trayer as an X11 (XEmbed) tray; the icon clicked and its menu driven with
# xdotool. Also the shortcut dialog the menu opens, and a desktop without a tray.
#   tray.sh path/to/glintrow path/to/x_grab_key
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

# Items of the tray menu, from the top.
readonly TOGGLE_ITEM=1 SHOW_ITEM=2 SHORTCUT_ITEM=3 QUIT_ITEM=4 BAND_ITEM=5
readonly DIALOG="Glintrow Shortcut"

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
set_time_limit 240

start_tray() {
    trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel \
        --height 32 >"$work/trayer.log" 2>&1 &
    tray=$!
    started+=("$tray")
}
# The icon: the program's window embedded in the tray's panel.
icon() {
    xwininfo -root -tree | awk '
        /"panel": \("panel" "trayer"\)/ { depth = match($0, /[^ ]/); inside = 1; next }
        inside && match($0, /[^ ]/) <= depth { inside = 0 }
        inside && /"glintrow": \("glintrow"/ { print $1; found = 1; exit }
        END { exit !found }'
}
icon_shown() { [[ -n $(icon) ]]; }
icon_size_is() {
    local x y w h
    read -r x y w h < <(geometry "$(icon)") || return 1
    ((w >= 16 && h >= 16 && w <= 64 && h <= 64)) || {
        echo "icon is ${w}x$h"
        return 1
    }
}
# The icon shows the program's picture: more than one colour in it.
icon_painted() {
    local x y w h found
    read -r x y w h < <(geometry "$(icon)") || return 1
    found=$(colours "$x" "$y" "$w" "$h" | wc -l)
    ((found > 2)) || {
        echo "$found colours in the icon"
        return 1
    }
}
click_icon() {
    local x y w h
    read -r x y w h < <(geometry "$(icon)") || return 1
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "$1"
}
# choose ITEM: the tray menu's item, from the keyboard as a menu is driven.
choose() {
    click_icon 3 || return 1
    sleep 0.5
    local keys=()
    for ((i = 0; i < $1; i++)); do keys+=(Down); done
    xdotool key --delay 60 "${keys[@]}" Return
}
# type_keys KEYS: into the shortcut dialog; the field takes them after a second of silence.
type_keys() {
    xdotool key "$1" && sleep 1.6
}

start_desktop
export XDG_SESSION_TYPE=x11

# ---- no tray ---------------------------------------------------------------------------------

start_glintrow
require "settings window appears" wait_for 15 window_shown "Glintrow Software"
settings=$(find_window "Glintrow Software")
sleep 1
check "no tray: no icon" eval '! icon_shown'
check "no tray: nothing said" test ! -s "$work/glintrow.log"
check "no tray: the shortcut still switches the line" eval 'xdotool key super+alt+r && wait_for 5 line_on'

# A tray that comes up later, as a panel started after the program at login.
start_tray
check "a tray started later gets the icon" wait_for 15 icon_shown
check "  nothing said" test ! -s "$work/glintrow.log"
"$glintrow" --quit
wait_for 10 dead "$app"

# ---- the icon and its menu ----------------------------------------------------------------------

start_glintrow
require "settings window appears" wait_for 15 window_shown "Glintrow Software"
settings=$(find_window "Glintrow Software")
require "the icon appears in the tray" wait_for 10 icon_shown
check "  of a tray icon's size" icon_size_is
check "  painted with the program's picture" wait_for 5 icon_painted

for round in 1 2; do
    click_icon 1
    check "a left click switches the line on ($round)" wait_for 5 line_on
    check "  the settings window keeps the focus" active_is "$settings"
    click_icon 1
    check "a left click switches the line off ($round)" wait_for 5 line_off
done

choose $TOGGLE_ITEM
check "menu: the start item switches the line on" wait_for 5 line_on
choose $TOGGLE_ITEM
check "menu: the item, now \"Turn Off Line\", switches it off" wait_for 5 line_off

xdotool windowminimize "$settings"
check "the settings window is minimised" wait_for 5 eval "! xwininfo -id $settings | grep -q IsViewable"
choose $SHOW_ITEM
check "menu: \"Show Settings\" brings the settings window back" \
    wait_for 5 window_shown "Glintrow Software"
check "  active" wait_for 5 active_is "$settings"

# ---- the shortcut dialog -----------------------------------------------------------------------

choose $SHORTCUT_ITEM
check "menu: \"Shortcut...\" opens the shortcut dialog" wait_for 5 window_shown "$DIALOG"
dialog=$(find_window "$DIALOG")
check "  active" wait_for 5 active_is "$dialog"
xdotool key Escape
check "Escape closes it" wait_for 5 window_not_shown "$DIALOG"
check "  and nothing is stored" eval "! grep -q Shortcut \"$store\""

choose $SHORTCUT_ITEM
check "the dialog opens again" wait_for 5 window_shown "$DIALOG"
type_keys ctrl+alt+g
xdotool key Return
check "Ctrl+Alt+G typed, then Return: the dialog closes" wait_for 5 window_not_shown "$DIALOG"
check "  Ctrl+Alt+G is stored" wait_for 3 grep -qx 'Shortcut=Ctrl+Alt+G' "$store"
check "Ctrl+Alt+G switches the line on" eval 'xdotool key ctrl+alt+g && wait_for 5 line_on'
check "Super+Alt+R no longer does" eval 'xdotool key super+alt+r && sleep 0.5 && line_on'
check "Ctrl+Alt+G switches the line off" eval 'xdotool key ctrl+alt+g && wait_for 5 line_off'

choose $SHORTCUT_ITEM
check "the dialog opens a third time" wait_for 5 window_shown "$DIALOG"
type_keys super+alt+r
xdotool key Return
check "changed back to Super+Alt+R" wait_for 5 window_not_shown "$DIALOG"
check "  stored" wait_for 3 grep -qx 'Shortcut=Meta+Alt+R' "$store"
check "Super+Alt+R switches the line on again" eval 'xdotool key super+alt+r && wait_for 5 line_on'
check "Ctrl+Alt+G no longer does" eval 'xdotool key ctrl+alt+g && sleep 0.5 && line_on'
check "Super+Alt+R switches the line off again" eval 'xdotool key super+alt+r && wait_for 5 line_off'

# Keys another program holds: the dialog says so and stays; the keys in force stay. With Caps
# Lock on the typed keys pass the other program's grab and reach the dialog.
"$grab_key" 0x6b 0x0c exact >"$work/grabber.out" 2>&1 &
started+=($!)
check "another client holds Ctrl+Alt+K" wait_for 10 grep -qx grabbed "$work/grabber.out"
: >"$work/glintrow.log"
choose $SHORTCUT_ITEM
check "the dialog opens once more" wait_for 5 window_shown "$DIALOG"
xdotool key Caps_Lock
type_keys ctrl+alt+k
xdotool key Caps_Lock
xdotool key Return
sleep 1
check "taken keys: the dialog stays open" window_shown "$DIALOG"
check "  and it is said" wait_for 5 grep -q 'Ctrl+Alt+K could not be registered: another program uses it' \
    "$work/glintrow.log"
check "  nothing stored" grep -qx 'Shortcut=Meta+Alt+R' "$store"
xdotool key Escape
check "  Escape closes it" wait_for 5 window_not_shown "$DIALOG"
check "Super+Alt+R still switches the line" eval 'xdotool key super+alt+r && wait_for 5 line_on'

# The reading band, with the line on; the item's check follows --band too.
band_on() { [[ $(xdotool search --onlyvisible --name '^Glintrow Band$' | wc -l) == 2 ]]; }
band_off() { window_not_shown "Glintrow Band"; }
for round in 1 2; do
    choose $BAND_ITEM
    check "menu: \"Reading Band\" switches the band on ($round)" wait_for 5 band_on
    check "  stored" wait_for 3 grep -qx 'Band=1' "$store"
    choose $BAND_ITEM
    check "menu: \"Reading Band\" switches it off ($round)" wait_for 5 band_off
    check "  stored" wait_for 3 grep -qx 'Band=0' "$store"
done
"$glintrow" --band
check "--band switches the band on" wait_for 5 band_on
choose $BAND_ITEM
check "  then the menu's item, checked by it, switches it off" wait_for 5 band_off

choose $QUIT_ITEM
check "menu: \"Quit\" ends the program" wait_for 10 dead "$app"
check "  the line is gone" wait_for 5 line_off
check "  the icon is gone" wait_for 5 eval '! icon_shown'

finish
