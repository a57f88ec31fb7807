/* Moves a wlroots compositor's pointer (sway) through a virtual pointer device
 * (zwlr_virtual_pointer_v1). Its pointer device also gives the seat the pointer that a headless
 * compositor without input devices lacks. Reads one command a line from standard input:
 * "X Y" moves the pointer to (X, Y) on a desktop of the given size, "click" clicks the left
 * button where it is. Prints "ready" once bound and "ok" after each command.
 *   sway_pointer WIDTH HEIGHT       (WAYLAND_DISPLAY names the compositor's socket) */
#include "wlr-virtual-pointer-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

#define LEFT_BUTTON 0x110 /* BTN_LEFT */

static struct zwlr_virtual_pointer_manager_v1* manager;
static struct wl_seat* seat;

static void announced(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static void removed(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {announced, removed};

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: sway_pointer WIDTH HEIGHT\n");
        return 2;
    }
    const uint32_t width = (uint32_t)strtoul(argv[1], NULL, 10);
    const uint32_t height = (uint32_t)strtoul(argv[2], NULL, 10);
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "sway_pointer: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "sway_pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);
    printf("ready\n");
    fflush(stdout);

    char line[128];
    uint32_t time = 0;
    while (fgets(line, sizeof line, stdin)) {
        int x, y;
        if (strncmp(line, "click", 5) == 0) {
            zwlr_virtual_pointer_v1_button(pointer, time += 10, LEFT_BUTTON, 1);
            zwlr_virtual_pointer_v1_frame(pointer);
            zwlr_virtual_pointer_v1_button(pointer, time += 10, LEFT_BUTTON, 0);
            zwlr_virtual_pointer_v1_frame(pointer);
            wl_display_roundtrip(display);
            printf("ok\n");
            fflush(stdout);
            continue;
        }
        if (sscanf(line, "%d %d", &x, &y) != 2 || x < 0 || y < 0)
            continue;
        /* The compositor scales x / extent onto the desktop; aiming at the pixel's centre keeps
         * the rounding from landing on its neighbour. */
        zwlr_virtual_pointer_v1_motion_absolute(pointer, time += 10, 2 * (uint32_t)x + 1,
                                                2 * (uint32_t)y + 1, 2 * width, 2 * height);
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "sway_pointer: lost the display\n");
            return 1;
        }
        printf("ok\n");
        fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_disconnect(display);
    return 0;
}
