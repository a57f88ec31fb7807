// Another X client that takes a key combination first, as a desktop's own shortcuts or another
// program would: grabs it on the root window, also with Caps Lock and Num Lock, says "grabbed"
// or "refused" on standard output and holds the grab until it is killed.
//   x_grab_key KEYSYM MODIFIERS [exact]    both in hex: x_grab_key 0x72 0x48 (Super+Alt+R)
// With "exact" only the combination itself, so that with Caps Lock on the keys still reach
// other programs.
#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>

int main(int argc, char* argv[])
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s KEYSYM MODIFIERS [exact] (hex)\n", argv[0]);
        return 2;
    }
    const bool exact = argc == 4;
    const auto keysym = static_cast<xcb_keysym_t>(std::strtoul(argv[1], nullptr, 16));
    const auto modifiers = static_cast<uint16_t>(std::strtoul(argv[2], nullptr, 16));
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)),
        nullptr);
    if (!mapping)
        return 1;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perKeycode = mapping->keysyms_per_keycode;
    bool refused = false;
    bool found = false;
    for (int i = 0; i < count; ++i) {
        if (keysyms[i * perKeycode] != keysym)
            continue;
        found = true;
        const uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                  XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
        for (const uint16_t lock : locks) {
            if (exact && lock != 0)
                continue;
            xcb_generic_error_t* error = xcb_request_check(
                connection, xcb_grab_key_checked(connection, 1, root, uint16_t(modifiers | lock),
                                                 xcb_keycode_t(setup->min_keycode + i),
                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            if (error) {
                refused = true;
                std::free(error);
            }
        }
    }
    std::free(mapping);
    std::puts(found && !refused ? "grabbed" : "refused");
    std::fflush(stdout);
    // Serve the grab: events are read and dropped until the end.
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection))
        std::free(event);
    return 0;
}
