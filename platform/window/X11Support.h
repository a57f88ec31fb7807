#pragma once

#include <array>
#include <cstdint>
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

} // namespace platform::x11
