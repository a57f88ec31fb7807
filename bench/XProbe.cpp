#include "XProbe.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdexcept>
#include <thread>

namespace bench {

namespace {

int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

XProbe::XProbe()
{
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        throw std::runtime_error("cannot open the X display");
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        throw std::runtime_error("the X server lacks XTest");
    }
    XSetErrorHandler(ignoreError);
    root_ = DefaultRootWindow(display_);
    // Relative moves land where they are aimed: no acceleration.
    XChangePointerControl(display_, True, True, 1, 1, 1);
}

XProbe::~XProbe()
{
    XCloseDisplay(display_);
}

Point XProbe::screenSize() const
{
    const int screen = DefaultScreen(display_);
    return {DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

std::string XProbe::title(Window window) const
{
    const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string result;
    if (XGetWindowProperty(display_, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (type == utf8 && format == 8)
            result.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!result.empty())
            return result;
    }
    char* name = nullptr;
    if (XFetchName(display_, window, &name) && name) {
        result = name;
        XFree(name);
    }
    return result;
}

void XProbe::search(Window from, const std::string& wanted, std::vector<Window>& found,
                    bool all) const
{
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, from, &rootReturn, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count && (all || found.empty()); ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        // Window managers frame top-level windows, so the titled one may lie a level deeper.
        if (title(children[i]) == wanted)
            found.push_back(children[i]);
        else
            search(children[i], wanted, found, all);
    }
    if (children)
        XFree(children);
}

Window XProbe::findViewable(const std::string& wanted) const
{
    std::vector<Window> found;
    search(root_, wanted, found, false);
    return found.empty() ? 0 : found.front();
}

std::vector<Window> XProbe::findAllViewable(const std::string& wanted) const
{
    std::vector<Window> found;
    search(root_, wanted, found, true);
    return found;
}

Window XProbe::waitForViewable(const std::string& wanted, std::chrono::milliseconds timeout) const
{
    const auto end = Clock::now() + timeout;
    for (;;) {
        if (const Window window = findViewable(wanted))
            return window;
        if (Clock::now() >= end)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool XProbe::windowManagerRunning() const
{
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool present = XGetWindowProperty(display_, root_, check, 0, 1, False, XA_WINDOW, &type,
                                            &format, &count, &after, &data) == Success &&
                         data && count == 1;
    if (data)
        XFree(data);
    return present;
}

std::optional<Point> XProbe::origin(Window window) const
{
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child))
        return std::nullopt;
    return Point{x, y};
}

std::optional<Point> XProbe::size(Window window) const
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes))
        return std::nullopt;
    return Point{attributes.width, attributes.height};
}

Point XProbe::pointer() const
{
    Window rootReturn = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(display_, root_, &rootReturn, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
}

bool XProbe::bypassesWindowManager(Window window) const
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) && attributes.override_redirect;
}

void XProbe::movePointerBy(Point by) const
{
    XTestFakeRelativeMotionEvent(display_, by.x, by.y, CurrentTime);
    XFlush(display_);
}

void XProbe::warpPointer(Point to) const
{
    XWarpPointer(display_, None, root_, 0, 0, 0, 0, to.x, to.y);
    XFlush(display_);
}

void XProbe::movePointer(Point to) const
{
    XTestFakeMotionEvent(display_, -1, to.x, to.y, CurrentTime);
    XFlush(display_);
}

void XProbe::click(Point at) const
{
    movePointer(at);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

} // namespace bench
