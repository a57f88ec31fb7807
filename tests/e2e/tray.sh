#!/usr/bin/env bash
# End-to-end check of the tray icon: the real program on a private Xvfb display under openbox,
# with Debian's trayer as an X11 (XEmbed) tray; the icon clicked and its menu driven with
# xdotool. Also the options dialog the menu opens (the shortcut, the autostart entry, the line on
# at start, the reading band), holding the line from the menu, a desktop without a tray, and the quiet start
# (--background) with and without one.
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
readonly TOGGLE_ITEM=1 HOLD_ITEM=2 BAND_ITEM=3 SHOW_ITEM=4 OPTIONS_ITEM=5 QUIT_ITEM=6
readonly DIALOG="Glintrow Options"

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
set_time_limit 280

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
# choose ITEM: the tray menu's item, from the keyboard as a menu is driven. While the line is
# off, "Hold the Line" is disabled, and the keys pass over it.
choose() {
    local n=$1
    if line_off && ((n > HOLD_ITEM)); then n=$((n - 1)); fi
    click_icon 3 || return 1
    sleep 0.5
    local keys=()
    for ((i = 0; i < n; i++)); do keys+=(Down); done
    xdotool key --delay 60 "${keys[@]}" Return
}
# type_keys KEYS: into the options dialog's shortcut field, reached with Tab from the first
# box; the field takes them after a second of silence.
type_keys() {
    xdotool key --delay 60 Tab Tab "$1" && sleep 1.6
}
# The autostart entry, in start_desktop's private XDG_CONFIG_HOME.
entry() { echo "$XDG_CONFIG_HOME/autostart/example.glintrow.Glintrow.desktop"; }
entry_valid() { desktop-file-validate "$(entry)" && [[ -z $(desktop-file-validate "$(entry)") ]]; }
entry_starts_this_program() { grep -qxF "Exec=\"$glintrow\" --background" "$(entry)" || cat "$(entry)"; }
# The settings window, shown or not.
any_settings() { xdotool search --name '^Glintrow Software$' 2>/dev/null | head -n 1; }
iconic() { xprop -id "$1" WM_STATE | grep -q 'window state: Iconic'; }
running_copies() { pgrep -c -f "^$glintrow" || true; }

start_desktop
export XDG_SESSION_TYPE=x11

# ---- a quiet start without a tray ---------------------------------------------------------------

# An entry left by a program that was moved away: the start writes it again for this one.
mkdir -p "$XDG_CONFIG_HOME/autostart"
printf '[Desktop Entry]\nType=Application\nName=Glintrow\nExec="/gone/glintrow" --background\n' \
    >"$(entry)"
start_glintrow --background
check "--background without a tray: the settings window starts minimised" \
    wait_for 15 eval 'id=$(any_settings) && [[ -n $id ]] && iconic "$id"'
check "  the stale autostart entry now starts this program" entry_starts_this_program
check "  and is valid" entry_valid
rm "$(entry)"
check "  the line stays off" line_off
PATH=$work/bin:$PATH "$glintrow" --background >"$work/again.out" 2>&1
check "--background with a copy running: status 0" test $? -eq 0
check "  says nothing" test ! -s "$work/again.out"
check "  shows nothing" eval '! message_box_shown && iconic "$(any_settings)"'
check "  and one copy runs" test "$(running_copies)" -eq 1
"$glintrow" --show
check "--show brings the settings window" wait_for 10 window_shown "Glintrow Software"
"$glintrow" --quit
wait_for 10 dead "$app"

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

# ---- holding the line from the menu ------------------------------------------------------------

# The menu is chosen with the pointer on the icon, where the held line then stays.
choose $TOGGLE_ITEM
require "menu: the line on, to be held" wait_for 5 line_on
bar=$(find_window Form1)
follows() { xdotool mousemove 600 500 && bar_at 601 501; }
check "  it follows the pointer" wait_for 3 follows
for round in 1 2; do
    choose $HOLD_ITEM
    sleep 0.5
    read -r hx hy _ < <(geometry "$bar")
    xdotool mousemove 600 500
    sleep 0.4
    check "menu: \"Hold the Line\" holds the line ($round)" bar_at "$hx" "$hy"
    check "  Super+Alt+Up steps it up" \
        eval 'xdotool key super+alt+Up && wait_for 3 bar_at $hx $((hy - 24))'
    choose $HOLD_ITEM
    check "menu: \"Hold the Line\" again lets it go ($round)" wait_for 3 follows
done
choose $TOGGLE_ITEM
check "menu: the line off" wait_for 5 line_off

# ---- the options dialog ------------------------------------------------------------------------

choose $OPTIONS_ITEM
check "menu: \"Options...\" opens the options dialog" wait_for 5 window_shown "$DIALOG"
dialog=$(find_window "$DIALOG")
check "  active" wait_for 5 active_is "$dialog"
xdotool key Escape
check "Escape closes it" wait_for 5 window_not_shown "$DIALOG"
check "  and nothing is stored" eval "! grep -q Shortcut \"$store\""

# "Start with the desktop", the first box, with Space: on, off, on; then removed by hand, which
# the reopened box shows, as the next Space writes the entry again.
choose $OPTIONS_ITEM
check "the dialog opens again" wait_for 5 window_shown "$DIALOG"
xdotool key space
check "\"Start with the desktop\" writes the autostart entry" wait_for 5 test -f "$(entry)"
check "  valid for desktop-file-validate" entry_valid
check "  starting this program quietly" entry_starts_this_program
xdotool key space
check "  unticked: the entry is gone" wait_for 5 test ! -e "$(entry)"
xdotool key space
check "  ticked again: written again" wait_for 5 test -f "$(entry)"
xdotool key Escape
check "  the dialog closes" wait_for 5 window_not_shown "$DIALOG"
rm "$(entry)"
choose $OPTIONS_ITEM
check "the dialog opens after the entry was removed by hand" wait_for 5 window_shown "$DIALOG"
xdotool key space
check "  it showed the box unticked: Space writes the entry" wait_for 5 test -f "$(entry)"
# "Switch the line on at start", the second box.
xdotool key Tab space
check "\"Switch the line on at start\" is stored" wait_for 5 store_has LineAtStart=1
check "  and switches nothing now" line_off
xdotool key Escape
wait_for 5 window_not_shown "$DIALOG"

choose $OPTIONS_ITEM
check "the dialog opens again" wait_for 5 window_shown "$DIALOG"
type_keys ctrl+alt+g
xdotool key Return
check "Ctrl+Alt+G typed, then Return: the dialog closes" wait_for 5 window_not_shown "$DIALOG"
check "  Ctrl+Alt+G is stored" wait_for 3 grep -qx 'Shortcut=Ctrl+Alt+G' "$store"
check "Ctrl+Alt+G switches the line on" eval 'xdotool key ctrl+alt+g && wait_for 5 line_on'
check "Super+Alt+R no longer does" eval 'xdotool key super+alt+r && sleep 0.5 && line_on'
check "Ctrl+Alt+G switches the line off" eval 'xdotool key ctrl+alt+g && wait_for 5 line_off'

choose $OPTIONS_ITEM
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
choose $OPTIONS_ITEM
check "the dialog opens once more" wait_for 5 window_shown "$DIALOG"
xdotool key --delay 60 Tab Tab Caps_Lock ctrl+alt+k Caps_Lock
sleep 2.5
check "taken keys: the dialog stays open" window_shown "$DIALOG"
check "  and it is said" wait_for 5 grep -q 'Ctrl+Alt+K could not be registered: another program uses it' \
    "$work/glintrow.log"
check "  nothing stored" grep -qx 'Shortcut=Meta+Alt+R' "$store"
xdotool key Escape
check "  Escape closes it" wait_for 5 window_not_shown "$DIALOG"
check "Super+Alt+R still switches the line" eval 'xdotool key super+alt+r && wait_for 5 line_on'

# The reading band, with the line on; the item's check follows --band too.
band_on() { [[ -n $(xdotool search --onlyvisible --name '^Glintrow Band$') ]]; }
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

# The options dialog's "Reading band" from the keyboard: reached with Tab from the first box
# (past the line's keys and Close), then by its mnemonic; it follows --band while open.
choose $OPTIONS_ITEM
check "the dialog opens for the band" wait_for 5 window_shown "$DIALOG"
xdotool key --delay 60 Tab Tab Tab Tab space
check "\"Reading band\" reached with Tab, ticked with Space: the band on" wait_for 5 band_on
xdotool key space
check "  unticked: the band off" wait_for 5 band_off
xdotool key alt+r
check "Alt+R ticks it: the band on" wait_for 5 band_on
check "  stored" wait_for 3 grep -qx 'Band=1' "$store"
xdotool key space
check "  Space unticks it: the band off" wait_for 5 band_off
"$glintrow" --band
check "--band while the dialog is open: the band on" wait_for 5 band_on
xdotool key space
check "  the box, ticked by it, unticks with Space: the band off" wait_for 5 band_off
check "  stored" wait_for 3 grep -qx 'Band=0' "$store"
xdotool key Escape
check "  Escape closes the dialog" wait_for 5 window_not_shown "$DIALOG"

choose $QUIT_ITEM
check "menu: \"Quit\" ends the program" wait_for 10 dead "$app"
check "  the line is gone" wait_for 5 line_off
check "  the icon is gone" wait_for 5 eval '! icon_shown'

# ---- a quiet start with the tray, and the line on at start ---------------------------------

: >"$work/glintrow.log"
start_glintrow --background
check "--background with a tray: the icon appears" wait_for 15 icon_shown
check "  with the line on, as stored" wait_for 5 line_on
check "  the settings window doesn't show" eval '! window_shown "Glintrow Software" && [[ -z $(any_settings) ]]'
check "  nothing is said" test ! -s "$work/glintrow.log"
choose $SHOW_ITEM
check "menu: \"Show Settings\" shows it" wait_for 5 window_shown "Glintrow Software"
check "  with the line on" line_on
settings=$(find_window "Glintrow Software")
check "  the menu switches it off" eval 'choose $TOGGLE_ITEM && wait_for 5 line_off'
# The settings window's context menu, with the keyboard: Shift+F10.
timeout 5 xdotool windowactivate --sync "$settings" key shift+F10
sleep 0.5
xdotool key --delay 60 Down Return
check "the settings window's context menu opens the options" wait_for 5 window_shown "$DIALOG"
xdotool key Escape
choose $QUIT_ITEM
check "  Quit ends it" wait_for 10 dead "$app"

finish
