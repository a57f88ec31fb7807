#pragma once

#include <X11/Xlib.h>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

struct Point
{
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// One Xlib connection with the few queries and synthetic input the benchmark needs. X errors
// (a window vanishing while it is looked at) are counted, never fatal.
class XProbe
{
public:
    // Opens $DISPLAY; throws std::runtime_error when that fails or XTest is missing.
    XProbe();
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    Display* display() const { return display_; }
    Window root() const { return root_; }
    Point screenSize() const;

    // A mapped and viewable window whose title is exactly `title`; 0 when there is none.
    Window findViewable(const std::string& title) const;
    // Every such window, bottom of the stacking first.
    std::vector<Window> findAllViewable(const std::string& title) const;
    Window waitForViewable(const std::string& title, std::chrono::milliseconds timeout) const;
    bool windowManagerRunning() const;

    // The client area's top-left corner in root coordinates, and its size.
    std::optional<Point> origin(Window window) const;
    std::optional<Point> size(Window window) const;
    Point pointer() const;

    // Whether the window bypasses the window manager: its parent is the root, and the
    // coordinates its ConfigureNotify events carry are the screen's.
    bool bypassesWindowManager(Window window) const;

    // Synthetic input through XTest, flushed at once: device motion, as a mouse (relative) or
    // a tablet (absolute) makes it, which XInput 2 reports as raw motion too.
    void movePointer(Point to) const;
    void movePointerBy(Point by) const;
    void click(Point at) const;
    // Puts the pointer elsewhere without any device motion, as xdotool's mousemove does: no raw
    // motion is reported.
    void warpPointer(Point to) const;

private:
    void search(Window from, const std::string& title, std::vector<Window>& found, bool all) const;
    std::string title(Window window) const;

    Display* display_ = nullptr;
    Window root_ = 0;
};

} // namespace bench
