/* Moves KWin's pointer through the org_kde_kwin_fake_input Wayland protocol, which KWin grants
 * to programs named in a desktop entry (or to all when started without permission checks).
 * Reads one command a line from standard input: "X Y" moves the pointer to (X, Y) in KWin's
 * logical coordinates, "click" clicks the left button where it is. Prints "ready" once bound and
 * "ok" after each command.
 *   kwin_pointer            (WAYLAND_DISPLAY names KWin's socket) */
#include "fake-input-client-protocol.h"

#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#define LEFT_BUTTON 0x110 /* BTN_LEFT */

static struct org_kde_kwin_fake_input* fake_input;

static void announced(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version)
{
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3)
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3);
}

static void removed(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {announced, removed};

int main(void)
{
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "kwin_pointer: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!fake_input) {
        fprintf(stderr, "kwin_pointer: the compositor offers no fake input (version 3)\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "glintrow e2e", "moves the pointer");
    wl_display_roundtrip(display);
    printf("ready\n");
    fflush(stdout);

    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        int x, y;
        if (strncmp(line, "click", 5) == 0) {
            org_kde_kwin_fake_input_button(fake_input, LEFT_BUTTON, 1);
            org_kde_kwin_fake_input_button(fake_input, LEFT_BUTTON, 0);
            wl_display_roundtrip(display);
            printf("ok\n");
            fflush(stdout);
            continue;
        }
        if (sscanf(line, "%d %d", &x, &y) != 2)
            continue;
        org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_int(x),
                                                        wl_fixed_from_int(y));
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "kwin_pointer: lost the display\n");
            return 1;
        }
        printf("ok\n");
        fflush(stdout);
    }
    wl_display_disconnect(display);
    return 0;
}
