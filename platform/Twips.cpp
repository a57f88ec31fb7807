#include "platform/Twips.h"

#include "platform/Failure.h"
#include "platform/Screen.h"

#include <cmath>
#include <limits>

namespace platform {

float toSingle(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        throw Failure(QString::fromLatin1(kOverflow));
    return static_cast<float>(value);
}

int twipsToPixels(double twips, float twipsPerPixel)
{
    if (!std::isfinite(twipsPerPixel) || twipsPerPixel <= 0)
        throw Failure(QString::fromLatin1(kOverflow));
    const double pixels = twips / static_cast<double>(twipsPerPixel);
    // Beyond this range no window system can place a window; treat it like any other overflow.
    constexpr double kLimit = 1 << 24;
    if (!std::isfinite(pixels) || std::fabs(pixels) > kLimit)
        throw Failure(QString::fromLatin1(kOverflow));
    return static_cast<int>(std::lround(pixels));
}

QRect twipsToPixels(float left, float top, float width, float height, const Screen& screen)
{
    const float fx = screen.twipsPerPixelX();
    const float fy = screen.twipsPerPixelY();
    return QRect(twipsToPixels(left, fx), twipsToPixels(top, fy), twipsToPixels(width, fx),
                 twipsToPixels(height, fy));
}

} // namespace platform
