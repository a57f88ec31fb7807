// Glintrow's pointer helper for GNOME Shell 43 and 44.
//
// Glintrow runs through XWayland, which loses track of the pointer while it is over a native
// Wayland window. The Shell knows it everywhere: while Glintrow's line is on (Glintrow then owns
// its name on the session bus), this sends each new position to it, with the monitors' layout so
// that Glintrow can map the Shell's coordinates onto its own. Nothing is sent otherwise.
'use strict';

const {Gio, GLib, Meta} = imports.gi;
const Main = imports.ui.main;

const SERVICE = 'example.glintrow.Glintrow';
const PATH = '/example/glintrow/Glintrow/Pointer';
const INTERFACE = 'example.glintrow.Glintrow.Pointer';

class PointerHelper {
    enable() {
        this._owner = null;
        this._last = null;
        this._tracker = global.backend.get_cursor_tracker
            ? global.backend.get_cursor_tracker()
            : Meta.CursorTracker.get_for_display(global.display);
        this._moved = this._tracker.connect('position-invalidated', () => this._sendPosition());
        this._monitors = Main.layoutManager.connect('monitors-changed', () => this._sendOutputs());
        this._watch = Gio.bus_watch_name(Gio.BusType.SESSION, SERVICE,
            Gio.BusNameWatcherFlags.NONE,
            (connection, name, owner) => {
                this._owner = owner;
                this._last = null;
                this._sendOutputs();
                this._sendPosition();
            },
            () => {
                this._owner = null;
            });
    }

    disable() {
        if (this._owner)
            this._call('Stopped', null);
        Gio.bus_unwatch_name(this._watch);
        this._tracker.disconnect(this._moved);
        Main.layoutManager.disconnect(this._monitors);
        this._owner = null;
        this._tracker = null;
    }

    // Sent without waiting for an answer: the Shell never waits on Glintrow.
    _call(method, parameters) {
        Gio.DBus.session.call(this._owner, PATH, INTERFACE, method, parameters, null,
            Gio.DBusCallFlags.NO_AUTO_START, 1000, null, null);
    }

    _sendPosition() {
        if (!this._owner)
            return;
        const [x, y] = global.get_pointer();
        if (this._last && this._last[0] === x && this._last[1] === y)
            return;
        this._last = [x, y];
        this._call('Moved', new GLib.Variant('(ii)', [x, y]));
    }

    _sendOutputs() {
        if (!this._owner)
            return;
        const layout = Main.layoutManager.monitors
            .map(m => [m.x, m.y, m.width, m.height].join(','))
            .join(';');
        this._call('Outputs', new GLib.Variant('(s)', [layout]));
    }
}

function init() {
    return new PointerHelper();
}
