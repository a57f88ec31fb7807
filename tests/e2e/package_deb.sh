#!/usr/bin/env bash
# End-to-end check of the Debian package on this machine: it depends on runtime packages only,
# `apt-get install ./glintrow_*.deb` installs it with whatever it needs, the installed
# /usr/bin/glintrow starts, and removing it leaves the machine's package set as it was.
# Needs root; refuses to touch a glintrow package that was already installed.
#   package_deb.sh DIR_WITH_THE_DEB
# Prints one line per check and a summary; exits non-zero when any check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

folder=${1:?usage: $0 DIR_WITH_THE_DEB}
readonly APP_ID=example.glintrow.Glintrow

# The program is only there once the package is installed.
glintrow=pending
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

one_deb "$folder"
if (($(id -u) != 0)); then
    echo "installing a package needs root" >&2
    exit 2
fi
if dpkg-query -W -f='${db:Status-Status}' glintrow 2>/dev/null | grep -q installed; then
    echo "a glintrow package is already installed; this test leaves it alone" >&2
    exit 2
fi

installed_packages() {
    dpkg-query -W -f='${db:Status-Status} ${Package}:${Architecture}\n' |
        awk '$1 == "installed" { print $2 }' | sort
}

# ---- what the package declares --------------------------------------------------------------

# apt runs its downloads as an unprivileged user, who must be able to read the file.
mkdir -m 755 "$work/deb"
deb=$work/deb/$(basename "$deb_file")
cp "$deb_file" "$deb"
chmod 644 "$deb"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# One package name a line, alternatives included, without versions.
dependency_names() { tr ',|' '\n' <<<"$depends" | awk 'NF { print $1 }'; }
no_dev_dependency() {
    local dev
    dev=$(dependency_names | grep -E -- '-dev(:|$)')
    [[ -z $dev ]] || {
        echo "development packages: ${dev//$'\n'/ }"
        return 1
    }
}
check "Depends holds no -dev package" no_dev_dependency
depends_on() { dependency_names | grep -qx -- "$1"; }
for package in libqt6widgets6 libqt6gui6 libqt6core6 libqt6network6 libqt6dbus6 qt6-qpa-plugins; do
    check "Depends names $package" depends_on "$package"
done
contains() { dpkg-deb -c "$deb" | awk '{ print $NF }' | grep -qx -- "$1"; }
for path in ./usr/bin/glintrow "./usr/share/applications/$APP_ID.desktop" \
    "./usr/share/metainfo/$APP_ID.metainfo.xml" ./usr/share/icons/hicolor/48x48/apps/glintrow.png \
    ./usr/share/doc/glintrow/copyright \
    ./usr/share/glintrow/kwin/glintrow-pointer.js \
    ./usr/share/gnome-shell/extensions/glintrow-pointer@glintrow.example/extension.js \
    ./usr/share/gnome-shell/extensions/glintrow-pointer@glintrow.example/metadata.json \
    ./usr/share/gnome-shell/extensions/glintrow-pointer-module@glintrow.example/extension.js \
    ./usr/share/gnome-shell/extensions/glintrow-pointer-module@glintrow.example/metadata.json; do
    check "the package holds ${path#.}" contains "$path"
done

# ---- install, start, remove -----------------------------------------------------------------

installed_packages >"$work/before"
added() { comm -13 "$work/before" <(installed_packages); }
# Whatever happens below, what the install added goes again.
remove_added() {
    local extra
    mapfile -t extra < <(added)
    ((${#extra[@]} == 0)) ||
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "${extra[@]}" >>"$work/apt.log" 2>&1
}
trap 'remove_added; cleanup' EXIT

apt_install() {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/apt.log" 2>&1 || {
        tail -n 5 "$work/apt.log"
        return 1
    }
}
require "apt-get install ./$(basename "$deb")" apt_install
echo "installed: $(added | tr '\n' ' ')"
check "/usr/bin/glintrow is installed" test -x /usr/bin/glintrow
check "the desktop entry is valid where it was installed" \
    desktop-file-validate "/usr/share/applications/$APP_ID.desktop"

start_desktop
glintrow=/usr/bin/glintrow
start_glintrow
check "the installed program shows \"Glintrow Software\"" wait_for 15 window_shown "Glintrow Software"
kill "$app" 2>/dev/null

remove_added
check "removing the package leaves the package set as it was" \
    cmp -s "$work/before" <(installed_packages)
check "/usr/bin/glintrow is gone" test ! -e /usr/bin/glintrow

finish
