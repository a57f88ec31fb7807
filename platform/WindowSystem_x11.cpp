#include "platform/WindowSystem.h"
#include "platform/X11Support.h"

#include <QWidget>

namespace platform {

void selectWindowSystem()
{
    const QByteArray platform = platformToForce(currentSessionEnvironment());
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

QByteArray startFailureMessage()
{
    return noDisplayMessage(currentSessionEnvironment());
}

} // namespace platform

namespace platform::detail {

void requestActivation(QWidget& window)
{
    xcb_connection_t* connection = x11::connection();
    if (!connection || !window.isVisible())
        return;
    // Qt asks as an application, which focus-stealing prevention may refuse: the request comes
    // from another copy's start, not from input to this one. The user started that copy to
    // see this window, so ask the way a taskbar does (source indication 2).
    x11::askWindowManager(connection, window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0, 0, 0});
}

} // namespace platform::detail
