#include "platform/NativeWindow.h"
#include "platform/X11Support.h"

#include <QWidget>
#include <array>

namespace platform::native {

void prepareOverlay(QWidget& window)
{
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    xcb_connection_t* connection = x11::connection();
    if (!connection)
        return;
    // Qt writes ABOVE itself for the stays-on-top flag and keeps states it finds on the
    // unmapped window, so the taskbar and pager states only need to be there before mapping.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const std::array<xcb_atom_t, 2> states{x11::atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                           x11::atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id,
                        x11::atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    xcb_flush(connection);
}

void makeTopmost(QWidget& window)
{
    xcb_connection_t* connection = x11::connection();
    if (connection && window.isVisible()) {
        const uint32_t above = x11::atom(connection, "_NET_WM_STATE_ABOVE");
        // Add the state, asked for by an ordinary application (source indication 1).
        x11::askWindowManager(connection, window, "_NET_WM_STATE", {1, above, 0, 1, 0});
    }
    window.raise();
}

} // namespace platform::native
