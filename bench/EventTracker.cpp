// The least Qt program that moves a bar on the pointer's own motion: XInput2 raw motion selected
// on the root window, the pointer read and the bar moved as each event comes in, no timer. Its
// bar bypasses the window manager, as the reading line's does. The yardstick for what following
// the pointer by its events can reach. Arguments: width and height of the bar in pixels.

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <xcb/xinput.h>

namespace {

class RawMotion final : public QAbstractNativeEventFilter
{
public:
    RawMotion(QWidget& bar, uint8_t opcode) : bar_(bar), opcode_(opcode) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_ge_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_GE_GENERIC || event->extension != opcode_ ||
            event->event_type != XCB_INPUT_RAW_MOTION)
            return false;
        bar_.move(QCursor::pos() + QPoint(1, 1));
        return true;
    }

private:
    QWidget& bar_;
    uint8_t opcode_;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    QWidget bar(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint);
    bar.setWindowTitle(QStringLiteral("Event tracker"));
    bar.setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Window, Qt::darkGreen);
    bar.setPalette(palette);
    bar.setAutoFillBackground(true);
    bar.resize(args.value(1, QStringLiteral("1000")).toInt(),
               args.value(2, QStringLiteral("2")).toInt());
    bar.move(QCursor::pos() + QPoint(1, 1));
    bar.show();

    auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const xcb_query_extension_reply_t* input =
        connection ? xcb_get_extension_data(connection, &xcb_input_id) : nullptr;
    if (!input || !input->present) {
        std::fprintf(stderr, "event tracker: no XInput 2 here\n");
        return 1;
    }
    // For the master devices: Qt keeps its own selection for all devices on the root window.
    struct
    {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_input_xi_select_events_checked(connection, root, 1, &selection.head));
    if (error) {
        std::free(error);
        std::fprintf(stderr, "event tracker: raw motion can't be selected\n");
        return 1;
    }
    RawMotion filter(bar, input->major_opcode);
    application.installNativeEventFilter(&filter);
    return application.exec();
}
