#include "platform/NativeWindow.h"

#include <QWidget>
#include <windows.h>

namespace platform::native {

void prepareOverlay(QWidget& window)
{
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    const auto handle = reinterpret_cast<HWND>(window.winId());
    // A tool window gets no taskbar button; no-activate keeps the focus where the user reads.
    // Windows keeps no window on the screen, so the bar may run past its edges as it is.
    LONG_PTR style = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    style = (style | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE) & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW);
    SetWindowLongPtrW(handle, GWL_EXSTYLE, style);
}

void makeTopmost(QWidget& window)
{
    SetWindowPos(reinterpret_cast<HWND>(window.winId()), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

void prepareSplash(QWidget&)
{
    // Windows places a window where it is asked to, off the screen too.
}

} // namespace platform::native
