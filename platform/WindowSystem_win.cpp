#include "platform/WindowSystem.h"

#include <QWidget>
#include <windows.h>

namespace platform {

// One window system, always there. Wine passes a Linux session's variables on, and forcing X11
// for a Wayland session there would ask for a plugin Qt for Windows doesn't have.
void selectWindowSystem() {}

QByteArray startFailureMessage()
{
    // Qt has shown its own box by now; this line is for a console or a log.
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM").trimmed();
    const QByteArray plugin = chosen.isEmpty() ? QByteArrayLiteral("windows") : chosen;
    return "Glintrow: the window system could not be started: Qt's platform plugin \"" + plugin +
           "\" is missing beside the program or broken.";
}

} // namespace platform

namespace platform::detail {

void requestActivation(QWidget& window)
{
    if (!window.isVisible())
        return;
    const auto handle = reinterpret_cast<HWND>(window.winId());
    // Windows gives the foreground only to the process that had the last input, and here that
    // is the copy the user just started, not this one. Sharing the input state of the thread
    // that owns the foreground window lets this one request through.
    const DWORD ownThread = GetCurrentThreadId();
    const HWND foreground = GetForegroundWindow();
    const DWORD foregroundThread = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const bool attached = foregroundThread != 0 && foregroundThread != ownThread &&
                          AttachThreadInput(ownThread, foregroundThread, TRUE);
    BringWindowToTop(handle);
    SetForegroundWindow(handle);
    if (attached)
        AttachThreadInput(ownThread, foregroundThread, FALSE);
}

} // namespace platform::detail
