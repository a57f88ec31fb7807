// The rows windows dim, as the reading band's do: for each window given (hex or decimal ids),
// one line per run of rows its bounding shape covers inside it, or for a window without a shape
// its own rows, as "FIRST LAST DEPTH" in root coordinates; "none DEPTH" for a window whose
// shape is empty. xwininfo tells only a shape's extents, which hide a strip cut out of the middle
// of one window.
//   x_band_rows ID...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <xcb/shape.h>
#include <xcb/xcb.h>

int main(int argc, char* argv[])
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const auto window = static_cast<xcb_window_t>(std::strtoul(argv[i], nullptr, 0));
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
        xcb_shape_query_extents_reply_t* extents = xcb_shape_query_extents_reply(
            connection, xcb_shape_query_extents(connection, window), nullptr);
        xcb_shape_get_rectangles_reply_t* shape = xcb_shape_get_rectangles_reply(
            connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_BOUNDING),
            nullptr);
        if (!geometry || !origin || !extents || !shape) {
            std::fprintf(stderr, "no window %s\n", argv[i]);
            status = 1;
        } else {
            const int height = geometry->height;
            const int top = origin->dst_y;
            int printed = 0;
            if (!extents->bounding_shaped) {
                std::printf("%d %d %d\n", top, top + height - 1, geometry->depth);
                ++printed;
            } else {
                const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(shape);
                const int count = xcb_shape_get_rectangles_rectangles_length(shape);
                for (int r = 0; r < count; ++r) {
                    const int first = std::max<int>(rectangles[r].y, 0);
                    const int end = std::min(rectangles[r].y + rectangles[r].height, height);
                    if (rectangles[r].width == 0 || first >= end)
                        continue;
                    std::printf("%d %d %d\n", top + first, top + end - 1, geometry->depth);
                    ++printed;
                }
            }
            if (!printed)
                std::printf("none %d\n", geometry->depth);
        }
        std::free(geometry);
        std::free(origin);
        std::free(extents);
        std::free(shape);
    }
    xcb_disconnect(connection);
    return status;
}
