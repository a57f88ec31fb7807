#include "platform/window/BandWindows.h"
#include "platform/window/Stacking_win.h"

#include <QGuiApplication>
#include <QWidget>
#include <array>
#include <windows.h>

namespace platform {

namespace {

const wchar_t kClassName[] = L"GlintrowBand";
const wchar_t kTitle[] = L"Glintrow Band";

// Painted from the window's brush alone (the dim colour), which setLook keeps in the window's
// user data; Windows blends the window with what lies beneath by its layered alpha.
LRESULT CALLBACK bandProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client,
                 reinterpret_cast<HBRUSH>(GetWindowLongPtrW(window, GWLP_USERDATA)));
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_DPICHANGED:
        // The program places and sizes the windows in the screen's own pixels itself.
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool registerClass(HINSTANCE instance)
{
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, kClassName, &existing))
        return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = bandProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass) != 0;
}

class WinBandWindows final : public BandWindows
{
public:
    ~WinBandWindows() override
    {
        hide();
        for (const HWND window : windows_) {
            if (window)
                DestroyWindow(window);
        }
        if (brush_)
            DeleteObject(brush_);
    }

    void setLook(Colour colour, int percent) override
    {
        if (brush_ && colour == colour_ && percent == percent_)
            return;
        colour_ = colour;
        percent_ = percent;
        const QColor rgb = toQColor(colour_);
        const HBRUSH old = brush_;
        brush_ = CreateSolidBrush(RGB(rgb.red(), rgb.green(), rgb.blue()));
        for (const HWND window : windows_) {
            if (!window)
                continue;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(brush_));
            applyAlpha(window);
            InvalidateRect(window, nullptr, TRUE);
        }
        if (old)
            DeleteObject(old);
    }

    void place(QWidget& line, const QRect& upper, const QRect& lower) override
    {
        const std::array<QRect, 2> places{upper, lower};
        if (!windows_[0] && !create(places))
            return;
        const bool sized = upper.size() != size_;
        size_ = upper.size();
        std::array<std::size_t, 2> moved{};
        std::size_t count = 0;
        for (std::size_t i = 0; i < windows_.size(); ++i) {
            if (!shown_ || sized || places[i].topLeft() != at_[i])
                moved[count++] = i;
            at_[i] = places[i].topLeft();
        }
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER |
                           (sized ? 0u : SWP_NOSIZE) | (shown_ ? 0u : SWP_SHOWWINDOW);
        // Both in one go, so that the screen never shows one moved and the other not; one by
        // one where Windows can't batch them (a failed step drops the whole batch).
        HDWP batch = count ? BeginDeferWindowPos(int(count)) : nullptr;
        for (std::size_t k = 0; k < count && batch; ++k) {
            const std::size_t i = moved[k];
            batch = DeferWindowPos(batch, windows_[i], nullptr, places[i].x(), places[i].y(),
                                   places[i].width(), places[i].height(), flags);
        }
        if (!batch || !EndDeferWindowPos(batch)) {
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t i = moved[k];
                SetWindowPos(windows_[i], nullptr, places[i].x(), places[i].y(), places[i].width(),
                             places[i].height(), flags);
            }
        }
        // Right under the line, unless they stand there already: then a move is all.
        const auto lineId = reinterpret_cast<HWND>(line.winId());
        const bool restack = !shown_ || lineId != line_ ||
                             GetWindow(lineId, GW_HWNDNEXT) != windows_[0] ||
                             GetWindow(windows_[0], GW_HWNDNEXT) != windows_[1];
        shown_ = true;
        if (lineId != line_) {
            if (line_)
                win::keepUnder(line_, {});
            line_ = lineId;
            win::keepUnder(line_, {windows_.begin(), windows_.end()});
        }
        if (restack)
            win::bringToTop(line_);
    }

    void hide() override
    {
        if (!shown_)
            return;
        shown_ = false;
        for (const HWND window : windows_)
            ShowWindow(window, SW_HIDE);
        win::keepUnder(line_, {});
        line_ = nullptr;
    }

private:
    // Hidden, where they will first stand: a window as large as a screen and standing on it
    // would count as a full-screen one with some window managers (Wine's among them).
    bool create(const std::array<QRect, 2>& places)
    {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        if (!registerClass(instance))
            return false;
        // Layered, blended by their alpha; transparent to the mouse, so a click goes to the
        // window beneath; never activated, no taskbar button, above all but other topmost
        // windows, and those the keeper puts back under the line.
        constexpr DWORD kExStyle =
            WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        for (std::size_t i = 0; i < windows_.size(); ++i) {
            const QRect& place = places[i];
            windows_[i] =
                CreateWindowExW(kExStyle, kClassName, kTitle, WS_POPUP, place.x(), place.y(),
                                place.width(), place.height(), nullptr, nullptr, instance, nullptr);
            if (!windows_[i]) {
                for (HWND& made : windows_) {
                    if (made)
                        DestroyWindow(made);
                    made = nullptr;
                }
                return false;
            }
            at_[i] = place.topLeft();
            SetWindowLongPtrW(windows_[i], GWLP_USERDATA, reinterpret_cast<LONG_PTR>(brush_));
            applyAlpha(windows_[i]);
        }
        size_ = places[0].size();
        return true;
    }

    void applyAlpha(HWND window) const
    {
        SetLayeredWindowAttributes(window, 0, BYTE(percent_ * 255 / 100), LWA_ALPHA);
    }

    Colour colour_ = 0;
    int percent_ = 60;
    HBRUSH brush_ = nullptr;
    std::array<HWND, 2> windows_{};
    std::array<QPoint, 2> at_{};
    QSize size_;
    bool shown_ = false;
    HWND line_ = nullptr;
};

} // namespace

std::unique_ptr<BandWindows> makeBandWindows(QString*)
{
    // Tests on Qt's offscreen platform have no windows of Windows' to stand under.
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return nullptr;
    auto windows = std::make_unique<WinBandWindows>();
    // The brush exists before the first window does.
    windows->setLook(0, 60);
    return windows;
}

} // namespace platform
