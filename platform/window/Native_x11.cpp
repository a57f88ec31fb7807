#include "platform/window/Native.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/X11Support.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <xcb/randr.h>

namespace platform::x11 {

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
}

void askWindowManager(xcb_connection_t* connection, const QWidget& window, const char* type,
                      const std::array<uint32_t, 5>& data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window.winId());
    event.type = atom(connection, type);
    for (std::size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

namespace {

std::map<xcb_window_t, std::vector<xcb_window_t>>& keptUnder()
{
    static std::map<xcb_window_t, std::vector<xcb_window_t>> kept;
    return kept;
}

} // namespace

void keepUnder(xcb_window_t overlay, std::vector<xcb_window_t> windows)
{
    if (windows.empty())
        keptUnder().erase(overlay);
    else
        keptUnder()[overlay] = std::move(windows);
}

// XWayland names its outputs so.
bool isXWayland(xcb_connection_t* connection)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_randr_get_monitors_reply_t* monitors = xcb_randr_get_monitors_reply(
        connection, xcb_randr_get_monitors(connection, root, 1), nullptr);
    if (!monitors)
        return false;
    bool found = false;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors); it.rem && !found;
         xcb_randr_monitor_info_next(&it)) {
        xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(
            connection, xcb_get_atom_name(connection, it.data->name), nullptr);
        if (name)
            found = QByteArray(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name))
                        .startsWith("XWAYLAND");
        std::free(name);
    }
    std::free(monitors);
    return found;
}

void stackUnder(xcb_connection_t* connection, xcb_window_t overlay)
{
    const auto kept = keptUnder().find(overlay);
    if (kept == keptUnder().end())
        return;
    // Each goes right under the one before it, the first right under the overlay.
    xcb_window_t above = overlay;
    for (const xcb_window_t window : kept->second) {
        const std::array<uint32_t, 2> values{above, XCB_STACK_MODE_BELOW};
        xcb_configure_window(connection, window,
                             XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                             values.data());
        above = window;
    }
}

} // namespace platform::x11

namespace platform::native {

void selectWindowSystem()
{
    const QByteArray platform = platformToForce(currentSessionEnvironment());
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

QByteArray startFailureMessage()
{
    return noDisplayMessage(currentSessionEnvironment());
}

namespace {

const QString kKeeperName = QStringLiteral("glintrow-stacking-keeper");

// Raises an overlay again whenever an ordinary window is mapped or restacked, since a window
// that bypasses the window manager has no place in its stacking: the manager raises a window
// it activates above everything it knows of, the overlay included.
class StackingKeeper final : public QObject, public QAbstractNativeEventFilter
{
public:
    StackingKeeper(QWidget& window, xcb_connection_t* connection)
        : QObject(&window), window_(window), connection_(connection),
          id_(static_cast<xcb_window_t>(window.winId())), root_(rootOf(connection, id_)),
          stacking_(x11::atom(connection, "_NET_CLIENT_LIST_STACKING")),
          active_(x11::atom(connection, "_NET_ACTIVE_WINDOW"))
    {
        setObjectName(kKeeperName);
        raise_.setSingleShot(true);
        connect(&raise_, &QTimer::timeout, this, [this] {
            sinceRaise_.start();
            if (window_.isVisible()) {
                window_.raise();
                // The reading band's dim stays right under the line, above what was raised.
                x11::stackUnder(connection_, id_);
                xcb_flush(connection_);
            }
        });
        if (QCoreApplication* application = QCoreApplication::instance())
            application->installNativeEventFilter(this);
        watchRoot(connection_, root_, true);
    }

    ~StackingKeeper() override
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
        watchRoot(connection_, root_, false);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & ~0x80) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (configure->event != root_ || configure->window == root_)
                return false;
            noticed(configure->window, configure->override_redirect);
            // Qt takes any configure reported on the root window for a change of the screens
            // and reads them all again; these are only of the root's children.
            return true;
        }
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (map->event == root_)
                noticed(map->window, map->override_redirect);
            return false;
        }
        case XCB_PROPERTY_NOTIFY: {
            // What a window manager reports when it restacks or activates a window.
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (property->window == root_ &&
                (property->atom == stacking_ || property->atom == active_))
                scheduleRaise();
            return false;
        }
        default:
            return false;
        }
    }

private:
    // Windows that bypass the window manager too (menus, tooltips, other overlays) are left
    // alone: raising above them in turn could go back and forth without end.
    void noticed(xcb_window_t window, uint8_t overrideRedirect)
    {
        if (window != id_ && !overrideRedirect)
            scheduleRaise();
    }

    // One raise per burst of events, and a pause between raises, in case something else keeps
    // restacking in answer to them.
    void scheduleRaise()
    {
        if (raise_.isActive())
            return;
        constexpr qint64 kPauseMs = 50;
        const qint64 wait =
            sinceRaise_.isValid() ? std::max<qint64>(0, kPauseMs - sinceRaise_.elapsed()) : 0;
        raise_.start(static_cast<int>(wait));
    }

    // The root window of the window's screen.
    static xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window)
    {
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        const xcb_window_t root =
            reply ? reply->root : xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        std::free(reply);
        return root;
    }

    // Adds or removes the root window's structure events to this connection's selection,
    // keeping what Qt selected; counted, in case more than one overlay watches.
    static void watchRoot(xcb_connection_t* connection, xcb_window_t root, bool watch)
    {
        static int watchers = 0;
        watchers += watch ? 1 : -1;
        if (watch ? watchers != 1 : watchers != 0)
            return;
        const auto cookie = xcb_get_window_attributes(connection, root);
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(connection, cookie, nullptr);
        if (!reply)
            return;
        uint32_t mask = reply->your_event_mask;
        std::free(reply);
        mask = watch ? mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY
                     : mask & ~uint32_t(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }

    QWidget& window_;
    xcb_connection_t* connection_;
    xcb_window_t id_;
    xcb_window_t root_;
    xcb_atom_t stacking_;
    xcb_atom_t active_;
    QTimer raise_;
    QElapsedTimer sinceRaise_;
};

} // namespace

void prepareOverlay(QWidget& window)
{
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    xcb_connection_t* connection = x11::connection();
    if (!connection)
        return;
    // Bypassing the window manager: a managed window is kept partly on screen (or tiled, or
    // placed), but the bar's edge must be beside the pointer wherever the pointer is. Such a
    // window is in no taskbar and is never given the focus. Only before the window exists.
    window.setWindowFlag(Qt::BypassWindowManagerHint);
    // The states are for whatever lists windows without regard to that. Qt writes ABOVE itself
    // for the stays-on-top flag and keeps states it finds on the unmapped window.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const std::array<xcb_atom_t, 2> states{x11::atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                           x11::atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id,
                        x11::atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    xcb_flush(connection);
}

bool blendsOverlayPixels()
{
    xcb_connection_t* connection = x11::connection();
    return connection && x11::isXWayland(connection);
}

void makeTopmost(QWidget& window)
{
    // A window that bypasses the window manager is restacked by the X server directly.
    window.raise();
    xcb_connection_t* connection = x11::connection();
    if (!connection || !window.isVisible())
        return;
    if (window.testAttribute(Qt::WA_WState_Created) &&
        window.windowFlags().testFlag(Qt::BypassWindowManagerHint)) {
        if (!window.findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly))
            new StackingKeeper(window, connection);
        return;
    }
    const uint32_t above = x11::atom(connection, "_NET_WM_STATE_ABOVE");
    // A managed window: add the state, asked for by an ordinary application (source
    // indication 1).
    x11::askWindowManager(connection, window, "_NET_WM_STATE", {1, above, 0, 1, 0});
}

std::optional<QMargins> frameMargins(QWidget&)
{
    return std::nullopt;
}

void prepareSplash(QWidget& window)
{
    // The window manager would place a splash itself, and one larger than the screen at the
    // screen's corner, racing the program's own centring; bypassed, it stands where it is put.
    if (x11::connection())
        window.setWindowFlag(Qt::BypassWindowManagerHint);
}

void requestActivation(QWidget& window)
{
    xcb_connection_t* connection = x11::connection();
    if (!connection || !window.isVisible())
        return;
    // Qt asks as an application, which focus-stealing prevention may refuse: the request comes
    // from another copy's start, not from input to this one. The user started that copy to
    // see this window, so ask the way a taskbar does (source indication 2).
    x11::askWindowManager(connection, window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0, 0, 0});
}

namespace {

xcb_window_t defaultRoot(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

} // namespace

std::optional<QPoint> pointerPixels()
{
    xcb_connection_t* connection = x11::connection();
    if (!connection)
        return std::nullopt;
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(
        connection, xcb_query_pointer(connection, defaultRoot(connection)), nullptr);
    std::optional<QPoint> position;
    if (reply && reply->same_screen)
        position = QPoint(reply->root_x, reply->root_y);
    std::free(reply);
    return position;
}

std::optional<QRect> windowPixels(const QWidget& window)
{
    xcb_connection_t* connection = x11::connection();
    if (!connection || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Both asked at once, for one wait. An overlay bypasses the window manager: no frame.
    const auto geometryCookie = xcb_get_geometry(connection, id);
    const auto cornerCookie =
        xcb_translate_coordinates(connection, id, defaultRoot(connection), 0, 0);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, geometryCookie, nullptr);
    xcb_translate_coordinates_reply_t* corner =
        xcb_translate_coordinates_reply(connection, cornerCookie, nullptr);
    std::optional<QRect> pixels;
    if (geometry && corner)
        pixels = QRect(corner->dst_x, corner->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(corner);
    return pixels;
}

bool placeWindowPixels(QWidget& window, const QRect& pixels, bool sized)
{
    xcb_connection_t* connection = x11::connection();
    if (!connection || !window.testAttribute(Qt::WA_WState_Created) || pixels.isEmpty())
        return false;
    // The protocol's coordinates are 16-bit; nothing of a window beyond them could show.
    const auto coordinate = [](int value) {
        return static_cast<uint32_t>(std::clamp(value, -32768, 32767));
    };
    const auto length = [](int value) { return static_cast<uint32_t>(std::min(value, 32767)); };
    const std::array<uint32_t, 4> values{coordinate(pixels.x()), coordinate(pixels.y()),
                                         length(pixels.width()), length(pixels.height())};
    const uint16_t fields = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                            (sized ? XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT : 0);
    xcb_configure_window(connection, static_cast<xcb_window_t>(window.winId()), fields,
                         values.data());
    xcb_flush(connection);
    return true;
}

QList<QRect> screenPixels()
{
    xcb_connection_t* connection = x11::connection();
    if (!connection)
        return {};
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present)
        return {};
    // RandR's monitors, as Qt's screens are made of them; before RandR 1.5 there are none.
    xcb_randr_get_monitors_reply_t* reply = xcb_randr_get_monitors_reply(
        connection, xcb_randr_get_monitors(connection, defaultRoot(connection), 1), nullptr);
    QList<QRect> monitors;
    if (reply) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem;
             xcb_randr_monitor_info_next(&it))
            monitors << QRect(it.data->x, it.data->y, it.data->width, it.data->height);
    }
    std::free(reply);
    return monitors;
}

} // namespace platform::native
