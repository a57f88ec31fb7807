#pragma once

#include <QByteArray>
#include <QtGlobal>

class QWidget;

// Choosing the window system before Qt starts, and bringing a window forward for another copy.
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

// The one line said when no window system could be started: which display was tried.
QByteArray noDisplayMessage(const SessionEnvironment& environment);

// While it stands, a window system that can't be started ends the process with status 1 and
// native::startFailureMessage on standard error, instead of Qt's abort with its advice to
// reinstall. Make one right before the application object and call started() once that stands; Qt's
// own messages about its platform, held meanwhile, are then passed on.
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

// Shows a top-level window for the first time, minimised: in the taskbar, not on the screen.
// Some window managers (openbox) map a window that asks to start minimised as a normal one; it
// is minimised again as soon as it comes up.
void showMinimized(QWidget& window);

} // namespace platform
