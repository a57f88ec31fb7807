#include "platform/WindowSystem.h"

#include <QWidget>

namespace platform {

void selectWindowSystem() {}

QByteArray startFailureMessage()
{
    return QByteArrayLiteral("Glintrow: the window system could not be started.");
}

} // namespace platform

namespace platform::detail {

// Qt's raise and activation are all this window system offers.
void requestActivation(QWidget&) {}

} // namespace platform::detail
