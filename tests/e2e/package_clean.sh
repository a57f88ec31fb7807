#!/usr/bin/env bash
# The Debian package on a clean Debian 12: a minimal debootstrap tree without any build tool
# or development package, where `apt-get install ./glintrow_*.deb` must bring in all the
# program needs, and the installed program must start (run in that tree, shown on this
# machine's private Xvfb display). Needs root and the Debian mirror, and takes minutes, so it
# is run by hand rather than in CI:
#   package_clean.sh DIR_WITH_THE_DEB [MIRROR]
# Prints one line per check and a summary; exits non-zero when any check fails.

# Checks call most functions indirectly.
# shellcheck disable=SC2317
set -uo pipefail

folder=${1:?usage: $0 DIR_WITH_THE_DEB [MIRROR]}
mirror=${2:-http://deb.debian.org/debian}

# The program runs inside the clean tree, through a wrapper made below.
glintrow=pending
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

one_deb "$folder"
if (($(id -u) != 0)) || ! command -v debootstrap >/dev/null; then
    echo "needs root and debootstrap (apt-get install debootstrap)" >&2
    exit 2
fi
# Debootstrap and apt take minutes; the shared watchdog allows two.
kill "${started[0]}" 2>/dev/null

root=$work/clean
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
# The tree's /proc must be gone before cleanup removes the tree.
leave() {
    [[ -n ${app:-} ]] && kill "$app" 2>/dev/null && sleep 0.5
    if mountpoint -q "$root/proc" 2>/dev/null; then
        umount "$root/proc" 2>/dev/null || umount -l "$root/proc"
    fi
    cleanup
}
trap leave EXIT

bootstrap() { debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || tail -n 5 "$work/debootstrap.log"; }
require "a minimal Debian 12 tree" bootstrap
# Qt finds the program's folder through /proc.
mount -t proc proc "$root/proc"
no_dev_packages() {
    local dev
    # shellcheck disable=SC2016 # dpkg-query's own field syntax
    dev=$(in_root dpkg-query -W -f='${Package}\n' | grep -- '-dev$')
    [[ -z $dev ]] || {
        echo "installed: ${dev//$'\n'/ }"
        return 1
    }
}
check "the clean tree has no development package" no_dev_packages
no_qt() { ! in_root dpkg-query -W 'libqt6*' >/dev/null 2>&1; }
check "the clean tree has no Qt" no_qt

cp "$deb_file" "$root/tmp/"
apt_install() {
    {
        in_root apt-get update -q && in_root apt-get install -y -q "/tmp/$(basename "$deb_file")"
    } >"$work/apt.log" 2>&1 || {
        tail -n 5 "$work/apt.log"
        return 1
    }
}
require "apt-get install ./$(basename "$deb_file") in the clean tree" apt_install
check "still no development package after the install" no_dev_packages

start_desktop
# X clients in the tree reach this display through its abstract socket; fonts and the rest
# come from the tree itself.
cat >"$work/glintrow-in-root" <<WRAPPER
#!/bin/sh
exec chroot "$root" env -i DISPLAY=$DISPLAY HOME=/root LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb \
    XDG_RUNTIME_DIR=/tmp /usr/bin/glintrow
WRAPPER
chmod +x "$work/glintrow-in-root"
glintrow=$work/glintrow-in-root
start_glintrow
check "the program installed in the clean tree shows \"Glintrow Software\"" \
    wait_for 30 window_shown "Glintrow Software"

finish
