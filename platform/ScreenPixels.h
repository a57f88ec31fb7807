#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

// The screens' own pixels beside the desktop's scaled ones. Qt counts in scaled pixels: at
// 125 % one of them is 1.25 of the screen's own, and each screen is scaled about its top-left
// corner, which stays where it is. The pointer and the line are placed in the screen's own
// pixels: rounded to the scaled grid, they would land a pixel or two apart.
namespace platform::pixels {

// The pointer's position in the screen's own pixels; false when it can't be read.
bool pointer(QPoint& position);

// Each screen's rectangle in its own pixels.
QList<QRect> screens();

// How many of its own pixels one scaled pixel is, on the screen that shows the scaled point.
qreal scaleAt(QPoint scaled);
// The same on the screen that shows a point of the screens' own pixels, else the primary one.
qreal scaleOfPixel(QPoint pixel);

// A rectangle of the screen's own pixels in Qt's scaled coordinates, as Qt converts a window's
// geometry: scaled about the corner of the screen that holds the rectangle's top-left, else of
// `fallback`. And the other way.
QRect toScaled(const QRect& pixels, const QScreen* fallback);
QRect fromScaled(const QRect& scaled, const QScreen* screen);

// The length nearest to `length` scaled pixels that is a whole number of the screen's own at
// `scale`, the longer one of two as near; `length` itself when none is near.
int wholeLength(int length, qreal scale);

// Keeps a control's size, as it is now, a whole number of its screen's own pixels, also after
// the control's window moves to a screen of another scale. A style draws a control of a
// fractional size with its last row cut off.
void keepWhole(QWidget& control);

} // namespace platform::pixels
