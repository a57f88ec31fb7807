#include "platform/ScreenPixels.h"

#include "platform/window/Native.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace platform::pixels {

namespace {

QRect pixelsOf(const QScreen& screen)
{
    const QRect scaled = screen.geometry();
    return QRect(scaled.topLeft(), scaled.size() * screen.devicePixelRatio());
}

QPoint scaledPoint(QPoint point, qreal factor, QPoint origin)
{
    return (point - origin) * factor + origin;
}

// The screen that shows a point of the screens' own pixels, else `fallback`.
const QScreen* screenOfPixel(QPoint pixel, const QScreen* fallback)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (pixelsOf(*screen).contains(pixel))
            return screen;
    }
    return fallback ? fallback : QGuiApplication::primaryScreen();
}

// Restores a control's whole size whenever its window changes screens.
class WholeKeeper final : public QObject
{
public:
    WholeKeeper(QWidget& control) : QObject(&control), control_(control), laidOut_(control.size())
    {
        control.installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &control_ && event->type() == QEvent::ScreenChangeInternal)
            apply();
        return false;
    }

private:
    void apply()
    {
        const qreal scale = control_.devicePixelRatioF();
        control_.resize(wholeLength(laidOut_.width(), scale),
                        wholeLength(laidOut_.height(), scale));
    }

    QWidget& control_;
    const QSize laidOut_;
};

} // namespace

bool pointer(QPoint& position)
{
    if (const std::optional<QPoint> own = native::pointerPixels()) {
        position = *own;
        return true;
    }
    const QPoint scaled = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(scaled);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    position = scaledPoint(scaled, screen->devicePixelRatio(), screen->geometry().topLeft());
    return true;
}

QList<QRect> screens()
{
    QList<QRect> own = native::screenPixels();
    if (own.isEmpty()) {
        for (const QScreen* screen : QGuiApplication::screens())
            own << pixelsOf(*screen);
    }
    return own;
}

qreal scaleAt(QPoint scaled)
{
    const QScreen* screen = QGuiApplication::screenAt(scaled);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

qreal scaleOfPixel(QPoint pixel)
{
    const QScreen* screen = screenOfPixel(pixel, nullptr);
    return screen ? screen->devicePixelRatio() : 1.0;
}

QRect toScaled(const QRect& pixels, const QScreen* fallback)
{
    const QScreen* screen = screenOfPixel(pixels.topLeft(), fallback);
    if (!screen)
        return pixels;
    const qreal factor = 1.0 / screen->devicePixelRatio();
    return QRect(scaledPoint(pixels.topLeft(), factor, screen->geometry().topLeft()),
                 pixels.size() * factor);
}

QRect fromScaled(const QRect& scaled, const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return scaled;
    const qreal factor = screen->devicePixelRatio();
    return QRect(scaledPoint(scaled.topLeft(), factor, screen->geometry().topLeft()),
                 scaled.size() * factor);
}

int wholeLength(int length, qreal scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        return length;
    const auto whole = [scale](int candidate) {
        const qreal pixels = candidate * scale;
        return std::abs(pixels - std::round(pixels)) < 1e-6;
    };
    // Far enough for every scale in eighths.
    constexpr int kReach = 4;
    for (int step = 0; step <= kReach; ++step) {
        if (whole(length + step))
            return length + step;
        if (step > 0 && length - step > 0 && whole(length - step))
            return length - step;
    }
    return length;
}

void keepWhole(QWidget& control)
{
    new WholeKeeper(control);
}

} // namespace platform::pixels
