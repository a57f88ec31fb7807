#!/usr/bin/env bash
# End-to-end check of the Windows packages that cpack made: the ZIP holds the program folder
# and nothing else, and the installer, run under Wine in a fresh prefix on a private Xvfb
# display, installs for the current user without asking for administrator rights, adds the
# Start-menu entry and the uninstaller, and its uninstaller removes what it installed and
# nothing of the user's.
#   packages_e2e.sh BUILD_DIR VERSION
# Prints one line per check and a summary; exits non-zero when any check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

build=${1:?usage: $0 BUILD_DIR VERSION}
version=${2:?usage: $0 BUILD_DIR VERSION}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly NAME=glintrow-$version-windows-x64
readonly UNINSTALL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Glintrow'
readonly STORE='HKCU\Software\Quillmark\Glintrow Software'

# Every file of the program folder: the program, the Qt libraries, only the plugins it loads,
# the compiler's runtime, the licences and the skin guide with its sample.
readonly PROGRAM_FILES="LICENSE.txt
Qt6Core.dll
Qt6Gui.dll
Qt6Network.dll
Qt6Widgets.dll
THIRD-PARTY.txt
doc/examples/skin/x/o.cjs
doc/skin.md
glintrow.exe
imageformats/qgif.dll
imageformats/qico.dll
imageformats/qjpeg.dll
libgcc_s_seh-1.dll
libstdc++-6.dll
libwinpthread-1.dll
platforms/qwindows.dll
styles/qwindowsvistastyle.dll"

glintrow=pending # set once installed
# shellcheck source=tests/e2e/lib.sh
source "$here/../e2e/lib.sh"
# shellcheck source=tests/windows/wine.sh
source "$here/wine.sh"
set_time_limit 400

zip=$build/$NAME.zip
installer=$build/$NAME.exe
require "cpack made the ZIP $NAME.zip" test -f "$zip"
require "cpack made the installer $NAME.exe" test -f "$installer"

# ---- the ZIP ---------------------------------------------------------------------------------

zip_files() {
    /usr/bin/python3 -c 'import sys, zipfile
for name in zipfile.ZipFile(sys.argv[1]).namelist():
    if not name.endswith("/"): print(name)' "$zip" | sort
}
same_files() {
    local found
    found=$("${@:2}")
    [[ $found == "$1" ]] || {
        diff <(echo "$1") <(echo "$found") | grep '^[<>]' | tr '\n' ' '
        return 1
    }
}
in_folder() { zip_files | sed -n "s|^$NAME/||p"; }
check "the ZIP holds one folder, $NAME" test -z "$(zip_files | grep -v "^$NAME/")"
check "the ZIP holds the program folder and nothing else" same_files "$PROGRAM_FILES" in_folder

# ---- the installer ---------------------------------------------------------------------------

# Windows reads the rights a program needs from its manifest; "asInvoker" asks for none.
check "the installer asks for no administrator rights" \
    grep -aq 'requestedExecutionLevel level="asInvoker"' "$installer"

wine_desktop "$work"

linux_path() { winepath -u "$1" 2>/dev/null; }
windows_folder() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
local_app_data_windows=$(windows_folder LOCALAPPDATA)
local_app_data=$(linux_path "$local_app_data_windows")
start_menu=$(linux_path "$(windows_folder APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
installed=$local_app_data/Programs/Glintrow
glintrow=$installed/glintrow.exe
require "the prefix's folders are known" test -d "$local_app_data"

# key_value KEY NAME: the registry value's data; fails when there is none.
key_value() {
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        awk -v name="$2" -F '    ' '$2 == name { print $4; found = 1 } END { exit !found }'
}
value_is() {
    local found
    found=$(key_value "$1" "$2")
    [[ $found == "$3" ]] || {
        echo "$2 is \"$found\""
        return 1
    }
}
no_key() { ! wine reg query "$1" >/dev/null 2>&1; }
installed_files() { (cd "$installed" && find . -type f | sed 's|^\./||' | sort); }

require "the installer runs silently for this user" wine "$installer" /S
check "the program folder is in %LOCALAPPDATA%\\Programs\\Glintrow" test -f "$glintrow"
check "it holds the program folder and the uninstaller" \
    same_files "$(printf '%s\nUninstall.exe' "$PROGRAM_FILES" | sort)" installed_files
check "the Start menu has an entry \"Glintrow\"" test -f "$start_menu/Glintrow.lnk"
check "the entry starts glintrow.exe" grep -aq 'glintrow.exe' "$start_menu/Glintrow.lnk"
check "Windows lists Glintrow among the installed apps" \
    value_is "$UNINSTALL_KEY" DisplayName Glintrow
check "with its version" value_is "$UNINSTALL_KEY" DisplayVersion "$version"
check "and its uninstaller" \
    value_is "$UNINSTALL_KEY" UninstallString "\"$local_app_data_windows\\Programs\\Glintrow\\Uninstall.exe\""

# The installed program runs and keeps its settings where every copy does.
start_glintrow
require "the installed program shows \"Glintrow Software\"" \
    wait_for 40 window_shown "Glintrow Software"
check "it stores its settings in the registry" wait_for 5 value_is "$STORE" Width 1000
kill "$app" 2>/dev/null
wait_for 10 dead "$app"

# A skin the user put beside the program.
mkdir "$installed/x"
echo "QPushButton { color: navy; }" >"$installed/x/o.cjs"

# The program started with the desktop, as its options write it.
readonly RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
wine reg add "$RUN_KEY" /v Glintrow /d "\"$(winepath -w "$glintrow")\" --background" /f >/dev/null 2>&1
check "the Run value is there before the uninstall" key_value "$RUN_KEY" Glintrow

uninstalled() { [[ ! -e $glintrow && ! -e $installed/Uninstall.exe ]]; }
# The uninstaller copies itself away and returns at once; its copy does the work.
require "the uninstaller runs silently" wine "$installed/Uninstall.exe" /S
check "the uninstaller removes the program" wait_for 60 uninstalled
check "and every file it installed" test -z "$(cd "$installed" 2>/dev/null && find . -type f ! -path ./x/o.cjs)"
check "the skin the user added stays" test -f "$installed/x/o.cjs"
check "the Start-menu entry is gone" test ! -e "$start_menu/Glintrow.lnk"
check "Windows no longer lists Glintrow" no_key "$UNINSTALL_KEY"
check "nor starts it with the desktop" eval '! key_value "$RUN_KEY" Glintrow'
check "the user's settings stay" value_is "$STORE" Width 1000

finish
