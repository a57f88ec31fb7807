#pragma once

#include <QByteArray>
#include <QtGlobal>

class QWidget;

// Choosing the window system before Qt starts, and the window-manager requests Qt lacks.
namespace platform {

// What the program reads from the environment to choose its window system.
struct SessionEnvironment
{
    QByteArray qpaPlatform;    // QT_QPA_PLATFORM, the user's own choice
    QByteArray sessionType;    // XDG_SESSION_TYPE
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray x11Display;     // DISPLAY
};

SessionEnvironment currentSessionEnvironment();

// The Qt platform to force, or an empty text to leave Qt's own choice. A Wayland session runs
// the program through XWayland: only there may an ordinary window read the pointer anywhere
// on the desktop and place itself. A platform the user chose is always kept.
QByteArray platformToForce(const SessionEnvironment& environment);

// Settles this process's window system before the application object exists: on X11 and
// Wayland desktops, platformToForce. Elsewhere (Windows, also under Wine in a Linux session
// whose variables it passes on) Qt's own choice is the only one there is.
void selectWindowSystem();

// The one line said when no window system could be started: which display was tried.
QByteArray noDisplayMessage(const SessionEnvironment& environment);

// The one line said when the window system can't be started here: noDisplayMessage on X11 and
// Wayland desktops; on Windows, where the desktop is always there, the platform plugin that
// failed.
QByteArray startFailureMessage();

// While it stands, a window system that can't be started ends the process with status 1 and
// startFailureMessage on standard error, instead of Qt's abort with its advice to reinstall.
// Make one right before the application object and call started() once that stands; Qt's own
// messages about its platform, held meanwhile, are then passed on.
class WindowSystemStart
{
public:
    WindowSystemStart();
    ~WindowSystemStart();
    WindowSystemStart(const WindowSystemStart&) = delete;
    WindowSystemStart& operator=(const WindowSystemStart&) = delete;

    void started();

private:
    bool watching_ = true;
};

// Brings a top-level window to the front: restored if minimised, raised and activated, even
// though the request comes from another process and not from the user's own input.
void bringForward(QWidget& window);

// Ends the process at once with the given status, running no further event handler.
[[noreturn]] void endProcess(int status);

} // namespace platform
