#pragma once

#include <QByteArray>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <optional>

class QWidget;

// The few calls Qt lacks, and the choices that differ by window system. One backend per window
// system is compiled in (Native_x11.cpp, Native_win.cpp, Native_generic.cpp), chosen by the
// build; on any other system these do what Qt alone can.
namespace platform::native {

// Settles this process's window system before the application object exists: on X11 and
// Wayland desktops, platformToForce. Elsewhere (Windows, also under Wine in a Linux session
// whose variables it passes on) Qt's own choice is the only one there is.
void selectWindowSystem();

// The one line said when the window system can't be started here: noDisplayMessage on X11 and
// Wayland desktops; on Windows, where the desktop is always there, the platform plugin that
// failed.
QByteArray startFailureMessage();

// Before the first show of an overlay: no taskbar or pager entry, never activated by showing,
// and standing exactly where the program puts it, also partly or wholly off the screen.
void prepareOverlay(QWidget& window);

// Whether an overlay's translucent pixels are what makes it translucent: where the window
// system shows windows through a compositor that ignores a window's opacity property (XWayland
// under GNOME Shell). Such an overlay is made translucent before it first shows.
bool blendsOverlayPixels();

// Puts a shown window into the topmost band without moving, resizing or activating it. An
// overlay stays above windows raised or activated later.
void makeTopmost(QWidget& window);

// Before the first show of a splash window: it stands exactly where the program puts it, also
// when it is larger than the screen.
void prepareSplash(QWidget& window);

// The frame the window system puts around a top-level window, title bar included, in the
// program's pixels, where Qt's frame geometry is not the whole of it: on Windows Qt leaves the
// border out and knows no frame at all before the window first shows. Nothing where Qt's frame
// geometry is the window system's (on X11 once a window manager has framed the window).
std::optional<QMargins> frameMargins(QWidget& window);

// The window system's own request to activate a shown window, made for another process's start
// rather than for the user's input to this one.
void requestActivation(QWidget& window);

// The window system's own pixels, where its calls count in them (X11, Windows). Elsewhere these
// answer nothing, and Qt's scaled coordinates, converted, serve instead (platform/ScreenPixels).

// The pointer's position.
std::optional<QPoint> pointerPixels();

// A created window's outer geometry, asked of the window system.
std::optional<QRect> windowPixels(const QWidget& window);

// Places a created window exactly there, without activating or restacking it, and sizes it too
// when `sized`; false when the window system can't. Qt learns of it from the window system, as
// of a move by anyone else.
bool placeWindowPixels(QWidget& window, const QRect& pixels, bool sized);

// Every screen's rectangle; empty when the window system doesn't say.
QList<QRect> screenPixels();

} // namespace platform::native
