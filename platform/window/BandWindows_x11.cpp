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
// a window's shape, so a shape stays a few dozen rectangles, and the pattern keeps to the
// screen's rows as the strip moves, so that moving redraws only the rows the strip's edges
// cross.
constexpr int kPatternRows = 10;

// The band is made of tiles: windows across the desktop's width, kTileRows rows tall, that
// stand still from the screen's top row down, so that following the line changes only the few
// tiles whose rows the strip leaves or enters. Without a compositing manager each tile dims,
// through its shape, those of its rows that lie outside the strip: the X server works out again
// only what lies beneath those tiles, where a desktop-tall window with the pattern as its shape
// has it work out everything beneath the whole window at each change (about a millisecond of
// the server's time at every placement, a tenth of that with tiles). Where the windows are
// blended, shapes are left alone (a compositing manager repaints at once, and works out every
// window's place again, at each change of one): a tile shrinks instead to the part of its rows
// outside the strip, and the compositing manager repaints only the tiles that change, where a
// desktop-sized window moved with the strip would have it repaint the whole desktop at every
// placement. A multiple of kPatternRows, so that every tile's pattern is alike.
constexpr int kTileRows = 60;

int dimmedRows(int percent)
{
    return std::clamp((percent * kPatternRows + 50) / 100, 1, kPatternRows - 1);
}

bool dimmedRow(int row, int dimmed)
{
    return (row + 1) * dimmed / kPatternRows > row * dimmed / kPatternRows;
}

// Appends the dimmed rows from row `from` to before row `to` of the screen as full-width
// rectangles `origin` rows down from the top of a window, sorted and banded as the shape
// extension takes them.
void appendPatternRuns(int from, int to, int origin, int width, int dimmed,
                       std::vector<xcb_rectangle_t>& runs)
{
    for (int row = std::max(from, 0); row < to;) {
        if (!dimmedRow(row % kPatternRows, dimmed)) {
            ++row;
            continue;
        }
        const int start = row;
        while (row < to && dimmedRow(row % kPatternRows, dimmed))
            ++row;
        runs.push_back({0, int16_t(start - origin), uint16_t(width), uint16_t(row - start)});
    }
}

bool sameRectangles(const std::vector<xcb_rectangle_t>& a, const std::vector<xcb_rectangle_t>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& p, const auto& q) {
        return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
    });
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
        if (patternChanged && shaped_)
            follow(true);
        xcb_flush(connection_);
    }

    void place(QWidget& line, const QRect& upper, const QRect& lower) override
    {
        if (upper.size() != size_ || lower.size() != size_ || upper.left() != left_) {
            destroyWindows();
            size_ = upper.size();
            left_ = upper.left();
        }
        // Placed again where it was (the line's tick with the pointer still): nothing to do.
        const bool moved = places_ != std::array<QRect, 2>{upper, lower};
        places_ = {upper, lower};
        const bool fresh = !created();
        if (fresh)
            createWindows();
        if (fresh || moved)
            follow(fresh);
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
                createWindows();
                follow(true);
                if (shown)
                    showUnder(line);
                xcb_flush(connection_);
            }
        }
        return false; // Qt follows the compositing manager too
    }

private:
    bool created() const { return !windows_.empty(); }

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
        x11::keepUnder(line_, windows_);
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

    // The tiles to the strip's place: all of them when `all`, else only those that change.
    void follow(bool all)
    {
        const int clearFrom = places_[0].bottom() + 1;
        const int clearTo = places_[1].top();
        if (!shaped_) {
            sizeTiles(clearFrom, clearTo, all);
            return;
        }
        // Each tile's rows outside the strip, as the pattern dims them: one request per tile whose
        // dimmed rows change, and none where the strip's edge crosses only clear rows.
        const int width = std::clamp(size_.width(), 1, 32767);
        const int dimmed = dimmedRows(percent_);
        for (std::size_t i = 0; i < windows_.size(); ++i) {
            const int top = int(i) * kTileRows;
            const int bottom = std::min(top + kTileRows, rows_);
            runs_.clear();
            appendPatternRuns(top, std::min(bottom, clearFrom), top, width, dimmed, runs_);
            appendPatternRuns(std::max(top, clearTo), bottom, top, width, dimmed, runs_);
            if (!all && sameRectangles(runs_, shapes_[i]))
                continue;
            shapes_[i] = runs_;
            xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                                 XCB_CLIP_ORDERING_YX_BANDED, windows_[i], 0, 0,
                                 uint32_t(runs_.size()), runs_.data());
        }
    }

    // Blended tiles: each covers its rows above the strip, else those below it, else stands
    // off the screen. The one tile the whole strip may lie inside covers the rows above it; the
    // last window, a spare, those below.
    void sizeTiles(int clearFrom, int clearTo, bool all)
    {
        const std::size_t tiles = windows_.size() - 1;
        Span spare;
        for (std::size_t i = 0; i < tiles; ++i) {
            const int top = int(i) * kTileRows;
            const int bottom = std::min(top + kTileRows, rows_);
            const Span above{top, std::min(bottom, clearFrom)};
            const Span below{std::max(top, clearTo), bottom};
            if (!above.empty() && !below.empty())
                spare = below;
            sizeTile(i, above.empty() ? below : above, all);
        }
        sizeTile(tiles, spare, all);
    }

    // Rows of the screen, from `first` to before `end`.
    struct Span
    {
        int first = 0;
        int end = 0;
        bool empty() const { return end <= first; }
        bool operator==(const Span&) const = default;
    };

    void sizeTile(std::size_t i, Span rows, bool all)
    {
        // None to cover: just above the screen, where nothing of it shows.
        if (rows.empty())
            rows = {-kTileRows, 0};
        if (!all && spans_[i] == rows)
            return;
        spans_[i] = rows;
        const std::array<uint32_t, 2> values{coordinate(rows.first),
                                             uint32_t(rows.end - rows.first)};
        xcb_configure_window(connection_, windows_[i],
                             XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_HEIGHT, values.data());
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

    void createWindows()
    {
        shaped_ = !blending();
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
        uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT;
        if (argb_) {
            values.border_pixel = 0;
            values.colormap = colormap_;
            mask |= XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP;
        }
        const xcb_atom_t utf8 = x11::atom(connection_, "UTF8_STRING");
        const std::array<xcb_atom_t, 2> states{x11::atom(connection_, "_NET_WM_STATE_SKIP_TASKBAR"),
                                               x11::atom(connection_, "_NET_WM_STATE_SKIP_PAGER")};
        const xcb_atom_t state = x11::atom(connection_, "_NET_WM_STATE");
        // Blended, a spare window besides the tiles (see sizeTiles).
        const int count = (rows_ + kTileRows - 1) / kTileRows + (shaped_ ? 0 : 1);
        windows_.resize(std::size_t(count));
        shapes_.assign(std::size_t(count), {});
        spans_.assign(std::size_t(count), {});
        for (int i = 0; i < count; ++i) {
            const xcb_window_t window = xcb_generate_id(connection_);
            windows_[std::size_t(i)] = window;
            const int top = std::min(i * kTileRows, rows_ - 1);
            const QRect at(left_, top, size_.width(), std::min(kTileRows, rows_ - top));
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
    }

    void destroyWindows()
    {
        if (!created())
            return;
        hide();
        for (const xcb_window_t window : windows_)
            xcb_destroy_window(connection_, window);
        windows_.clear();
        shapes_.clear();
        spans_.clear();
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
    // The desktop's size and left edge, and the rectangles to dim, as the band was last placed.
    QSize size_;
    int left_ = 0;
    std::array<QRect, 2> places_{};
    // Tiles (see kTileRows), top first, down to the root window's last row, and blended, the
    // spare; the rectangles of each one's shape, or the rows it covers, as sent last. Made anew
    // when the desktop changes.
    bool shaped_ = false;
    int rows_ = 1;
    std::vector<xcb_window_t> windows_;
    std::vector<std::vector<xcb_rectangle_t>> shapes_;
    std::vector<Span> spans_;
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
