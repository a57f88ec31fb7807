#include "platform/WindowSystem.h"

#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace detail {
// The window system's own activation request; defined once per window system.
void requestActivation(QWidget& window);
} // namespace detail

SessionEnvironment currentSessionEnvironment()
{
    return SessionEnvironment{qgetenv("QT_QPA_PLATFORM"), qgetenv("XDG_SESSION_TYPE"),
                              qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY")};
}

QByteArray platformToForce(const SessionEnvironment& environment)
{
    if (!environment.qpaPlatform.trimmed().isEmpty())
        return {};
    const bool wayland = environment.sessionType.trimmed().toLower() == "wayland" ||
                         !environment.waylandDisplay.isEmpty();
    // Without an X display there is no XWayland to run on; Qt's own choice at least starts.
    if (!wayland || environment.x11Display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

void selectWindowSystem()
{
    const QByteArray platform = platformToForce(currentSessionEnvironment());
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

void bringForward(QWidget& window)
{
    if (window.isMinimized())
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.raise();
    window.activateWindow();
    detail::requestActivation(window);
}

void endProcess(int status)
{
    // Settings are on disk the moment they change; only stdio may still hold output.
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace platform
