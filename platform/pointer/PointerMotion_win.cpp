#include "platform/pointer/PointerMotion.h"

#include <windows.h>

namespace platform {

namespace {

// A low-level mouse hook: Windows calls it on this thread, from its message loop, with every
// move of the pointer and the point it moves to, before the pointer gets there. That point is
// taken as it is: GetCursorPos, asked from the hook, still gives the one before. The hook only
// notes the point; the listener runs after the hook has returned, so the pointer never waits
// for the program. The point is in physical pixels, as the pointer and the line are placed.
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
            active_->report(QPoint(event->pt.x, event->pt.y));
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
