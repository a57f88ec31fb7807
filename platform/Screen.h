#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform {

// The primary screen as the program measures it. Factors are read at every use: the user may
// change the screen's scale while the program runs.
class Screen
{
public:
    virtual ~Screen() = default;

    virtual float twipsPerPixelX() const = 0;
    virtual float twipsPerPixelY() const = 0;
    // Full size in pixels, task bar included.
    virtual QSize sizePixels() const = 0;
    // How many of the screen's own pixels one of the desktop's scaled pixels is (1.25 at
    // 125 %), on the screen the pointer is on. Sizes given in pixels, as the sliders give the
    // line's, are scaled pixels; the pointer and the line are placed in the screen's own.
    virtual qreal scale() const = 0;
    // The same on the screen that shows a point of the screens' own pixels: for a pointer
    // position already read, without reading the pointer once more.
    virtual qreal scaleAtPixel(QPoint pixel) const
    {
        Q_UNUSED(pixel);
        return scale();
    }
    // The monitor that shows a point of the screens' own pixels, or the nearest one, as a
    // rectangle in those pixels. By default the primary screen as sizePixels gives it.
    virtual QRect monitorAt(QPoint pixel) const
    {
        Q_UNUSED(pixel);
        return QRect(QPoint(0, 0), sizePixels());
    }

    float widthTwips() const { return static_cast<float>(sizePixels().width()) * twipsPerPixelX(); }
    float heightTwips() const
    {
        return static_cast<float>(sizePixels().height()) * twipsPerPixelY();
    }
};

} // namespace platform
