#include "platform/window/BandWindows.h"
#include "platform/window/X11Support.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xfixes.h>

namespace platform {

namespace {

const char kName[] = "Glintrow Band";
// WM_CLASS: instance and class, each ending in a null, as Qt names the program's other windows.
const char kClass[] = "glintrow\0glintrow";

// Without a compositing manager: of every kPatternRows rows of the screen, as many as the
// percent asks are dimmed, spread evenly. Rows, not a two-way dither: a row is one rectangle of
// the window's shape, so the shape stays a few hundred rectangles on any screen, and the
// pattern keeps to the screen's rows as the windows move (see place), so that moving redraws
// only the rows the strip's edges cross.
constexpr int kPatternRows = 10;

int dimmedRows(int percent)
{
    return std::clamp((percent * kPatternRows + 50) / 100, 1, kPatternRows - 1);
}

bool dimmedRow(int row, int dimmed)
{
    return (row + 1) * dimmed / kPatternRows > row * dimmed / kPatternRows;
}

// How far the pattern is shifted in a window whose top is at screen row `top`, so that each of
// the window's rows shows the pattern's row of the screen: 0 to -(kPatternRows - 1).
int patternOffset(int top)
{
    return -(((top % kPatternRows) + kPatternRows) % kPatternRows);
}

// A colour's pixel value in the screen's visual; black where the visual is no true-colour one.
uint32_t pixelOf(const xcb_screen_t& screen, Colour colour)
{
    const QColor rgb = toQColor(colour);
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            const xcb_visualtype_t& visual = *visuals.data;
            if (visual.visual_id != screen.root_visual)
                continue;
            const auto channel = [](int value, uint32_t mask) -> uint32_t {
                if (!mask)
                    return 0;
                const int shift = __builtin_ctz(mask);
                const uint32_t top = mask >> shift;
                return ((uint32_t(value) * top + 127) / 255) << shift;
            };
            return channel(rgb.red(), visual.red_mask) | channel(rgb.green(), visual.green_mask) |
                   channel(rgb.blue(), visual.blue_mask);
        }
    }
    return screen.black_pixel;
}

class X11BandWindows final : public BandWindows, public QAbstractNativeEventFilter
{
public:
    explicit X11BandWindows(xcb_connection_t* connection)
        : connection_(connection),
          screen_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data),
          opacity_(x11::atom(connection, "_NET_WM_WINDOW_OPACITY")),
          compositor_(x11::atom(connection, "_NET_WM_CM_S0"))
    {
        // Qt's default screen is the first: the manager of its compositing is named after it.
        const xcb_query_extension_reply_t* xfixes =
            xcb_get_extension_data(connection_, &xcb_xfixes_id);
        if (xfixes && xfixes->present) {
            // Asked once per connection before any other request of the extension; Qt has asked
            // already, asking again does no harm.
            std::free(xcb_xfixes_query_version_reply(
                connection_, xcb_xfixes_query_version(connection_, 5, 0), nullptr));
            // The same selection Qt makes for this window and selection: never taken back,
            // which would take back Qt's too.
            xcb_xfixes_select_selection_input(
                connection_, screen_->root, compositor_,
                XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                    XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                    XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            selectionNotify_ = uint8_t(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
        compositing_ = compositorRuns();
    }

    ~X11BandWindows() override
    {
        if (selectionNotify_)
            QCoreApplication::instance()->removeNativeEventFilter(this);
        destroyWindows();
        xcb_flush(connection_);
    }

    void setLook(Colour colour, int percent) override
    {
        if (colour == colour_ && percent == percent_)
            return;
        const bool patternChanged = dimmedRows(percent) != dimmedRows(percent_);
        colour_ = colour;
        percent_ = percent;
        if (!created())
            return;
        const uint32_t pixel = pixelOf(*screen_, colour_);
        for (const xcb_window_t window : windows_) {
            xcb_change_window_attributes(connection_, window, XCB_CW_BACK_PIXEL, &pixel);
            // The server paints a window's background again only where it is exposed.
            xcb_clear_area(connection_, 0, window, 0, 0, 0, 0);
            setOpacity(window);
        }
        if (patternChanged)
            shapeAll();
        xcb_flush(connection_);
    }

    void place(QWidget& line, const QRect& upper, const QRect& lower) override
    {
        if (upper.size() != size_ || lower.size() != size_) {
            destroyWindows();
            size_ = upper.size();
        }
        const bool fresh = !created();
        if (fresh)
            createWindows(upper, lower);
        places_ = {upper, lower};
        move(fresh);
        const auto lineId = static_cast<xcb_window_t>(line.winId());
        if (!shown_ || lineId != line_) {
            if (line_ && lineId != line_)
                x11::keepUnder(line_, {});
            line_ = lineId;
            x11::keepUnder(line_, {windows_.begin(), windows_.end()});
            x11::stackUnder(connection_, line_);
            for (const xcb_window_t window : windows_)
                xcb_map_window(connection_, window);
            shown_ = true;
        }
        xcb_flush(connection_);
    }

    void hide() override
    {
        if (!shown_)
            return;
        shown_ = false;
        for (const xcb_window_t window : windows_)
            xcb_unmap_window(connection_, window);
        x11::keepUnder(line_, {});
        line_ = 0;
        xcb_flush(connection_);
    }

    bool blends() const override { return compositing_; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != selectionNotify_)
            return false;
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        if (notify->selection != compositor_)
            return false;
        // A compositing manager came or went: blend, or let the pattern through, from now on.
        const bool compositing = notify->owner != XCB_NONE;
        if (compositing != compositing_) {
            compositing_ = compositing;
            if (created()) {
                move(false);
                shapeAll();
                xcb_flush(connection_);
            }
        }
        return false; // Qt follows the compositing manager too
    }

private:
    bool created() const { return windows_[0] != 0; }

    // Where window i stands for its place. Without a compositing manager the upper window's top
    // keeps to the pattern's rows and its height puts its bottom edge in place: one request
    // moves it without shifting the pattern on the screen.
    QRect windowRect(std::size_t i) const
    {
        const QRect& place = places_[i];
        if (compositing_ || i != 0)
            return place;
        const int top = place.top() + patternOffset(place.top());
        return QRect(place.left(), top, place.width(), place.bottom() + 1 - top);
    }

    // The windows to their places; all of them when `all`.
    void move(bool all)
    {
        for (std::size_t i = 0; i < windows_.size(); ++i) {
            const QRect target = windowRect(i);
            if (!all && target == geometry_[i])
                continue;
            geometry_[i] = target;
            at_[i] = target.topLeft();
            const std::array<uint32_t, 3> values{coordinate(target.x()), coordinate(target.y()),
                                                 uint32_t(std::clamp(target.height(), 1, 32767))};
            xcb_configure_window(connection_, windows_[i],
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 values.data());
            if (!compositing_) {
                const int offset = patternOffset(at_[i].y());
                if (offset != offset_[i])
                    xcb_shape_offset(connection_, XCB_SHAPE_SK_BOUNDING, windows_[i], 0,
                                     int16_t(offset - offset_[i]));
                offset_[i] = offset;
            }
        }
    }

    static uint32_t coordinate(int value)
    {
        return static_cast<uint32_t>(std::clamp(value, -32768, 32767));
    }

    bool compositorRuns()
    {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, compositor_), nullptr);
        const bool runs = reply && reply->owner != XCB_NONE;
        std::free(reply);
        return runs;
    }

    void createWindows(const QRect& upper, const QRect& lower)
    {
        const std::array<QRect, 2> places{upper, lower};
        const uint32_t width = uint32_t(std::clamp(size_.width(), 1, 32767));
        const uint32_t height = uint32_t(std::clamp(size_.height(), 1, 32767));
        // Painted by the server from the background alone; no events asked for, so Qt hears
        // nothing of them. Bypassing the window manager: never managed, focused or listed.
        const std::array<uint32_t, 2> values{pixelOf(*screen_, colour_), 1};
        const xcb_atom_t utf8 = x11::atom(connection_, "UTF8_STRING");
        const std::array<xcb_atom_t, 2> states{x11::atom(connection_, "_NET_WM_STATE_SKIP_TASKBAR"),
                                               x11::atom(connection_, "_NET_WM_STATE_SKIP_PAGER")};
        const xcb_atom_t state = x11::atom(connection_, "_NET_WM_STATE");
        for (std::size_t i = 0; i < windows_.size(); ++i) {
            const xcb_window_t window = xcb_generate_id(connection_);
            windows_[i] = window;
            at_[i] = places[i].topLeft();
            xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root,
                              int16_t(coordinate(at_[i].x())), int16_t(coordinate(at_[i].y())),
                              uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                              values.data());
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                                XCB_ATOM_STRING, 8, uint32_t(std::strlen(kName)), kName);
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window,
                                x11::atom(connection_, "_NET_WM_NAME"), utf8, 8,
                                uint32_t(std::strlen(kName)), kName);
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                                XCB_ATOM_STRING, 8, uint32_t(sizeof kClass), kClass);
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM,
                                32, uint32_t(states.size()), states.data());
            // Clicks go through to the window beneath, as if the band weren't there.
            xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                 XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0, nullptr);
            setOpacity(window);
        }
        shapeAll();
    }

    void destroyWindows()
    {
        if (!created())
            return;
        hide();
        for (xcb_window_t& window : windows_) {
            xcb_destroy_window(connection_, window);
            window = 0;
        }
    }

    // A compositing manager blends the window by its opacity (and ignores the property where it
    // doesn't run).
    void setOpacity(xcb_window_t window)
    {
        const auto value = static_cast<uint32_t>(uint64_t(percent_) * 0xFFFFFFFFu / 100);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, opacity_, XCB_ATOM_CARDINAL,
                            32, 1, &value);
    }

    // The whole window where a compositing manager blends it; else the pattern's rows.
    void shapeAll()
    {
        if (compositing_) {
            for (const xcb_window_t window : windows_)
                xcb_shape_mask(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0,
                               XCB_NONE);
            return;
        }
        // Rows for every offset the window's pattern may be shifted by.
        const int dimmed = dimmedRows(percent_);
        const int rows = std::clamp(size_.height(), 1, 32767) + kPatternRows;
        const auto width = uint16_t(std::clamp(size_.width(), 1, 32767));
        std::vector<xcb_rectangle_t> runs;
        for (int row = 0; row < rows;) {
            if (!dimmedRow(row % kPatternRows, dimmed)) {
                ++row;
                continue;
            }
            const int start = row;
            while (row < rows && dimmedRow(row % kPatternRows, dimmed))
                ++row;
            runs.push_back({0, int16_t(std::min(start, 32767)), width,
                            uint16_t(std::min(row - start, 32767))});
        }
        for (std::size_t i = 0; i < windows_.size(); ++i) {
            offset_[i] = patternOffset(at_[i].y());
            xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                                 XCB_CLIP_ORDERING_YX_BANDED, windows_[i], 0, int16_t(offset_[i]),
                                 uint32_t(runs.size()), runs.data());
        }
    }

    xcb_connection_t* connection_;
    xcb_screen_t* screen_;
    xcb_atom_t opacity_;
    xcb_atom_t compositor_;
    uint8_t selectionNotify_ = 0;
    bool compositing_ = false;
    Colour colour_ = 0;
    int percent_ = 60;
    QSize size_;
    std::array<xcb_window_t, 2> windows_{};
    std::array<QPoint, 2> at_{};
    std::array<QRect, 2> places_{};
    std::array<QRect, 2> geometry_{};
    std::array<int, 2> offset_{};
    bool shown_ = false;
    xcb_window_t line_ = 0;
};

} // namespace

std::unique_ptr<BandWindows> makeBandWindows()
{
    xcb_connection_t* connection = x11::connection();
    if (!connection)
        return nullptr;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    // Without the shape extension the windows would take the clicks meant for what they dim.
    if (!shape || !shape->present)
        return nullptr;
    return std::make_unique<X11BandWindows>(connection);
}

} // namespace platform
