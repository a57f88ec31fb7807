#!/usr/bin/python3
"""A stand-in for KWin on a private session bus: the scripting interface Glintrow uses, and the
calls Glintrow's KWin script would make.

It owns org.kde.KWin and serves /Scripting (loadScript, unloadScript, isScriptLoaded, start) and
the loaded script's object (run). Every call it gets is written to the log, one line each. From
standard input it takes what the script would send, one line each, and prints "ok" once sent:
  moved X Y            Moved(int32 X, int32 Y)
  outputs TEXT         Outputs(TEXT)
  stopped              Stopped()
  raw METHOD SIGNATURE JSON-ARGUMENTS
                       any call, for calls no script sends
  stranger moved X Y   Moved(X, Y) from another connection, as any program on the bus could
  stranger own         another connection takes Glintrow's name; the log says which
  stranger release     and gives it up
With --hang it never answers loadScript, like a KWin that has stopped responding.
  fake_kwin.py LOG [--hang]
"""
import json
import sys

from gi.repository import Gio, GLib

SERVICE = 'example.glintrow.Glintrow'
PATH = '/example/glintrow/Glintrow/Pointer'
INTERFACE = 'example.glintrow.Glintrow.Pointer'

SCRIPTING_XML = '''
<node>
  <interface name="org.kde.kwin.Scripting">
    <method name="loadScript">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="i" direction="out"/>
    </method>
    <method name="unloadScript">
      <arg type="s" direction="in"/><arg type="b" direction="out"/>
    </method>
    <method name="isScriptLoaded">
      <arg type="s" direction="in"/><arg type="b" direction="out"/>
    </method>
    <method name="start"/>
  </interface>
</node>'''

SCRIPT_XML = '''
<node>
  <interface name="org.kde.kwin.Script">
    <method name="run"/>
    <method name="stop"/>
  </interface>
</node>'''


class FakeKWin:
    def __init__(self, log, hang):
        self.log = open(log, 'a', buffering=1)
        self.hang = hang
        self.loaded = {}
        self.held = []  # invocations never answered
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.stranger = Gio.DBusConnection.new_for_address_sync(
            Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None),
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        scripting = Gio.DBusNodeInfo.new_for_xml(SCRIPTING_XML).interfaces[0]
        self.bus.register_object('/Scripting', scripting, self.scripting_call, None, None)
        self.script_info = Gio.DBusNodeInfo.new_for_xml(SCRIPT_XML).interfaces[0]
        Gio.bus_own_name_on_connection(self.bus, 'org.kde.KWin', Gio.BusNameOwnerFlags.NONE,
                                       self.name_acquired, None)

    def name_acquired(self, connection, name):
        print('ready', flush=True)

    def scripting_call(self, connection, sender, path, interface, method, params, invocation):
        args = params.unpack()
        self.log.write('%s %s\n' % (method, ' '.join(str(a) for a in args)))
        if method == 'loadScript':
            if self.hang:
                self.held.append(invocation)
                return
            name = args[1] if len(args) > 1 else args[0]
            if name in self.loaded:
                invocation.return_value(GLib.Variant('(i)', (-1,)))
                return
            number = len(self.loaded) + 7
            self.loaded[name] = self.bus.register_object(
                '/%d' % number, self.script_info, self.script_call, None, None)
            invocation.return_value(GLib.Variant('(i)', (number,)))
        elif method == 'unloadScript':
            registration = self.loaded.pop(args[0], None)
            if registration is not None:
                self.bus.unregister_object(registration)
            invocation.return_value(GLib.Variant('(b)', (registration is not None,)))
        elif method == 'isScriptLoaded':
            invocation.return_value(GLib.Variant('(b)', (args[0] in self.loaded,)))
        else:
            invocation.return_value(None)

    def script_call(self, connection, sender, path, interface, method, params, invocation):
        self.log.write('%s %s\n' % (method, path))
        invocation.return_value(None)

    def send(self, method, signature, values, connection=None):
        parameters = GLib.Variant('(%s)' % signature, tuple(values)) if signature else None
        (connection or self.bus).call(SERVICE, PATH, INTERFACE, method, parameters, None,
                                      Gio.DBusCallFlags.NO_AUTO_START, 2000, None,
                                      self.answered, method)

    def stranger_bus(self, method):
        self.stranger.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus',
                                'org.freedesktop.DBus', method,
                                GLib.Variant('(su)', (SERVICE, 4)) if method == 'RequestName'
                                else GLib.Variant('(s)', (SERVICE,)),
                                None, Gio.DBusCallFlags.NONE, 2000, None)

    def answered(self, connection, result, method):
        try:
            connection.call_finish(result)
            self.log.write('answered %s\n' % method)
        except GLib.Error as error:
            self.log.write('error %s %s\n' % (method, error.message))

    def command(self, channel, condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        fields = line.split(None, 3)
        if fields[:1] == ['moved']:
            self.send('Moved', 'ii', [int(fields[1]), int(fields[2])])
        elif fields[:1] == ['outputs']:
            self.send('Outputs', 's', [line.split(None, 1)[1].strip() if len(fields) > 1 else ''])
        elif fields[:1] == ['stopped']:
            self.send('Stopped', '', [])
        elif fields[:2] == ['stranger', 'moved']:
            moved = line.split()
            self.send('Moved', 'ii', [int(moved[2]), int(moved[3])], self.stranger)
        elif fields[:2] == ['stranger', 'own']:
            self.stranger_bus('RequestName')
            self.log.write('stranger owns %s as %s\n' % (SERVICE, self.stranger.get_unique_name()))
        elif fields[:2] == ['stranger', 'release']:
            self.stranger_bus('ReleaseName')
        elif fields[:1] == ['raw']:
            self.send(fields[1], fields[2] if fields[2] != '-' else '', json.loads(fields[3]))
        print('ok', flush=True)
        return True


if __name__ == '__main__':
    kwin = FakeKWin(sys.argv[1], '--hang' in sys.argv[2:])
    loop = GLib.MainLoop()
    channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(channel, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP,
                      kwin.command)
    loop.run()
