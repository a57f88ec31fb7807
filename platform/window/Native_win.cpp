#include "platform/window/Native.h"

#include <QGuiApplication>
#include <QWidget>
#include <windows.h>

namespace platform::native {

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

bool blendsOverlayPixels()
{
    return false;
}

void makeTopmost(QWidget& window)
{
    SetWindowPos(reinterpret_cast<HWND>(window.winId()), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

std::optional<QMargins> frameMargins(QWidget& window)
{
    // Qt's frame leaves out the sizing border (invisible on Windows 10 and later), also where
    // the window has none, and is empty until the first show. Windows has the whole frame as
    // soon as the window exists with its styles. Tests on Qt's offscreen platform have no
    // windows of Windows'.
    if (window.windowFlags().testFlag(Qt::FramelessWindowHint) ||
        QGuiApplication::platformName() != QLatin1String("windows"))
        return std::nullopt;
    const auto handle = reinterpret_cast<HWND>(window.winId());
    RECT outer{};
    RECT client{};
    POINT origin{0, 0};
    if (!GetWindowRect(handle, &outer) || !GetClientRect(handle, &client) ||
        !ClientToScreen(handle, &origin))
        return std::nullopt;
    const qreal ratio = window.devicePixelRatioF();
    const auto pixels = [ratio](LONG native) { return qRound(static_cast<qreal>(native) / ratio); };
    return QMargins(pixels(origin.x - outer.left), pixels(origin.y - outer.top),
                    pixels(outer.right - (origin.x + client.right)),
                    pixels(outer.bottom - (origin.y + client.bottom)));
}

void prepareSplash(QWidget&)
{
    // Windows places a window where it is asked to, off the screen too.
}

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

// Qt makes the process aware of each monitor's scale, so these calls count in physical pixels.

std::optional<QPoint> pointerPixels()
{
    POINT point;
    if (!GetCursorPos(&point))
        return std::nullopt;
    return QPoint(point.x, point.y);
}

std::optional<QRect> windowPixels(const QWidget& window)
{
    RECT rect;
    if (!window.testAttribute(Qt::WA_WState_Created) ||
        !GetWindowRect(reinterpret_cast<HWND>(window.winId()), &rect))
        return std::nullopt;
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

bool placeWindowPixels(QWidget& window, const QRect& pixels, bool sized)
{
    if (!window.testAttribute(Qt::WA_WState_Created))
        return false;
    const UINT flags = SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE | (sized ? 0 : SWP_NOSIZE);
    return SetWindowPos(reinterpret_cast<HWND>(window.winId()), nullptr, pixels.x(), pixels.y(),
                        pixels.width(), pixels.height(), flags) != 0;
}

// Only the Wayland desktops' helpers need them, and Windows has none.
QList<QRect> screenPixels()
{
    return {};
}

} // namespace platform::native
