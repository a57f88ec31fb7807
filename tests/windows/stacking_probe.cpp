// Windows' own account of the line and the reading band, and a page to lay under them, for
// program_e2e.sh under Wine.
//   stacking_probe.exe windows
//     One line per shown top-level window titled "Form1", "Glintrow Band" or "Glintrow Page",
//     in Windows' stacking order, topmost first:
//       TITLE|X Y W H|STYLES|ALPHA
//     STYLES: those of layered, transparent, noactivate, toolwindow, topmost and appwindow that
//     the window has; ALPHA its layered alpha, 0 to 255, or - where it has none.
//   stacking_probe.exe page X Y W H
//     A white topmost window "Glintrow Page" with that outer rectangle, made and put at the top
//     without being activated, as another program's always-on-top window; prints "click" for
//     each left click it gets, until it is closed.
//   stacking_probe.exe raise
//     Puts the page at the top of the topmost windows again, without activating it.
//   stacking_probe.exe foreground
//     Reports the page as the new foreground window, as Windows does to every window event hook
//     when the foreground window changes; Wine 8 leaves that report out.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <windows.h>

namespace {

bool wanted(const char* title)
{
    return std::strcmp(title, "Form1") == 0 || std::strcmp(title, "Glintrow Band") == 0 ||
           std::strcmp(title, "Glintrow Page") == 0;
}

int listWindows()
{
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        char title[64];
        if (!IsWindowVisible(window) || GetWindowTextA(window, title, sizeof title) <= 0 ||
            !wanted(title))
            continue;
        RECT rect;
        GetWindowRect(window, &rect);
        const auto exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
        std::printf("%s|%ld %ld %ld %ld|", title, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top);
        const struct
        {
            DWORD flag;
            const char* name;
        } styles[] = {{WS_EX_LAYERED, "layered"},       {WS_EX_TRANSPARENT, "transparent"},
                      {WS_EX_NOACTIVATE, "noactivate"}, {WS_EX_TOOLWINDOW, "toolwindow"},
                      {WS_EX_TOPMOST, "topmost"},       {WS_EX_APPWINDOW, "appwindow"}};
        const char* separator = "";
        for (const auto& style : styles) {
            if (exStyle & style.flag) {
                std::printf("%s%s", separator, style.name);
                separator = " ";
            }
        }
        BYTE alpha = 0;
        DWORD flags = 0;
        if ((exStyle & WS_EX_LAYERED) &&
            GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) && (flags & LWA_ALPHA))
            std::printf("|%u\n", alpha);
        else
            std::printf("|-\n");
    }
    return 0;
}

LRESULT CALLBACK pageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEACTIVATE:
        // Clicked, it stays as inactive as it was made: the foreground is the test's to change.
        return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
        std::printf("click\n");
        std::fflush(stdout);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

int showPage(int x, int y, int width, int height)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW page{};
    page.lpfnWndProc = pageProcedure;
    page.hInstance = instance;
    page.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    page.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    page.lpszClassName = L"GlintrowPage";
    if (!RegisterClassW(&page))
        return 1;
    const HWND window =
        CreateWindowExW(WS_EX_TOPMOST, page.lpszClassName, L"Glintrow Page", WS_POPUP, x, y, width,
                        height, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

HWND findPage()
{
    return FindWindowW(L"GlintrowPage", L"Glintrow Page");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "windows") == 0)
        return listWindows();
    if (argc == 6 && std::strcmp(argv[1], "page") == 0)
        return showPage(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                        std::atoi(argv[5]));
    if (argc == 2 && std::strcmp(argv[1], "raise") == 0)
        return SetWindowPos(findPage(), HWND_TOPMOST, 0, 0, 0, 0,
                            SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE)
                   ? 0
                   : 1;
    if (argc == 2 && std::strcmp(argv[1], "foreground") == 0) {
        const HWND page = findPage();
        if (!page)
            return 1;
        NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, page, OBJID_WINDOW, CHILDID_SELF);
        return 0;
    }
    std::fputs("usage: stacking_probe.exe windows | page X Y W H | raise | foreground\n", stderr);
    return 2;
}
