#!/usr/bin/env bash
# End-to-end check of the Windows build under Wine: the program folder as `cmake --install`
# makes it (the Qt libraries and plugins beside glintrow.exe, nothing from the build), in a
# fresh Wine prefix on a private Xvfb display under openbox, driven with xdotool and observed
# with xwininfo, xprop, import, the X pointer image and `wine reg query`.
#   program_e2e.sh BUILD_DIR
# Prints one line per check and a summary; exits non-zero when any check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

build=${1:?usage: $0 BUILD_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# In the settings window's width slider: client-area pixels at 96 dpi (lib.sh has the rest).
readonly WIDTH_SLIDER=(267 22)
readonly SPLASH_COLOUR="(42,127,98)"
readonly STORE='HKCU\Software\Quillmark\Glintrow Software'
# Wine is slower to start a program than Linux; these are deadlines, not expectations.
readonly START_SECONDS=40

glintrow=pending # set once the program folder exists
# shellcheck source=tests/e2e/lib.sh
source "$here/../e2e/lib.sh"
# shellcheck source=tests/windows/wine.sh
source "$here/wine.sh"
set_time_limit 560

# ---- the program folder, a desktop and a Wine prefix -----------------------------------------

program=$work/Glintrow
glintrow=$program/glintrow.exe
require "cmake --install makes the program folder" \
    cmake --install "$build" --prefix "$program" >"$work/install.log"

wine_desktop "$work"

# start_glintrow: glintrow.exe in the background; its process id in `app`, output in the log.
# As from a Wayland session: Wine passes its variables on, and the Windows build must not
# take them for its own.
start_glintrow() {
    echo "--- start ---" >>"$work/glintrow.log"
    XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0 PATH=$work/bin:$PATH \
        wine "$glintrow" >>"$work/glintrow.log" 2>&1 &
    app=$!
    started+=("$app")
}

# A start that comes up: the settings window in `settings`.
start_and_wait() {
    start_glintrow
    require "settings window \"Glintrow Software\" appears" \
        wait_for $START_SECONDS settings_shown
    settings=$(settings_window)
}
# ends PID: the process ends within the deadline.
ends() { wait_for 15 dead "$1"; }

# stored NAME TYPE VALUE: the registry holds NAME as TYPE with this value.
registry() { wine reg query "$STORE" 2>/dev/null | tr -d '\r'; }
stored() {
    local found
    found=$(registry | awk -v name="$1" -F '    ' '$2 == name { print $3 " " $4 }')
    [[ $found == "$2 $3" ]] || {
        echo "stored: $(registry | grep REG_ | tr -s ' ' | tr '\n' ';')"
        return 1
    }
}
not_stored() { ! registry | grep -q "^    $1    "; }

# placed WINDOW X Y W H: the window's client area is W x H at (X,Y).
placed() {
    local x y w h
    read -r x y w h < <(geometry "$1") || return 1
    [[ "$x $y $w $h" == "$2 $3 $4 $5" ]] || {
        echo "window is ${w}x${h} at ($x,$y)"
        return 1
    }
}
# bar_follows DX DY W H X Y: after a pointer move to (X,Y) the bar is W x H at (X+DX, Y+DY).
bar_follows() {
    xdotool mousemove "$5" "$6" || return 1
    wait_for 5 bar_placed $(($5 + $1)) $(($6 + $2)) "$3" "$4"
}
bar_window() { xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1; }
bar_shown() { [[ -n $(bar_window) ]]; }
no_bar() { ! bar_shown || { echo "a line window is shown"; return 1; }; }

# The window manager lists what a taskbar shows; an override-redirect window it never sees.
not_managed() {
    local listed
    listed=$(xprop -root _NET_CLIENT_LIST)
    [[ $listed != *"$(printf '0x%x' "$1")"* ]] || {
        echo "listed: $listed"
        return 1
    }
}
managed() { ! not_managed "$1" >/dev/null; }

caption_is() {
    [[ $(button_pixels) == "$1" ]] || {
        echo "the start button looks different"
        return 1
    }
}
caption_is_not() { ! caption_is "$1" >/dev/null; }
button_pixels() {
    local x y w h
    read -r x y w h < <(geometry "$settings") || return 1
    import -silent -window root -crop "500x20+$((x + 18))+$((y + 301))" +repage -depth 8 txt:- |
        md5sum
}
pointer_image() { /usr/bin/python3 "$here/xcursor.py" show; }
# pointer_over_client WINDOW X Y: the X pointer image with the pointer at that client point.
pointer_over_client() {
    local x y w h
    read -r x y w h < <(geometry "$1") || return 1
    xdotool mousemove $((x + $2)) $((y + $3)) || return 1
    sleep 0.2
    pointer_image
}
# pointer_over_client_is WINDOW X Y IMAGE
pointer_over_client_is() {
    local found
    found=$(pointer_over_client "$1" "$2" "$3")
    [[ $found == "$4" ]] || {
        echo "pointer is $found"
        return 1
    }
}

# ---- the first start ------------------------------------------------------------------------

start_and_wait
first=$app
check "settings window client area is ${SETTINGS_SIZE[0]}x${SETTINGS_SIZE[1]}" \
    size_is "$settings" "${SETTINGS_SIZE[@]}"
centred() {
    local x y w h
    read -r x y w h < <(geometry "$settings") || return 1
    # Centred with the frame the program is told of; under Wine that is Wine's own frame, not
    # the one openbox draws, so the client area may sit up to a title bar lower.
    ((x + w / 2 >= 636 && x + w / 2 <= 644 && y + h / 2 >= 508 && y + h / 2 <= 550)) || {
        echo "client area centre at ($((x + w / 2)),$((y + h / 2)))"
        return 1
    }
}
check "settings window is centred on the screen" centred
check "settings window is active" wait_for 5 active_is "$settings"
check "settings window is managed: it has a taskbar entry" managed "$settings"
check "the first start stores Width 1000 as text" wait_for 5 stored Width REG_SZ 1000
check "the first start stores Height 2 as text" stored Height REG_SZ 2
check "no side is stored before the user picks one" not_stored "Mouse Position"
check "no colour is stored before the user picks one" not_stored Color
check "no line before the start" no_bar

# ---- the line, twice, on both sides ----------------------------------------------------------

caption_off=$(button_pixels)
for round in 1 2; do
    require "round $round: click \"Start Using Glintrow\"" \
        click_client "$settings" "${START_BUTTON[@]}"
    require "round $round: the line appears" wait_for 10 bar_shown
    bar=$(bar_window)
    check "round $round: the button's caption changed" wait_for 3 caption_is_not "$caption_off"
    check "round $round: settings window kept the focus" active_is "$settings"
    check "round $round: the line has no taskbar entry" not_managed "$bar"
    # Left: the bar runs right of and just below the pointer, past the screen's edge if need be.
    for point in "100 100" "640 40" "5 900" "1200 500"; do
        read -r x y <<<"$point"
        check "round $round, Left: the line follows the pointer to ($x,$y)" \
            bar_follows 1 1 1000 2 "$x" "$y"
    done
    xdotool mousemove 100 100
    wait_for 5 bar_placed 101 101 1000 2 >/dev/null
    check "round $round: the whole line is pure blue on screen" \
        wait_for 3 only_colour "(0,0,255)" 101 101 1000 2
    # Over the active settings window: the line lies above it.
    xdotool mousemove 300 600
    wait_for 5 bar_placed 301 601 1000 2 >/dev/null
    check "round $round: the line is above the active settings window" \
        wait_for 3 only_colour "(0,0,255)" 380 601 520 2
    check "round $round: click \"Right\"" click_client "$settings" "${RIGHT_OPTION[@]}"
    for point in "1100 100" "1279 600" "50 300" "300 20"; do
        read -r x y <<<"$point"
        check "round $round, Right: the line follows the pointer to ($x,$y)" \
            bar_follows -1000 -2 1000 2 "$x" "$y"
    done
    check "round $round: click \"Left\"" click_client "$settings" "${LEFT_OPTION[@]}"
    check "round $round: Left again" bar_follows 1 1 1000 2 200 300
    require "round $round: click \"Turn Off Line\"" click_client "$settings" "${START_BUTTON[@]}"
    check "round $round: the line is gone" wait_for 5 no_bar
    check "round $round: the caption is back" wait_for 3 caption_is "$caption_off"
done
check "a click on a side stored it as text" stored "Mouse Position" REG_SZ 1

# ---- the hotkey and the commands -------------------------------------------------------------

# Wine hands a hotkey over only while one of its own windows has the focus; Windows does from
# any program.
press_shown() { xdotool key super+alt+r && wait_for 10 bar_shown; }
press_gone() { xdotool key super+alt+r && wait_for 10 no_bar; }
toggle_shown() { wine "$glintrow" --toggle && wait_for 10 bar_shown; }
toggle_gone() { wine "$glintrow" --toggle && wait_for 10 no_bar; }
xdotool windowactivate --sync "$settings" 2>/dev/null
for round in 1 2; do
    check "round $round: Win+Alt+R switches the line on" press_shown
    check "round $round: the button's caption changed" wait_for 3 caption_is_not "$caption_off"
    check "round $round: Win+Alt+R switches the line off" press_gone
    check "round $round: the caption is back" wait_for 3 caption_is "$caption_off"
done
check "glintrow --toggle switches the running copy's line on" toggle_shown
check "glintrow --toggle switches it off" toggle_gone
check "  with no message box" no_message_box

# The hold's hotkeys, each registered beside the line's own, and its commands.
held_at() {
    xdotool mousemove "$1" "$2" || return 1
    sleep 0.5
    bar_placed "$3" "$4" 1000 2
}
keys_move_to() { xdotool key "$1" && wait_for 5 bar_placed "$2" "$3" 1000 2; }
command_moves_to() { wine "$glintrow" "$1" && wait_for 5 bar_placed "$2" "$3" 1000 2; }
for round in 1 2; do
    require "round $round: the line on to be held" press_shown
    bar=$(bar_window)
    check "round $round: it follows the pointer" bar_follows 1 1 1000 2 300 400
    check "round $round: Win+Alt+H holds it" keys_move_to super+alt+h 301 401
    check "  the pointer's moves leave it" held_at 500 600 301 401
    check "  Win+Alt+Down steps it down" keys_move_to super+alt+Down 301 425
    check "  glintrow --up steps it up" command_moves_to --up 301 401
    check "  Win+Alt+Up steps it up" keys_move_to super+alt+Up 301 377
    check "round $round: Win+Alt+H lets it go" keys_move_to super+alt+h 501 601
    check "  --down does nothing now" command_moves_to --down 501 601
    check "round $round: the line off" press_gone
done

# A window activated after the line was shown still lies below it.
require "the line on again" click_client "$settings" "${START_BUTTON[@]}"
require "the line appears" wait_for 10 bar_shown
bar=$(bar_window)
xmessage -geometry 600x200+50+750 "a page being read" >/dev/null 2>&1 &
started+=($!)
other() { xdotool search --onlyvisible --name '^xmessage$' 2>/dev/null | head -n 1; }
other_shown() { [[ -n $(other) ]]; }
if check "another window appears" wait_for 10 other_shown; then
    xdotool windowactivate --sync "$(other)" 2>/dev/null
    check "it is active" wait_for 5 active_is "$(other)"
    xdotool mousemove 60 800
    wait_for 5 bar_placed 61 801 1000 2 >/dev/null
    check "the line lies above the window activated after it" \
        wait_for 3 only_colour "(0,0,255)" 61 801 580 2
    kill "${started[-1]}" 2>/dev/null
fi

# ---- a second copy ---------------------------------------------------------------------------

before=$(registry)
start_glintrow
second=$app
require "a second copy shows its message box \"Error!\"" wait_for $START_SECONDS message_box_shown
check "the second copy shows no settings window of its own" \
    test "$(xdotool search --onlyvisible --name '^Glintrow Software$' | wc -l)" == 1
require "confirm the message" confirm "$(message_box)"
check "the second copy ends" ends "$second"
check "the first copy still runs" alive "$first"
check "the first copy's window comes forward" wait_for 10 active_is "$settings"
check "the first copy's line still follows" bar_follows 1 1 1000 2 400 400
check "the settings are unchanged" test "$(registry)" == "$before"

# ---- closing with the line on, and a setting surviving the restart ---------------------------

check "close the settings window with the line on" close_window "$settings"
check "the program ends" ends "$first"
check "the line is gone" wait_for 5 no_bar

start_and_wait
check "the restarted copy comes up without a message" test -z "$(message_box)"
# Without a pointer file the pointer is the usual one everywhere.
pointer_plain=$(pointer_over_client "$settings" "${WIDTH_SLIDER[@]}")
check "without HAND-M.CUR the pointer over the start button is the usual one" \
    wait_for 5 pointer_over_client_is "$settings" "${START_BUTTON[@]}" "$pointer_plain"
# The width slider has the focus at start.
xdotool key Left
check "Left arrow in the width slider stores Width 999 at once" wait_for 5 stored Width REG_SZ 999
check "click \"Right\"" click_client "$settings" "${RIGHT_OPTION[@]}"
check "Right is stored at once" wait_for 5 stored "Mouse Position" REG_SZ 3
check "close the settings window" close_window "$settings"
check "the program ends" ends "$app"
check "the registry keeps Width 999 after the end" stored Width REG_SZ 999

start_and_wait
require "click \"Start Using Glintrow\"" click_client "$settings" "${START_BUTTON[@]}"
require "the line appears" wait_for 10 bar_shown
bar=$(bar_window)
check "after a restart the line is 999 wide, Right of the pointer" bar_follows -999 -2 999 2 700 500
check "the restart stored nothing new" stored "Mouse Position" REG_SZ 3
close_window "$settings"
ends "$app"

# ---- a copy killed outright doesn't hold up the next -----------------------------------------

start_and_wait
killed=$app
# The lock is a file the running copy keeps open, in %TEMP%, not in the user's own folder.
lock_in_temp() {
    local temp found
    temp=$(winepath -u "$(wine cmd /c 'echo %TEMP%' | tr -d '\r')")
    found=$(find -L "$WINEPREFIX/drive_c" "$HOME" -name glintrow.lock 2>/dev/null)
    [[ $found -ef ${temp%/}/glintrow.lock && $found != *$'\n'* ]] || {
        echo "%TEMP% is $temp; found: ${found:-nothing}"
        return 1
    }
}
check "the lock lies in %TEMP%" lock_in_temp
check "kill the running copy outright" kill -KILL "$killed"
check "the killed copy ends" ends "$killed"
settings_gone() { ! settings_shown; }
check "its settings window is gone" wait_for 10 settings_gone
start_and_wait
next=$app
check "the next copy comes up without a message" test -z "$(message_box)"
# It holds the lock in turn.
start_glintrow
check "a further copy shows its message box \"Error!\"" wait_for $START_SECONDS message_box_shown
confirm "$(message_box)"
check "the further copy ends" ends "$app"
close_window "$settings"
check "the program ends" ends "$next"

# ---- the settings window's frame, as Windows has it -----------------------------------------

# Windows' own account of the window (tests/windows/window_frame.cpp): its outer rectangle, the
# styles of its frame, and the outer size of a plain window with those styles.
frame_facts() {
    wine "$build/tests/windows/window_frame.exe" "Glintrow Software" "${SETTINGS_SIZE[@]}" |
        tr -d '\r'
}
# Centred frame and title bar included, where a plain Win32 window of the same styles stands
# when centred with its outer size (to half a pixel, as twips round).
centred_as_windows_has_it() {
    local x y w h plain_w plain_h screen_w screen_h off_x off_y
    read -r x y w h _ _ _ plain_w plain_h screen_w screen_h < <(frame_facts) || return 1
    off_x=$((2 * x - (screen_w - w))) off_y=$((2 * y - (screen_h - h)))
    ((w == plain_w && h == plain_h && off_x * off_x <= 1 && off_y * off_y <= 1)) || {
        echo "outer ${w}x$h at ($x,$y), a plain window's ${plain_w}x$plain_h"
        return 1
    }
}
# A fixed frame: no sizing border, no maximise box, a minimise box.
fixed_frame() {
    local facts sizing maximise minimise
    facts=$(frame_facts) || return 1
    read -r _ _ _ _ sizing maximise minimise _ <<<"$facts"
    [[ "$sizing $maximise $minimise" == "0 0 1" ]] || {
        echo "sizing border $sizing, maximise box $maximise, minimise box $minimise"
        return 1
    }
}
# bold_text X Y W H: the text in that part of the settings window's client area is drawn bold:
# about half of its dark pixels have a dark right neighbour, where a regular face's one-pixel
# stems give a fifth.
bold_text() {
    local x y w h ink pairs
    read -r x y w h < <(geometry "$settings") || return 1
    import -silent -window root -crop "$3x$4+$((x + $1))+$((y + $2))" +repage "$work/text.png" &&
        convert "$work/text.png" -colorspace gray -threshold 50% -negate "$work/text.png" ||
        return 1
    ink=$(convert "$work/text.png" -format '%[fx:mean]' info:)
    pairs=$(convert "$work/text.png" -morphology Erode Rectangle:2x1 -format '%[fx:mean]' info:)
    awk -v ink="$ink" -v pairs="$pairs" 'BEGIN { exit !(ink > 0 && pairs / ink >= 0.37) }' || {
        echo "$(awk -v ink="$ink" -v pairs="$pairs" 'BEGIN { printf "%.2f", pairs / ink }') of the dark pixels pair up"
        return 1
    }
}
# icon_16_is_the_files WINDOW ICO: the window's 16 x 16 icon is the .ico file's own 16 x 16
# image, pixel for pixel, not one Windows shrank from a larger one.
icon_16_is_the_files() {
    xprop -id "$1" -f _NET_WM_ICON 32x ' $0+' _NET_WM_ICON | /usr/bin/python3 -c '
import struct, sys
values = [int(v, 16) for v in sys.stdin.read().split(None, 1)[1].replace(",", " ").split()]
shown, i = {}, 0
while i + 2 <= len(values):
    w, h = values[i], values[i + 1]
    shown[w, h] = values[i + 2:i + 2 + w * h]
    i += 2 + w * h
data = open(sys.argv[1], "rb").read()
for k in range(struct.unpack_from("<H", data, 4)[0]):
    w, h, _, _, _, bits, _, at = struct.unpack_from("<BBBBHHII", data, 6 + 16 * k)
    if (w, h, bits) == (16, 16, 32):
        rows = struct.unpack_from("<256I", data, at + 40)  # a bitmap, bottom row first
        image = [v for y in reversed(range(16)) for v in rows[16 * y:16 * y + 16]]
        sys.exit(0 if shown.get((16, 16)) == image else "the 16x16 icon is another picture")
sys.exit("the file has no 32-bit 16x16 image")
' "$2"
}

start_and_wait
framed=$app
check "the settings window is centred as Windows measures it, frame and title bar included" \
    centred_as_windows_has_it
check "it has a fixed frame: no sizing border, no maximise box, a minimise box" fixed_frame
check "the window manager can neither maximise nor resize it" keeps_its_size "$settings"
# Arial bold 9 pt, as on Linux: a frame's caption, a value label and an option button.
check "the frame caption \"Line Thickness\" is bold" bold_text 20 104 74 14
check "the value label \"Width = 1000\" is bold" bold_text 226 74 80 14
check "the option button's \"Right\" is bold" bold_text 42 228 30 14
# Windows shows the executable's 16 x 16 image on the title bar of a window without an icon of
# its own, as the second copy's message box.
start_glintrow
if check "a second copy shows its message box \"Error!\"" wait_for $START_SECONDS message_box_shown; then
    check "  with the executable's own 16x16 icon on its title bar" \
        icon_16_is_the_files "$(message_box)" "$here/../../packaging/glintrow.ico"
    confirm "$(message_box)"
fi
check "the second copy ends" ends "$app"

# ---- start with the desktop: the Run value -------------------------------------------------

readonly RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
run_value() {
    wine reg query "$RUN_KEY" /v Glintrow 2>/dev/null | tr -d '\r' |
        awk -F '    ' '$2 == "Glintrow" { print $3 " " $4; found = 1 } END { exit !found }'
}
run_value_is() {
    local found
    found=$(run_value)
    [[ $found == "$1" ]] || {
        echo "Run value: ${found:-none}"
        return 1
    }
}
no_run_value() { ! run_value >/dev/null; }
program_windows=$(winepath -w "$glintrow" 2>/dev/null)
wine "$glintrow" --options >>"$work/glintrow.log" 2>&1
check "--options opens \"Glintrow Options\"" wait_for 20 window_shown "Glintrow Options"
options=$(find_window "Glintrow Options")
for round in 1 2; do
    # The first box has the focus.
    timeout 5 xdotool windowactivate --sync "$options" key space
    check "\"Start with the desktop\" writes the Run value ($round)" \
        wait_for 10 run_value_is "REG_SZ \"$program_windows\" --background"
    timeout 5 xdotool windowactivate --sync "$options" key space
    check "  unticked, it is removed ($round)" wait_for 10 no_run_value
done
timeout 5 xdotool windowactivate --sync "$options" key Escape
check "Escape closes the options" wait_for 10 window_not_shown "Glintrow Options"
close_window "$settings"
check "the program ends" ends "$framed"

# ---- the reading band ------------------------------------------------------------------------

# Windows' own account (tests/windows/stacking_probe.cpp) of the line, the band's windows and a
# page: their stacking, topmost first, and each one's rectangle, styles and layered alpha.
probe() { wine "$build/tests/windows/stacking_probe.exe" "$@" | tr -d '\r'; }
stacked_as() {
    local found
    found=$(probe windows | cut -d '|' -f 1 | paste -sd ',')
    [[ $found == "$1" ]] || {
        echo "stacked, topmost first: ${found:-nothing}"
        return 1
    }
}
# facts_are TITLE FACTS: each shown window of that title, as "RECT|STYLES|ALPHA", one a line.
facts_are() {
    local found
    found=$(probe windows | awk -F '|' -v title="$1" '$1 == title { print $2 "|" $3 "|" $4 }')
    [[ $found == "$2" ]] || {
        echo "found: ${found//$'\n'/; }"
        return 1
    }
}
band_shown() { [[ $(xdotool search --onlyvisible --name '^Glintrow Band$' | wc -l) == 2 ]]; }
band_hidden() { window_not_shown "Glintrow Band" && stacked_as "Form1"; }
band_gone() { window_not_shown "Glintrow Band" && no_bar; }
# The line at (101,501), 1000 x 2: the strip is rows 461 to 505, from 40 rows above the line to
# 3 below it; each dim window is as large as the screen.
readonly UNDER_THE_LINE="Form1,Glintrow Band,Glintrow Band"
readonly BAND_FACTS="0 -563 1280 1024|layered transparent noactivate toolwindow topmost|153
0 506 1280 1024|layered transparent noactivate toolwindow topmost|153"
band_under_line() { band_shown && stacked_as "$UNDER_THE_LINE" && facts_are "Glintrow Band" "$BAND_FACTS"; }
# mean_at_most MAX X Y W H: the average of every channel there, 0 to 255, is at most MAX.
mean_at_most() {
    local found
    found=$(mean "${@:2}") || return 1
    ((found <= $1)) || {
        echo "mean is $found"
        return 1
    }
}
clicked() { grep -q '^click' "$work/page.out"; }

# The line 1000 wide on the Left, at half strength; the band at its default 60 % black.
for value in "Width 1000" "Mouse Position 1" "LineOpacity 50"; do
    wine reg add "$STORE" /v "${value% *}" /t REG_SZ /d "${value##* }" /f >/dev/null 2>&1
done
start_and_wait
banded=$app
# Clear of the page's left half, where the pixels are looked at.
xdotool windowmove "$settings" 740 680
xdotool mousemove 100 500
wine "$glintrow" --toggle
require "the line on" wait_for 10 bar_shown
bar=$(bar_window)
check "at 50 % the line is layered with half alpha, still a topmost tool window never activated" \
    wait_for 5 facts_are Form1 "101 501 1000 2|layered noactivate toolwindow topmost|128"
check "the band is off by default" band_hidden
wine "$glintrow" --band
check "--band: two windows \"Glintrow Band\" shown, right under the line, dimming the screen" \
    wait_for 10 band_under_line
for round in 1 2; do
    wine "$glintrow" --toggle
    check "round $round: the line off takes the band with it" wait_for 10 band_gone
    wine "$glintrow" --toggle
    check "  the line on again brings it back, under the new line" wait_for 10 band_under_line
    wine "$glintrow" --band
    check "  --band switches the band off, the line stays" wait_for 10 band_hidden
    wine "$glintrow" --band
    check "  and on again" wait_for 10 band_under_line
done

# Another program's topmost window, made after the line, stands above it until the foreground
# window changes. Wine 8 doesn't report that change to window event hooks; the probe reports it
# as Windows does.
: >"$work/page.out"
wine "$build/tests/windows/stacking_probe.exe" page 40 300 1200 600 >"$work/page.out" 2>&1 &
page=$!
started+=("$page")
if check "a topmost page made after the line stands above it" \
    wait_for 20 stacked_as "Glintrow Page,$UNDER_THE_LINE"; then
    probe foreground
    check "after a change of the foreground window the line is on top again, the band under it" \
        wait_for 5 stacked_as "$UNDER_THE_LINE,Glintrow Page"
    wine "$glintrow" --hold
    # Without a compositing manager Wine draws a layered window without its alpha: the dim is
    # solid, its blend can't be seen.
    check "  the page is dimmed above the strip" wait_for 5 mean_at_most 160 100 320 300 120
    check "  and below it" mean_at_most 160 100 520 300 140
    check "  the strip shows the page as it is" only_colour "(255,255,255)" 100 462 300 38
    check "  also under the line" only_colour "(255,255,255)" 101 503 300 3
    xdotool mousemove 250 600 click 1
    check "  a click on the dimmed area reaches the page beneath" wait_for 5 clicked
    # A compositing manager blends what Wine asks of it: 60 % black over white is 40 % of 255.
    xcompmgr >"$work/xcompmgr.log" 2>&1 &
    compositor=$!
    started+=("$compositor")
    check "with xcompmgr the dim above the strip is the blend of black and the page" \
        wait_for 10 near "(102,102,102)" 100 320 300 120
    check "  the dim below too" near "(102,102,102)" 100 520 300 140
    check "  the strip shows the page as it is" only_colour "(255,255,255)" 100 462 300 38
    check "  the line at 50 % over the page is a blend of blue and white" \
        near "(128,128,255)" 101 501 300 2
    kill "$compositor"
    wait "$compositor" 2>/dev/null
fi
kill "$page" 2>/dev/null
ends "$page" || kill -KILL "$page" 2>/dev/null
# Where the pointer was before: HAND-M.CUR's check below fails under Wine with the pointer
# resting at (100,500) before the program starts, with or without the band.
xdotool mousemove 640 512
close_window "$settings"
check "the program ends" ends "$banded"
for value in LineOpacity Band; do
    wine reg delete "$STORE" /v "$value" /f >/dev/null 2>&1
done

# ---- files beside the program: pointer, skin, splash -----------------------------------------

/usr/bin/python3 "$here/xcursor.py" write "$program/HAND-M.CUR"
mkdir "$program/x"
cp "$here/../../examples/skin/x/o.cjs" "$program/x/o.cjs"
mkdir "$program/Splash"
convert -size 300x200 "xc:rgb${SPLASH_COLOUR}" "$program/Splash/picture.png"

start_glintrow
splash_window() { shown_window "Glintrow Software" "${SPLASH_SIZE[@]}"; }
if check "the splash appears before the settings window" wait_for $START_SECONDS splash_window; then
    splash=$(splash_window)
    check "the splash shows the picture" wait_for 3 client_colour_is "$splash" 150 100 "$SPLASH_COLOUR"
    check "the splash is centred" placed "$splash" $(((SCREEN[0] - SPLASH_SIZE[0]) / 2)) \
        $(((SCREEN[1] - SPLASH_SIZE[1]) / 2)) "${SPLASH_SIZE[@]}"
fi
require "the settings window follows" wait_for $START_SECONDS settings_shown
settings=$(settings_window)
splash_gone() { ! splash_window >/dev/null; }
check "the splash is gone" wait_for 5 splash_gone
check "the skin colours the push buttons" \
    wait_for 5 client_colour_is "$settings" "${COLOUR_BUTTON[@]}" "$SAMPLE_SKIN_BUTTON"
check "the pointer over the start button is the one from HAND-M.CUR" \
    wait_for 5 pointer_over_client_is "$settings" "${START_BUTTON[@]}" \
    "32x32 hotspot 5,9 centre #FFFF00FF"
check "the pointer over a slider is the usual one" \
    wait_for 5 pointer_over_client_is "$settings" "${WIDTH_SLIDER[@]}" "$pointer_plain"
close_window "$settings"
check "the program ends" ends "$app"

# ---- without its platform plugin -------------------------------------------------------------

# Qt shows its own box; after it, one line and status 1, naming the plugin, not a display.
mv "$program/platforms/qwindows.dll" "$work/qwindows.dll"
start_glintrow
qt_box() { xdotool search --onlyvisible --name '^glintrow$' 2>/dev/null | head -n 1; }
qt_box_shown() { [[ -n $(qt_box) ]]; }
if check "without platforms\\qwindows.dll Qt says so in a box" wait_for $START_SECONDS qt_box_shown
then
    confirm "$(qt_box)"
fi
check "the program ends" ends "$app"
status=running
alive "$app" || {
    wait "$app"
    status=$?
}
check "with status 1" test "$status" == 1
check "saying which plugin failed" grep -q \
    "^Glintrow: the window system could not be started: Qt's platform plugin \"windows\" is" \
    "$work/glintrow.log"
mv "$work/qwindows.dll" "$program/platforms/qwindows.dll"

# ---- Windows scaled to 125 and 150 % (120 and 144 dpi) ---------------------------------------

# The settings window and the line grow with the desktop (a 1000-pixel line is 1250 of the
# screen's own pixels at 125 %); the bar stands exactly one of the screen's own pixels beside
# the pointer on either side, also near each edge of the screen; the full-width buttons show
# their borders whole. Without the files beside the program, with fresh settings.
rm -rf "$program/x" "$program/Splash" "$program/HAND-M.CUR"
# log_pixels DPI: Wine's scale, as the Display settings set Windows'.
log_pixels() {
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n' \
        "$1" >"$work/dpi.reg"
    wine reg import "$(windows_path "$work/dpi.reg")" >/dev/null 2>&1
}
scaled_settings() {
    shown_window "Glintrow Software" "$(scaled "${SETTINGS_SIZE[0]}")" "$(scaled "${SETTINGS_SIZE[1]}")"
}
readonly SCALED_POINTS=("641 41" "2 500" "1278 333" "777 1" "333 1022")
for dpi in 120 144; do
    scale=$(awk -v dpi="$dpi" 'BEGIN { print dpi / 96 }')
    wine reg delete "$STORE" /f >/dev/null 2>&1
    require "$dpi dpi: set" log_pixels "$dpi"
    start_glintrow
    require "$dpi dpi: a settings window of $(scaled 536)x$(scaled 333) appears" \
        wait_for $START_SECONDS scaled_settings
    settings=$(scaled_settings)
    check "$dpi dpi: \"Select Color\" shows its border whole" \
        border_whole "$settings" "$(scaled 20)" "$(scaled 258)" "$(scaled 293)"
    check "$dpi dpi: the start button shows its border whole" \
        border_whole "$settings" "$(scaled 20)" "$(scaled 294)" "$(scaled 329)"
    require "$dpi dpi: click \"Start Using Glintrow\"" \
        click_client "$settings" "$(scaled "${START_BUTTON[0]}")" "$(scaled "${START_BUTTON[1]}")"
    require "$dpi dpi: the line appears" wait_for 10 bar_shown
    bar=$(bar_window)
    width=$(scaled 1000) height=$(scaled 2)
    for point in "${SCALED_POINTS[@]}"; do
        read -r x y <<<"$point"
        check "$dpi dpi, Left: the ${width}x${height} line follows the pointer to ($x,$y)" \
            bar_follows 1 1 "$width" "$height" "$x" "$y"
    done
    check "$dpi dpi: click \"Right\"" \
        click_client "$settings" "$(scaled "${RIGHT_OPTION[0]}")" "$(scaled "${RIGHT_OPTION[1]}")"
    for point in "${SCALED_POINTS[@]}"; do
        read -r x y <<<"$point"
        check "$dpi dpi, Right: the line follows the pointer to ($x,$y)" \
            bar_follows "-$width" "-$height" "$width" "$height" "$x" "$y"
    done
    check "$dpi dpi: close the settings window" close_window "$settings"
    check "$dpi dpi: the program ends" ends "$app"
done

finish
