#pragma once

#include <array>
#include <cstdint>
#include <vector>
#include <xcb/xcb.h>

class QWidget;

// What the X11 backends share: the connection Qt uses, atoms, and requests to the window
// manager. Defined in Native_x11.cpp, the X11 backend of the native calls.
namespace platform::x11 {

// Qt's connection, or null when the program doesn't run on X11.
xcb_connection_t* connection();

xcb_atom_t atom(xcb_connection_t* connection, const char* name);

// An EWMH client message about `window` to the window manager; a mapped window's state changes
// only this way.
void askWindowManager(xcb_connection_t* connection, const QWidget& window, const char* type,
                      const std::array<uint32_t, 5>& data);

// Windows kept right under an overlay, topmost first (none: forget them): the stacking keeper
// puts them back there each time it raises the overlay.
void keepUnder(xcb_window_t overlay, std::vector<xcb_window_t> windows);
// The X server is XWayland: a Wayland compositor shows every window, blending the ones with an
// alpha channel, whatever the window's opacity property says.
bool isXWayland(xcb_connection_t* connection);

// Stacks the windows kept under the overlay right under it.
void stackUnder(xcb_connection_t* connection, xcb_window_t overlay);

} // namespace platform::x11
