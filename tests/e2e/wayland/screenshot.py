#!/usr/bin/python3
"""Saves what a headless GNOME Shell shows, as a PNG, for pixel checks on its screen.

The Shell takes screenshots only for the names of its own screenshot tools, so on the rig's
private bus the script takes one of them first.
  screenshot.py OUT.png
"""
import os
import sys

from gi.repository import Gio, GLib

TIMEOUT_MS = 10000


def screenshot(bus, out):
    reply = bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                          'RequestName', GLib.Variant('(su)', ('org.gnome.Screenshot', 4)),
                          GLib.VariantType('(u)'), Gio.DBusCallFlags.NONE, TIMEOUT_MS, None)
    if reply.unpack()[0] != 1:
        sys.exit('could not take the name org.gnome.Screenshot')
    reply = bus.call_sync('org.gnome.Shell.Screenshot', '/org/gnome/Shell/Screenshot',
                          'org.gnome.Shell.Screenshot', 'Screenshot',
                          GLib.Variant('(bbs)', (False, False, out)), GLib.VariantType('(bs)'),
                          Gio.DBusCallFlags.NONE, TIMEOUT_MS, None)
    if not reply.unpack()[0]:
        sys.exit('GNOME Shell took no screenshot')


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    screenshot(bus, os.path.abspath(sys.argv[1]))


main()
