#pragma once

#include <QPoint>

namespace platform {

// The mouse pointer's position on the desktop, in screen pixels: the screen's own, not the
// desktop's scaled ones (platform/ScreenPixels.h).
//
// Behind it stands one of three sources: the window system's own (X11, Windows); on a Wayland
// desktop, the pointer helper inside the compositor that reports the position over D-Bus (a KWin
// script, a GNOME Shell extension: HelpedPointer); and XWayland's, which stands still while the
// pointer is over a native Wayland window, as the last resort. `position` gives the latest position
// of whichever source is live at that moment.
class Pointer
{
public:
    virtual ~Pointer() = default;
    // False when the position can't be read; `position` is then left as it was.
    virtual bool position(QPoint& position) const = 0;

    // The line is on (true) or off (false). A source that needs the pointer helper starts it
    // with the line and stops it again; the others ignore this. Never blocks for long.
    virtual void setFollowing(bool following) { (void)following; }
};

} // namespace platform
