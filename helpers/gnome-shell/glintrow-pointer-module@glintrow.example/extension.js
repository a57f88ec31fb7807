// Glintrow's pointer helper for GNOME Shell 45 and later, which load extensions as modules.
// It does what the helper for Shell 43 and 44 does (glintrow-pointer@glintrow.example).
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

const SERVICE = 'example.glintrow.Glintrow';
const PATH = '/example/glintrow/Glintrow/Pointer';
const INTERFACE = 'example.glintrow.Glintrow.Pointer';

export default class PointerHelper extends Extension {
    enable() {
        this._owner = null;
        this._last = null;
        this._tracker = global.backend.get_cursor_tracker();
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
