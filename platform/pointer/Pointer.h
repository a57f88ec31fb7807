#pragma once

#include <QPoint>
#include <functional>
#include <utility>

namespace platform {

// The mouse pointer's position on the desktop, in screen pixels: the screen's own, not the
// desktop's scaled ones (platform/ScreenPixels.h).
//
// Behind it stands one of three sources: the window system's own (X11, Windows); on a Wayland
// desktop, a helper inside the compositor that reports the position over D-Bus (a KWin script, a
// GNOME Shell extension); and XWayland's, which stands still while the pointer is over a native
// Wayland window, as the last resort. `position` gives the latest position of whichever source
// is live at that moment.
class Pointer
{
public:
    virtual ~Pointer() = default;
    // False when the position can't be read; `position` is then left as it was.
    virtual bool position(QPoint& position) const = 0;

    // The line is on (true) or off (false). A source that needs the desktop's helper starts it
    // with the line and stops it again; the others ignore this. Never blocks for long.
    virtual void setFollowing(bool following) { (void)following; }

    // Runs with each position that a source reports by itself (the desktop's helper), in screen
    // pixels, at the moment it arrives, before any `position` query. Sources that are only
    // asked never call it.
    void setMovedHandler(std::function<void(QPoint)> handler) { moved_ = std::move(handler); }

protected:
    void reportMoved(QPoint position) const
    {
        if (moved_)
            moved_(position);
    }

private:
    std::function<void(QPoint)> moved_;
};

} // namespace platform
