#!/usr/bin/python3
"""Moves GNOME Shell's pointer through mutter's remote-desktop interface.

The session lives as long as this process stays connected, so it reads one command a line from
standard input: "X Y" moves the pointer to (X, Y), "click" clicks the left button where it is. Mutter offers only relative moves without a
screen stream, so each move first runs into the bottom-right corner (no hot corner there) and
then comes back by the difference. Prints "ok" after each command, "ready" once the session
runs.
  gnome_pointer.py SCREEN_WIDTH SCREEN_HEIGHT
"""
import sys

from gi.repository import Gio, GLib

TIMEOUT_MS = 5000
LEFT_BUTTON = 0x110  # BTN_LEFT


def call(bus, path, interface, method, args=None, reply=None):
    return bus.call_sync('org.gnome.Mutter.RemoteDesktop', path, interface, method, args,
                         GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE,
                         TIMEOUT_MS, None)


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    session = call(bus, '/org/gnome/Mutter/RemoteDesktop', 'org.gnome.Mutter.RemoteDesktop',
                   'CreateSession', None, '(o)').unpack()[0]
    interface = 'org.gnome.Mutter.RemoteDesktop.Session'
    call(bus, session, interface, 'Start')
    print('ready', flush=True)
    for line in sys.stdin:
        fields = line.split()
        if fields == ['click']:
            for pressed in (True, False):
                call(bus, session, interface, 'NotifyPointerButton',
                     GLib.Variant('(ib)', (LEFT_BUTTON, pressed)))
            print('ok', flush=True)
            continue
        if len(fields) != 2:
            continue
        x, y = int(fields[0]), int(fields[1])
        call(bus, session, interface, 'NotifyPointerMotionRelative',
             GLib.Variant('(dd)', (4 * width, 4 * height)))
        call(bus, session, interface, 'NotifyPointerMotionRelative',
             GLib.Variant('(dd)', (x - (width - 1), y - (height - 1))))
        print('ok', flush=True)
    call(bus, session, interface, 'Stop')


if __name__ == '__main__':
    main()
