#include "platform/PointerMotion.h"

#include <QGuiApplication>
#include <QScreen>
#include <windows.h>

namespace platform {

namespace {

// A hook's point is in the system's physical pixels; Qt, and so the rest of the program, counts
// in its own device-independent ones, each screen scaled about its top-left corner.
QPoint fromNativePixels(POINT point)
{
    const QPoint native(point.x, point.y);
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        if (QRect(logical.topLeft(), logical.size() * ratio).contains(native))
            return logical.topLeft() + (native - logical.topLeft()) / ratio;
    }
    return native;
}

// A low-level mouse hook: Windows calls it on this thread, from its message loop, with every
// move of the pointer and the point it moves to, before the pointer gets there. That point is
// taken as it is: GetCursorPos, asked from the hook, still gives the one before. The hook only
// notes the point; the listener runs after the hook has returned, so the pointer never waits
// for the program.
class WindowsPointerMotion final : public PointerMotion
{
public:
    ~WindowsPointerMotion() override { stop(); }

protected:
    bool watch() override
    {
        active_ = this;
        hook_ = SetWindowsHookExW(WH_MOUSE_LL, &WindowsPointerMotion::moved,
                                  GetModuleHandleW(nullptr), 0);
        if (!hook_)
            active_ = nullptr;
        return hook_ != nullptr;
    }

    void unwatch() override
    {
        UnhookWindowsHookEx(hook_);
        hook_ = nullptr;
        active_ = nullptr;
    }

private:
    static LRESULT CALLBACK moved(int code, WPARAM message, LPARAM data)
    {
        if (code == HC_ACTION && message == WM_MOUSEMOVE && active_) {
            const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
            active_->report(fromNativePixels(event->pt));
        }
        return CallNextHookEx(nullptr, code, message, data);
    }

    // The hook carries no context of its own; only one source is made per process.
    static inline WindowsPointerMotion* active_ = nullptr;
    HHOOK hook_ = nullptr;
};

} // namespace

std::unique_ptr<PointerMotion> makeDesktopPointerMotion()
{
    return std::make_unique<WindowsPointerMotion>();
}

} // namespace platform
