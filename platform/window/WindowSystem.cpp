#include "platform/window/WindowSystem.h"

#include "platform/window/Native.h"

#include <QList>
#include <QMutex>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {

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

QByteArray noDisplayMessage(const SessionEnvironment& environment)
{
    const auto x11 = [&] {
        return environment.x11Display.isEmpty() ? QByteArrayLiteral("X display: DISPLAY is not set")
                                                : "X display \"" + environment.x11Display + '"';
    };
    const auto wayland = [&] {
        // Without a name Wayland clients try this one.
        const QByteArray name = environment.waylandDisplay.isEmpty()
                                    ? QByteArrayLiteral("wayland-0")
                                    : environment.waylandDisplay;
        return "Wayland display \"" + name + '"';
    };
    QList<QByteArray> tried;
    // The user's choice may list several, each possibly with options after a colon.
    for (const QByteArray& entry : environment.qpaPlatform.split(';')) {
        const QByteArray name = entry.split(':').first().trimmed();
        if (name.isEmpty())
            continue;
        const QByteArray display = name == "xcb"                ? x11()
                                   : name.startsWith("wayland") ? wayland()
                                                                : "window system \"" + name + '"';
        if (!tried.contains(display))
            tried << display;
    }
    if (tried.isEmpty()) {
        // Qt's own choice: X11, or Wayland in a Wayland session.
        if (environment.sessionType.trimmed().toLower() == "wayland" ||
            !environment.waylandDisplay.isEmpty())
            tried << wayland();
        tried << x11();
    }
    return "Glintrow: no display could be opened (" + tried.join(", ") + ").";
}

namespace {

// What the handler below needs while the window system starts.
struct StartWatch
{
    QMutex mutex;
    QtMessageHandler previous = nullptr;
    QByteArray noDisplay;
    struct Held
    {
        QtMsgType type;
        QByteArray category;
        QString text;
    };
    std::vector<Held> held;
};

StartWatch& startWatch()
{
    static StartWatch watch;
    return watch;
}

void whileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    StartWatch& watch = startWatch();
    if (type == QtFatalMsg) {
        // Qt ends here when no platform plugin could start, which is what happens without a
        // display; its text would advise reinstalling, and its abort would dump core.
        std::fprintf(stderr, "%s\n", watch.noDisplay.constData());
        std::fflush(nullptr);
        std::_Exit(1);
    }
    const QByteArray category(context.category ? context.category : "");
    if (category.startsWith("qt.qpa")) {
        const QMutexLocker lock(&watch.mutex);
        watch.held.push_back({type, category, text});
        return;
    }
    watch.previous(type, context, text);
}

} // namespace

WindowSystemStart::WindowSystemStart()
{
    StartWatch& watch = startWatch();
    watch.noDisplay = native::startFailureMessage();
    watch.previous = qInstallMessageHandler(whileStarting);
}

WindowSystemStart::~WindowSystemStart()
{
    started();
}

void WindowSystemStart::started()
{
    if (!watching_)
        return;
    watching_ = false;
    StartWatch& watch = startWatch();
    qInstallMessageHandler(watch.previous);
    std::vector<StartWatch::Held> held;
    {
        const QMutexLocker lock(&watch.mutex);
        held.swap(watch.held);
    }
    // The window system came up after all, perhaps on a later choice of the user's list: what
    // Qt said on the way is worth seeing.
    for (const StartWatch::Held& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        watch.previous(message.type, context, message.text);
    }
}

void bringForward(QWidget& window)
{
    if (window.isMinimized())
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.raise();
    window.activateWindow();
    native::requestActivation(window);
}

void showMinimized(QWidget& window)
{
    window.showMinimized();
    QWindow* handle = window.windowHandle();
    if (!handle)
        return;
    auto* once = new QObject(handle);
    QObject::connect(handle, &QWindow::windowStateChanged, once,
                     [&window, once](Qt::WindowState state) {
                         if (state == Qt::WindowMinimized)
                             return;
                         delete once;
                         // Once the widget has heard of the new state too.
                         QTimer::singleShot(0, &window, [&window] { window.showMinimized(); });
                     });
    // A window manager that keeps the state changes nothing; the watch ends after a while.
    QTimer::singleShot(5000, once, [once] { delete once; });
}

} // namespace platform
