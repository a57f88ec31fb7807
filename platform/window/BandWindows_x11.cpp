#include "platform/window/BandWindows.h"
#include "platform/window/BandWindows_wayland.h"
#include "platform/window/X11Support.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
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
// pattern keeps to the screen's rows as the strip moves (see move), so that moving redraws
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

// The dimmed rows from row `from` to before row `to` of a window whose rows are the screen's,
// as full-width rectangles, sorted and banded as the shape extension takes them.
void patternRuns(int from, int to, int width, int dimmed, std::vector<xcb_rectangle_t>& runs)
{
    runs.clear();
    to = std::min(to, 32767);
    for (int row = std::max(from, 0); row < to;) {
        if (!dimmedRow(row % kPatternRows, dimmed)) {
            ++row;
            continue;
        }
        const int start = row;
        while (row < to && dimmedRow(row % kPatternRows, dimmed))
            ++row;
        runs.push_back({0, int16_t(start), uint16_t(width), uint16_t(row - start)});
    }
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

// A true-colour visual of depth 32 with an alpha channel: windows of it are blended by the
// compositor from their own pixels, which every compositor does, while a window's opacity
// property is honoured by X11 compositing managers only (not by GNOME Shell on Wayland).
xcb_visualid_t argbVisual(const xcb_screen_t& screen)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem;
         xcb_depth_next(&depths)) {
        if (depths.data->depth != 32)
            continue;
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            const xcb_visualtype_t& visual = *visuals.data;
            if (visual._class == XCB_VISUAL_CLASS_TRUE_COLOR && visual.red_mask == 0xFF0000 &&
                visual.green_mask == 0xFF00 && visual.blue_mask == 0xFF)
                return visual.visual_id;
        }
    }
    return XCB_NONE;
}

// The name the window manager gives itself (_NET_SUPPORTING_WM_CHECK); empty without one.
QString windowManagerName(xcb_connection_t* connection, xcb_window_t root)
{
    const auto window = [connection](xcb_window_t of) -> xcb_window_t {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, of, x11::atom(connection, "_NET_SUPPORTING_WM_CHECK"),
                             XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        xcb_window_t found = XCB_NONE;
        if (reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) == 4)
            found = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return found;
    };
    const xcb_window_t check = window(root);
    if (!check)
        return {};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, check, x11::atom(connection, "_NET_WM_NAME"),
                         x11::atom(connection, "UTF8_STRING"), 0, 64),
        nullptr);
    QString name;
    if (reply)
        name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
    std::free(reply);
    return name;
}

class X11BandWindows final : public BandWindows, public QAbstractNativeEventFilter
{
public:
    explicit X11BandWindows(xcb_connection_t* connection)
        : connection_(connection),
          screen_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data),
          opacity_(x11::atom(connection, "_NET_WM_WINDOW_OPACITY")),
          compositor_(x11::atom(connection, "_NET_WM_CM_S0")), argbVisual_(argbVisual(*screen_)),
          xwayland_(x11::isXWayland(connection))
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
        if (colormap_)
            xcb_free_colormap(connection_, colormap_);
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
        const uint32_t pixel = backgroundPixel();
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
        const bool down = lower.top() > places_[1].top();
        places_ = {upper, lower};
        if (fresh)
            createWindows(upper, lower);
        move(fresh, down);
        const auto lineId = static_cast<xcb_window_t>(line.winId());
        if (!shown_ || lineId != line_)
            showUnder(lineId);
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

    bool blends() const override { return blending(); }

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
        // Windows of another visual serve then, made anew where the old ones stood.
        const bool compositing = notify->owner != XCB_NONE;
        if (compositing != compositing_) {
            compositing_ = compositing;
            if (created() && !xwayland_) {
                const bool shown = shown_;
                const xcb_window_t line = line_;
                destroyWindows();
                createWindows(places_[0], places_[1]);
                move(true);
                if (shown)
                    showUnder(line);
                xcb_flush(connection_);
            }
        }
        return false; // Qt follows the compositing manager too
    }

private:
    bool created() const { return windows_[0] != 0; }

    // Clicks go through to the window beneath, as if the band weren't there.
    void clickThrough(xcb_window_t window)
    {
        xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                             XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0, nullptr);
    }

    // Whatever shows the windows blends them with what lies beneath.
    bool blending() const { return compositing_ || xwayland_; }

    void showUnder(xcb_window_t line)
    {
        if (line_ && line != line_)
            x11::keepUnder(line_, {});
        line_ = line;
        x11::keepUnder(line_, {windows_.begin(), windows_.end()});
        x11::stackUnder(connection_, line_);
        for (const xcb_window_t window : windows_) {
            xcb_map_window(connection_, window);
            // Once more when mapped: some window managers (KWin on Wayland) read the input shape
            // of a window only as it changes while they track the window.
            clickThrough(window);
        }
        shown_ = true;
    }

    // The dim colour as the windows' visual has it: premultiplied by the percent in a window
    // with an alpha channel, solid in one without.
    uint32_t backgroundPixel() const
    {
        if (!argb_)
            return pixelOf(*screen_, colour_);
        const QColor rgb = toQColor(colour_);
        const auto scaled = [this](int value) { return uint32_t((value * percent_ + 50) / 100); };
        return scaled(255) << 24 | scaled(rgb.red()) << 16 | scaled(rgb.green()) << 8 |
               scaled(rgb.blue());
    }

    // Where window i stands for its place. Blended, each window moves with the strip: a
    // compositing manager moves a window's picture without redrawing it. Without one, a window
    // moved is copied row by row on the screen, and its pattern would move with it; so both
    // stand still from the screen's top row down, and the strip's edges move through their
    // shapes alone (see move).
    QRect windowRect(std::size_t i) const
    {
        const QRect& place = places_[i];
        if (blending())
            return place;
        return QRect(place.left(), 0, place.width(), rows_);
    }

    // The windows to their places; all of them when `all`. Without a compositing manager, the
    // window that grows goes first (the upper one when the strip moves down) and the one that
    // draws back second: the rows they hand over stay covered throughout, so that the windows
    // beneath are told to redraw only the rows the strip newly clears.
    void move(bool all, bool down = false)
    {
        for (const std::size_t i :
             down ? std::array<std::size_t, 2>{0, 1} : std::array<std::size_t, 2>{1, 0}) {
            const QRect target = windowRect(i);
            if (all || target != geometry_[i]) {
                geometry_[i] = target;
                const std::array<uint32_t, 3> values{
                    coordinate(target.x()), coordinate(target.y()),
                    uint32_t(std::clamp(target.height(), 1, 32767))};
                xcb_configure_window(connection_, windows_[i],
                                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                                         XCB_CONFIG_WINDOW_HEIGHT,
                                     values.data());
            }
            if (!blending())
                shapeRows(i, all);
        }
    }

    // Without a compositing manager: the pattern's rows of window i that lie outside the strip,
    // the upper window's above it and the lower window's below it. One request per window whose
    // dimmed rows change (not where the strip's edge crosses only clear rows), which the server
    // carries out without moving or copying anything.
    void shapeRows(std::size_t i, bool always)
    {
        const int from = i == 0 ? 0 : places_[1].top();
        const int to = i == 0 ? places_[0].bottom() + 1 : rows_;
        patternRuns(from, to, std::clamp(size_.width(), 1, 32767), dimmedRows(percent_), runs_);
        const std::pair<int, int> dimmed =
            runs_.empty() ? std::pair(0, 0)
                          : std::pair(int(runs_.front().y), runs_.back().y + runs_.back().height);
        if (!always && dimmed == shaped_[i])
            return;
        shaped_[i] = dimmed;
        xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                             XCB_CLIP_ORDERING_YX_BANDED, windows_[i], 0, 0, uint32_t(runs_.size()),
                             runs_.data());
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
        places_ = {upper, lower};
        if (!blending())
            rows_ = std::clamp(rootHeight(), 1, 32767);
        // Painted by the server from the background alone; no events asked for, so Qt hears
        // nothing of them. Bypassing the window manager: never managed, focused or listed.
        argb_ = blending() && argbVisual_ != XCB_NONE;
        if (argb_ && !colormap_) {
            colormap_ = xcb_generate_id(connection_);
            xcb_create_colormap(connection_, XCB_COLORMAP_ALLOC_NONE, colormap_, screen_->root,
                                argbVisual_);
        }
        xcb_create_window_value_list_t values{};
        values.background_pixel = backgroundPixel();
        values.override_redirect = 1;
        // A window resized or moved keeps what the server painted: only the rows it newly
        // covers are painted again, not the whole desktop-sized window at every placement.
        values.bit_gravity = XCB_GRAVITY_NORTH_WEST;
        uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_BIT_GRAVITY | XCB_CW_OVERRIDE_REDIRECT;
        if (argb_) {
            values.border_pixel = 0;
            values.colormap = colormap_;
            mask |= XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP;
        }
        const xcb_atom_t utf8 = x11::atom(connection_, "UTF8_STRING");
        const std::array<xcb_atom_t, 2> states{x11::atom(connection_, "_NET_WM_STATE_SKIP_TASKBAR"),
                                               x11::atom(connection_, "_NET_WM_STATE_SKIP_PAGER")};
        const xcb_atom_t state = x11::atom(connection_, "_NET_WM_STATE");
        for (std::size_t i = 0; i < windows_.size(); ++i) {
            const xcb_window_t window = xcb_generate_id(connection_);
            windows_[i] = window;
            geometry_[i] = windowRect(i);
            const QRect& at = geometry_[i];
            xcb_create_window_aux(
                connection_, argb_ ? 32 : XCB_COPY_FROM_PARENT, window, screen_->root,
                int16_t(coordinate(at.x())), int16_t(coordinate(at.y())),
                uint16_t(std::clamp(at.width(), 1, 32767)),
                uint16_t(std::clamp(at.height(), 1, 32767)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                argb_ ? argbVisual_ : XCB_COPY_FROM_PARENT, mask, &values);
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                                XCB_ATOM_STRING, 8, uint32_t(std::strlen(kName)), kName);
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window,
                                x11::atom(connection_, "_NET_WM_NAME"), utf8, 8,
                                uint32_t(std::strlen(kName)), kName);
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                                XCB_ATOM_STRING, 8, uint32_t(sizeof kClass), kClass);
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM,
                                32, uint32_t(states.size()), states.data());
            // No shadow from compositing managers that draw them (picom's property): it would
            // darken the clear strip's edges.
            const uint32_t noShadow = 0;
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window,
                                x11::atom(connection_, "_COMPTON_SHADOW"), XCB_ATOM_CARDINAL, 32, 1,
                                &noShadow);
            clickThrough(window);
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

    // Without a visual of its own alpha, a compositing manager blends the window by its
    // opacity (and ignores the property where it doesn't run).
    void setOpacity(xcb_window_t window)
    {
        if (argb_)
            return;
        const auto value = static_cast<uint32_t>(uint64_t(percent_) * 0xFFFFFFFFu / 100);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, opacity_, XCB_ATOM_CARDINAL,
                            32, 1, &value);
    }

    // The whole window where a compositing manager blends it; else the pattern's rows.
    void shapeAll()
    {
        for (std::size_t i = 0; i < windows_.size(); ++i) {
            if (blending())
                xcb_shape_mask(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, windows_[i], 0,
                               0, XCB_NONE);
            else
                shapeRows(i, true);
        }
    }

    // The root window's height as it is now (the screens may have changed since the
    // connection was made).
    int rootHeight()
    {
        xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(
            connection_, xcb_get_geometry(connection_, screen_->root), nullptr);
        const int height = reply ? reply->height : screen_->height_in_pixels;
        std::free(reply);
        return height;
    }

    xcb_connection_t* connection_;
    xcb_screen_t* screen_;
    xcb_atom_t opacity_;
    xcb_atom_t compositor_;
    uint8_t selectionNotify_ = 0;
    xcb_visualid_t argbVisual_;
    xcb_colormap_t colormap_ = XCB_NONE;
    bool xwayland_;
    bool compositing_ = false;
    // The windows are of argbVisual_.
    bool argb_ = false;
    Colour colour_ = 0;
    int percent_ = 60;
    QSize size_;
    std::array<xcb_window_t, 2> windows_{};
    std::array<QRect, 2> places_{};
    std::array<QRect, 2> geometry_{};
    // Without a compositing manager: the windows' height, the root window's, which holds the
    // desktop (they are made anew when the desktop's size changes); the first dimmed row of each
    // window's shape and the row after its last; the rectangles sent last.
    int rows_ = 1;
    std::array<std::pair<int, int>, 2> shaped_{};
    std::vector<xcb_rectangle_t> runs_;
    bool shown_ = false;
    xcb_window_t line_ = 0;
};

} // namespace

std::unique_ptr<BandWindows> makeBandWindows(QString* problem)
{
    xcb_connection_t* connection = x11::connection();
    if (!connection)
        return nullptr;
    // On Wayland, surfaces of the compositor's own where it offers them (KWin, sway, other
    // wlroots compositors). Else X11 windows only where the compositor lets clicks through an
    // X11 window's empty input shape, as GNOME Shell does: KWin 5 and sway give them to the
    // window all the same, so the dim would take every click meant for the windows beneath.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    if (x11::isXWayland(connection)) {
        if (auto layered = makeLayerBandWindows())
            return layered;
        const QString manager = windowManagerName(connection, root);
        if (!manager.contains(QLatin1String("GNOME Shell"), Qt::CaseInsensitive) &&
            !manager.contains(QLatin1String("Mutter"), Qt::CaseInsensitive)) {
            if (problem)
                *problem = QStringLiteral("the reading band can't be shown on this desktop: it "
                                          "would take the clicks meant for the windows beneath "
                                          "(it is shown on X11 desktops, on GNOME, on KDE Plasma "
                                          "and on sway).");
            return nullptr;
        }
    }
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    // Without the shape extension the windows would take the clicks meant for what they dim.
    if (!shape || !shape->present)
        return nullptr;
    return std::make_unique<X11BandWindows>(connection);
}

} // namespace platform
