#include <QWidget>
#include <windows.h>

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
