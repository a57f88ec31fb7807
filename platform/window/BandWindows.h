#pragma once

#include "platform/Colour.h"

#include <QRect>
#include <QString>
#include <memory>

class QWidget;

namespace platform {

// The dimmed area of the reading band: windows (or surfaces) of the window system's own that
// cover the desktop outside the clear strip, so that following the line is a move, a resize or
// a change of shape of a few of them and never a repaint by the program. They are in no taskbar,
// take no click, key or focus, and stand right under the line and above every other window. The
// window system paints them from their background alone: the program keeps no picture of them.
class BandWindows
{
public:
    virtual ~BandWindows() = default;

    // The dim colour and how much of it covers what lies beneath, 10 to 95 percent. Where the
    // window system can't blend (X11 without a compositing manager) the windows let what lies
    // beneath show through a pattern of rows instead, fewer of them dimmed for a lower percent.
    virtual void setLook(Colour colour, int percent) = 0;
    // Dims these rectangles, the desktop's size each, the one ending right above the strip and
    // the other starting right under it, and shows the windows right under `line`.
    virtual void place(QWidget& line, const QRect& upper, const QRect& lower) = 0;
    virtual void hide() = 0;
    // Whether the window system blends the windows with what lies beneath (and the line with
    // the page); false while it can only draw the pattern of rows.
    virtual bool blends() const { return true; }
};

// The window system's band, or none where it can't be shown: then `problem`, if given, says why
// in one line (empty where the program has no band on this window system).
std::unique_ptr<BandWindows> makeBandWindows(QString* problem = nullptr);

} // namespace platform
