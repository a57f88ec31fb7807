#pragma once

#include <QRect>

namespace platform {

class Screen;

// Window geometry is kept in twips (1/1440 inch) as single-precision numbers, the way the
// settings and the placement rules are written; pixels appear only at the window system.

// Narrows a double result to single precision; a value outside float's range is an overflow.
float toSingle(double value);

// Whole pixels for a twips value, rounded to the nearest; throws Failure on overflow.
int twipsToPixels(double twips, float twipsPerPixel);

// A rectangle given in twips, in pixels for the screen's factors.
QRect twipsToPixels(float left, float top, float width, float height, const Screen& screen);

} // namespace platform
