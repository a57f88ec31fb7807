#include "platform/window/Native.h"

#include <QWidget>

namespace platform::native {

void selectWindowSystem() {}

QByteArray startFailureMessage()
{
    return QByteArrayLiteral("Glintrow: the window system could not be started.");
}

void prepareOverlay(QWidget& window)
{
    window.setAttribute(Qt::WA_ShowWithoutActivating);
}

bool blendsOverlayPixels()
{
    return false;
}

void makeTopmost(QWidget& window)
{
    window.raise();
}

std::optional<QMargins> frameMargins(QWidget&)
{
    return std::nullopt;
}

void prepareSplash(QWidget&) {}

// Qt's raise and activation are all this window system offers.
void requestActivation(QWidget&) {}

std::optional<QPoint> pointerPixels()
{
    return std::nullopt;
}

std::optional<QRect> windowPixels(const QWidget&)
{
    return std::nullopt;
}

bool placeWindowPixels(QWidget&, const QRect&, bool)
{
    return false;
}

QList<QRect> screenPixels()
{
    return {};
}

} // namespace platform::native
