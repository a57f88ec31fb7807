// What Windows itself says of a program's window, for the end-to-end checks under Wine, where
// X tools see only the window manager's frame.
//   window_frame.exe TITLE WIDTH HEIGHT
// For the shown top-level window of that title whose client area is WIDTH x HEIGHT, prints
//   X Y W H SIZING MAXIMISE MINIMISE PLAIN_W PLAIN_H SCREEN_W SCREEN_H
// its outer rectangle (frame and title bar included), whether its styles have a sizing border,
// a maximise box and a minimise box (1 or 0), the outer size Windows gives a plain window of
// the same styles around the same client area, and the screen's size. Status 1: no such window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <windows.h>

namespace {

struct Wanted
{
    const char* title;
    LONG width;
    LONG height;
    HWND found;
};

BOOL CALLBACK match(HWND window, LPARAM data)
{
    auto& wanted = *reinterpret_cast<Wanted*>(data);
    char title[256];
    RECT client;
    if (IsWindowVisible(window) && GetWindowTextA(window, title, sizeof title) > 0 &&
        std::strcmp(title, wanted.title) == 0 && GetClientRect(window, &client) &&
        client.right == wanted.width && client.bottom == wanted.height) {
        wanted.found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: window_frame.exe TITLE WIDTH HEIGHT\n", stderr);
        return 2;
    }
    Wanted wanted{argv[1], std::atol(argv[2]), std::atol(argv[3]), nullptr};
    EnumWindows(match, reinterpret_cast<LPARAM>(&wanted));
    if (!wanted.found)
        return 1;

    RECT outer;
    GetWindowRect(wanted.found, &outer);
    const auto style = static_cast<DWORD>(GetWindowLongW(wanted.found, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(wanted.found, GWL_EXSTYLE));
    RECT plain{0, 0, wanted.width, wanted.height};
    AdjustWindowRectEx(&plain, style, FALSE, exStyle);
    std::printf("%ld %ld %ld %ld %d %d %d %ld %ld %d %d\n", outer.left, outer.top,
                outer.right - outer.left, outer.bottom - outer.top, (style & WS_THICKFRAME) != 0,
                (style & WS_MAXIMIZEBOX) != 0, (style & WS_MINIMIZEBOX) != 0,
                plain.right - plain.left, plain.bottom - plain.top, GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN));
    return 0;
}
