#include "platform/window/Native.h"
#include "platform/window/Stacking_win.h"

#include <QGuiApplication>
#include <QWidget>
#include <map>
#include <windows.h>

namespace platform::win {

namespace {

std::map<HWND, std::vector<HWND>>& keptUnder()
{
    static std::map<HWND, std::vector<HWND>> kept;
    return kept;
}

} // namespace

void keepUnder(HWND overlay, std::vector<HWND> windows)
{
    if (windows.empty())
        keptUnder().erase(overlay);
    else
        keptUnder()[overlay] = std::move(windows);
}

void bringToTop(HWND overlay)
{
    // Each to the top, the lowest first and the overlay last, rather than each right under the
    // one above it: the order is the same, and Wine restacks its X windows only for a window put
    // at the top. One batch, so that the screen shows only the end.
    std::vector<HWND> order;
    if (const auto kept = keptUnder().find(overlay); kept != keptUnder().end())
        order.assign(kept->second.rbegin(), kept->second.rend());
    order.push_back(overlay);
    constexpr UINT kFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    HDWP batch = BeginDeferWindowPos(int(order.size()));
    for (std::size_t i = 0; i < order.size() && batch; ++i)
        batch = DeferWindowPos(batch, order[i], HWND_TOPMOST, 0, 0, 0, 0, kFlags);
    // A failed step drops the whole batch; then one by one.
    if (!batch || !EndDeferWindowPos(batch)) {
        for (const HWND window : order)
            SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kFlags);
    }
}

} // namespace platform::win

namespace platform::native {

namespace {

const QString kKeeperName = QStringLiteral("glintrow-topmost-keeper");

// Windows puts a window it activates, the taskbar or another program's topmost window, above
// every topmost window that was there before. Each change of the foreground window puts the
// overlays back at the top, with what is kept right under them. One hook for all of them, on
// this thread, for as long as any overlay exists.
class TopmostKeeper final : public QObject
{
public:
    explicit TopmostKeeper(QWidget& window) : QObject(&window), window_(window)
    {
        setObjectName(kKeeperName);
        keepers().push_back(this);
        // Out of context: Windows calls back on this thread from its message loop, and no code
        // goes into other processes.
        if (!hook())
            hook() = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                     &foregroundChanged, 0, 0, WINEVENT_OUTOFCONTEXT);
    }

    ~TopmostKeeper() override
    {
        // Also while the window is being destroyed: only the list and the hook are touched.
        std::erase(keepers(), this);
        if (keepers().empty() && hook()) {
            UnhookWinEvent(hook());
            hook() = nullptr;
        }
    }

private:
    static std::vector<TopmostKeeper*>& keepers()
    {
        static std::vector<TopmostKeeper*> all;
        return all;
    }

    static HWINEVENTHOOK& hook()
    {
        static HWINEVENTHOOK one = nullptr;
        return one;
    }

    static void CALLBACK foregroundChanged(HWINEVENTHOOK, DWORD event, HWND, LONG, LONG, DWORD,
                                           DWORD)
    {
        if (event != EVENT_SYSTEM_FOREGROUND)
            return;
        const std::vector<TopmostKeeper*> all = keepers();
        for (TopmostKeeper* keeper : all)
            keeper->bringToTop();
    }

    void bringToTop()
    {
        if (!window_.isVisible() || !window_.testAttribute(Qt::WA_WState_Created))
            return;
        win::bringToTop(reinterpret_cast<HWND>(window_.winId()));
    }

    QWidget& window_;
};

} // namespace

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
    win::bringToTop(reinterpret_cast<HWND>(window.winId()));
    // Tests on Qt's offscreen platform have no windows of Windows' to keep on top.
    if (window.isVisible() && QGuiApplication::platformName() == QLatin1String("windows") &&
        !window.findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly))
        new TopmostKeeper(window);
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
