/* A pointer for a wlroots compositor that has none (a headless sway): one virtual pointer device,
 * made through zwlr_virtual_pointer_manager_v1, moved and clicked as the lines on standard input
 * say. The device lives as long as the program, so the seat keeps its pointer between actions.
 *
 *   talvaron-wl-pointer WIDTHxHEIGHT     (the output layout's size, for absolute moves)
 *
 * Lines:  move X Y | press [left|right|middle] | release [...] | click [...] | wait MS | quit
 * After each line is done (the compositor has taken it) the program prints "ok LINE", or
 * "error LINE" for a line it does not understand, and flushes. */
#define _POSIX_C_SOURCE 200809L
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <wayland-client.h>

#include "virtual-pointer-v1-client-protocol.h"

/* Linux input event codes of the buttons (linux/input-event-codes.h). */
enum { kBtnLeft = 0x110, kBtnRight = 0x111, kBtnMiddle = 0x112 };

static struct wl_seat* g_seat;
static struct zwlr_virtual_pointer_manager_v1* g_manager;

static void on_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !g_seat)
        g_seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        g_manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener kRegistry = {on_global, on_global_remove};

static uint32_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

static void pause_ms(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

static int button_of(const char* word) {
    if (!word || strcmp(word, "left") == 0) return kBtnLeft;
    if (strcmp(word, "right") == 0) return kBtnRight;
    if (strcmp(word, "middle") == 0) return kBtnMiddle;
    return -1;
}

int main(int argc, char** argv) {
    unsigned width = 0, height = 0;
    if (argc != 2 || sscanf(argv[1], "%ux%u", &width, &height) != 2 || !width || !height) {
        fprintf(stderr, "usage: %s WIDTHxHEIGHT  (actions on standard input)\n", argv[0]);
        return 2;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "talvaron-wl-pointer: no Wayland display (WAYLAND_DISPLAY)\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, NULL);
    wl_display_roundtrip(display);
    if (!g_manager) {
        fprintf(stderr, "talvaron-wl-pointer: the compositor offers no zwlr_virtual_pointer_manager_v1\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_manager, g_seat);
    wl_display_roundtrip(display);

    char line[256];
    int status = 0;
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\r\n")] = '\0';
        char verb[32] = "", arg[32] = "";
        long x = 0, y = 0;
        int ok = 1;
        if (sscanf(line, "%31s", verb) != 1) continue;
        if (strcmp(verb, "quit") == 0) break;
        if (strcmp(verb, "move") == 0) {
            if (sscanf(line, "%*s %ld %ld", &x, &y) == 2 && x >= 0 && y >= 0 && x < (long)width && y < (long)height) {
                zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)x, (uint32_t)y, width, height);
                zwlr_virtual_pointer_v1_frame(pointer);
            } else {
                ok = 0;
            }
        } else if (strcmp(verb, "press") == 0 || strcmp(verb, "release") == 0 || strcmp(verb, "click") == 0) {
            const int button = button_of(sscanf(line, "%*s %31s", arg) == 1 ? arg : NULL);
            if (button < 0) {
                ok = 0;
            } else {
                const int press = strcmp(verb, "release") != 0, release = strcmp(verb, "press") != 0;
                if (press) {
                    zwlr_virtual_pointer_v1_button(pointer, now_ms(), (uint32_t)button, WL_POINTER_BUTTON_STATE_PRESSED);
                    zwlr_virtual_pointer_v1_frame(pointer);
                }
                /* A click is a press and its release sent together, as a fast click, a tap or
                   another program's click reach the program: no hold in between. */
                if (release) {
                    zwlr_virtual_pointer_v1_button(pointer, now_ms(), (uint32_t)button, WL_POINTER_BUTTON_STATE_RELEASED);
                    zwlr_virtual_pointer_v1_frame(pointer);
                }
            }
        } else if (strcmp(verb, "wait") == 0) {
            if (sscanf(line, "%*s %ld", &x) == 1 && x >= 0)
                pause_ms(x);
            else
                ok = 0;
        } else {
            ok = 0;
        }
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "talvaron-wl-pointer: the compositor closed the connection\n");
            status = 1;
            break;
        }
        printf("%s %s\n", ok ? "ok" : "error", line);
        fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(g_manager);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return status;
}
