#!/usr/bin/python3
"""Saves what a headless GNOME Shell or KWin shows, as a PNG, for pixel checks on its screen.

The Shell takes screenshots only for the names of its own screenshot tools, so on the rig's
private bus the script takes one of them first. KWin, started without its permission checks,
writes the pixels of an area into a pipe.
  screenshot.py OUT.png
  screenshot.py --kwin WIDTH HEIGHT OUT.png
"""
import os
import subprocess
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


def kwin_screenshot(bus, width, height, out):
    reader, writer = os.pipe()
    fds = Gio.UnixFDList.new()
    fds.append(writer)
    os.close(writer)
    reply, _ = bus.call_with_unix_fd_list_sync(
        'org.kde.KWin', '/org/kde/KWin/ScreenShot2', 'org.kde.KWin.ScreenShot2', 'CaptureArea',
        GLib.Variant('(iiuua{sv}h)', (0, 0, width, height, {}, 0)), GLib.VariantType('(a{sv})'),
        Gio.DBusCallFlags.NONE, TIMEOUT_MS, fds, None)
    # The list holds a copy of the pipe's end: closed, so that the pipe ends where KWin's does.
    for fd in fds.steal_fds():
        os.close(fd)
    results = reply.unpack()[0]
    with os.fdopen(reader, 'rb') as pipe:
        data = pipe.read()
    width, height, stride = results['width'], results['height'], results['stride']
    # QImage's formats: 4 to 6 are 32-bit words 0xAARRGGBB, 16 to 18 are bytes R, G, B, A.
    order = (2, 1, 0) if results['format'] in (4, 5, 6) else (0, 1, 2)
    rgb = bytearray()
    for row in range(height):
        line = data[row * stride:row * stride + width * 4]
        pixels = bytearray(width * 3)
        for k, channel in enumerate(order):
            pixels[k::3] = line[channel::4]
        rgb += pixels
    header = b'P6 %d %d 255\n' % (width, height)
    subprocess.run(['convert', 'ppm:-', out], input=header + bytes(rgb), check=True)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    if sys.argv[1] == '--kwin':
        kwin_screenshot(bus, int(sys.argv[2]), int(sys.argv[3]), os.path.abspath(sys.argv[4]))
    else:
        screenshot(bus, os.path.abspath(sys.argv[1]))


main()
