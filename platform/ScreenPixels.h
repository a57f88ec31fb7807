#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QScreen;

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

// A rectangle of the screen's own pixels in Qt's scaled coordinates, as Qt converts a window's
// geometry: scaled about the corner of the screen that holds the rectangle's top-left, else of
// `fallback`. And the other way.
QRect toScaled(const QRect& pixels, const QScreen* fallback);
QRect fromScaled(const QRect& scaled, const QScreen* screen);

} // namespace platform::pixels
