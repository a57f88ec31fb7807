#include "platform/pointer/PointerMotion.h"
#include "platform/window/X11Support.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <cstdlib>
#include <xcb/xinput.h>

namespace platform {

namespace {

// XInput2 raw motion, selected on the root window: the server reports every move of a pointer
// device to it, whatever window the pointer is over, and nothing while the pointer rests. Raw
// events carry the device's own motion, not the pointer's place, so each report leaves the
// reading of the position to the listener.
//
// Read from Qt's own connection through a native event filter. Qt selects its input device
// state events on the root window for all devices (XIAllDevices); an XInput2 selection holds
// per window and device, so the raw motion selected here, for the master devices
// (XIAllMasterDevices), leaves Qt's own untouched, and clearing it again leaves Qt's too.
//
// A pointer that a program puts elsewhere without device motion (XWarpPointer, as xdotool's
// mousemove does) makes no raw motion; neither does XWayland while the pointer is over a
// Wayland window. The line's tick follows those, as before.
class X11PointerMotion final : public PointerMotion, public QAbstractNativeEventFilter
{
public:
    ~X11PointerMotion() override { stop(); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_GE_GENERIC)
            return false;
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->extension != opcode_ || generic->event_type != XCB_INPUT_RAW_MOTION)
            return false;
        report(std::nullopt);
        // Qt selected none of these; they are this filter's alone.
        return true;
    }

protected:
    bool watch() override
    {
        connection_ = x11::connection();
        if (!connection_)
            return false;
        const xcb_query_extension_reply_t* input =
            xcb_get_extension_data(connection_, &xcb_input_id);
        if (!input || !input->present)
            return false;
        opcode_ = input->major_opcode;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        if (!select(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION)) {
            // Qt announces XInput 2 itself unless told not to; a client that hasn't may not
            // select its events yet.
            std::free(xcb_input_xi_query_version_reply(
                connection_, xcb_input_xi_query_version(connection_, 2, 0), nullptr));
            if (!select(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION))
                return false;
        }
        if (QCoreApplication* application = QCoreApplication::instance())
            application->installNativeEventFilter(this);
        return true;
    }

    void unwatch() override
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
        // The program may end because its display is gone: then there is nothing to clear.
        if (!xcb_connection_has_error(connection_))
            select(0);
    }

private:
    // Replaces this client's selection for the master devices on the root window; true when
    // the server took it.
    bool select(uint32_t mask)
    {
        struct
        {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
        xcb_generic_error_t* error =
            xcb_request_check(connection_, xcb_input_xi_select_events_checked(connection_, root_, 1,
                                                                              &selection.head));
        const bool taken = error == nullptr;
        std::free(error);
        return taken;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    uint8_t opcode_ = 0;
};

} // namespace

std::unique_ptr<PointerMotion> makeDesktopPointerMotion()
{
    return std::make_unique<X11PointerMotion>();
}

} // namespace platform
