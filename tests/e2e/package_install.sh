#!/usr/bin/env bash
# End-to-end check of `cmake --install`: into a temporary prefix, every file lands in its
# standard place, the desktop entry and the AppStream data are valid and point at what was
# installed, and the installed program starts, with a skin copied beside it as the README says.
#   package_install.sh BUILD_DIR VERSION
# Prints one line per check and a summary; exits non-zero when any check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

build=${1:?usage: $0 BUILD_DIR VERSION}
version=${2:?usage: $0 BUILD_DIR VERSION}
readonly APP_ID=example.glintrow.Glintrow

# The program is only there once the install below has run.
glintrow=pending
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

prefix=$work/prefix
source_tree=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
glintrow=$prefix/bin/glintrow
desktop=$prefix/share/applications/$APP_ID.desktop
metainfo=$prefix/share/metainfo/$APP_ID.metainfo.xml

# ---- the install tree -----------------------------------------------------------------------

require "cmake --install into a temporary prefix" \
    cmake --install "$build" --prefix "$prefix"
check "the executable is in bin/" test -x "$glintrow"
# The pointer, skin and splash are the user's own additions beside the executable.
only_glintrow_in_bin() {
    local found
    found=$(ls -A "$prefix/bin")
    [[ $found == glintrow ]] || {
        echo "bin/ holds: ${found//$'\n'/ }"
        return 1
    }
}
check "bin/ holds the executable and nothing else" only_glintrow_in_bin
for size in 32 48 128 256; do
    check "the ${size}px icon is in the hicolor theme" \
        test -f "$prefix/share/icons/hicolor/${size}x$size/apps/glintrow.png"
done
check "the scalable icon is in the hicolor theme" \
    test -f "$prefix/share/icons/hicolor/scalable/apps/glintrow.svg"
check "the sample skin is in the documentation" \
    test -f "$prefix/share/doc/glintrow/examples/skin/x/o.cjs"
check "the skin guide is in the documentation" test -f "$prefix/share/doc/glintrow/skin.md"
check "the AppStream data names the licence" \
    grep -q "<project_license>GPL-3.0-or-later</project_license>" "$metainfo"
check "the copyright file names the licence" \
    grep -qx "License: GPL-3+" "$prefix/share/doc/glintrow/copyright"
check "the KWin script is where the program looks for it" \
    test -f "$prefix/share/glintrow/kwin/glintrow-pointer.js"
for extension in glintrow-pointer@glintrow.example glintrow-pointer-module@glintrow.example; do
    for file in metadata.json extension.js; do
        check "the GNOME Shell extension $extension has its $file" \
            test -f "$prefix/share/gnome-shell/extensions/$extension/$file"
    done
done

# ---- desktop entry and AppStream data -------------------------------------------------------

check "the desktop entry is installed" test -f "$desktop"
check "desktop-file-validate accepts the desktop entry" desktop-file-validate "$desktop"
desktop_key() { sed -n "s/^$1=//p" "$desktop" | head -n 1; }
exec_is_installed() {
    local program
    program=$(desktop_key Exec)
    program=${program%% *}
    [[ -x $prefix/bin/$program ]] || {
        echo "Exec names \"$program\", not in bin/"
        return 1
    }
}
check "the desktop entry starts the installed program" exec_is_installed
icon_is_installed() {
    local icon
    icon=$(desktop_key Icon)
    [[ -f $prefix/share/icons/hicolor/48x48/apps/$icon.png ]] || {
        echo "Icon names \"$icon\", not in the hicolor theme"
        return 1
    }
}
check "the desktop entry's icon is in the hicolor theme" icon_is_installed

check "the AppStream data is installed" test -f "$metainfo"
check "appstreamcli accepts the AppStream data" appstreamcli validate --no-net "$metainfo"
# Software centres show the first release as the current version.
newest_release_is() {
    local newest
    newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
    [[ $newest == "$1" ]] || {
        echo "newest release listed is \"$newest\""
        return 1
    }
}
check "the AppStream data lists release $version first" newest_release_is "$version"
launchable_is_installed() {
    local id
    id=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
    [[ -f $prefix/share/applications/$id ]] || {
        echo "launchable \"$id\" is not installed"
        return 1
    }
}
check "the AppStream launchable is the installed desktop entry" launchable_is_installed
# Software centres show the README's pictures (scripts/screenshots) from the project's site,
# which serves the source tree's docs/images/.
screenshots_in_source() {
    local path count=0
    for path in $(sed -n 's:.*<image>https\://glintrow\.example/\(.*\)</image>.*:\1:p' "$metainfo"); do
        [[ -f $source_tree/$path ]] || {
            echo "no $path in the source tree"
            return 1
        }
        count=$((count + 1))
    done
    ((count >= 2)) || {
        echo "$count screenshots"
        return 1
    }
}
check "the AppStream screenshots are the README's pictures" screenshots_in_source

# ---- the installed program ------------------------------------------------------------------

start_desktop
run_installed() {
    start_glintrow
    require "$1: settings window appears" wait_for 15 window_shown "Glintrow Software"
    settings=$(find_window "Glintrow Software")
    read -r x y _ _ < <(geometry "$settings")
}

# The bare window between its edge and the first frame.
run_installed "installed program"
# Docks and task switchers match the window to the menu entry by its class.
class_matches_entry() {
    local wanted class
    wanted=$(desktop_key StartupWMClass)
    class=$(xprop -id "$settings" WM_CLASS) || return 1
    [[ -n $wanted && $class == *\"$wanted\"* ]] || {
        echo "StartupWMClass \"$wanted\", window has $class"
        return 1
    }
}
check "the window's class is the desktop entry's StartupWMClass" class_matches_entry
check "without a skin the window is white" wait_for 3 only_colour "(255,255,255)" $((x + 2)) $((y + 2)) 4 4
stop_program

mkdir -p "$prefix/bin/x"
cp "$prefix/share/doc/glintrow/examples/skin/x/o.cjs" "$prefix/bin/x/o.cjs"
run_installed "with the sample skin beside it"
check "the sample skin colours the window" wait_for 3 only_colour "(233,238,244)" $((x + 2)) $((y + 2)) 4 4
stop_program

finish
