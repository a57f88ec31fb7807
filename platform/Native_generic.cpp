#include "platform/Native.h"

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

} // namespace platform::native
