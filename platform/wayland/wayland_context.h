// What the Wayland backend's parts share: the display connection, the
// globals the compositor offers and the outputs with their places in the
// layout and their scales.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "platform/platform.h"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_output;
struct wl_pointer;
struct wl_keyboard;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct wp_fractional_scale_manager_v1;
struct zwp_relative_pointer_manager_v1;
struct zwp_relative_pointer_v1;

namespace platform::wayland {

struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    std::uint32_t name = 0;         // the registry's
    core::Point position;           // wl_output's geometry
    core::Size mode;                // the current mode, in device pixels
    core::Point logicalPosition;    // xdg_output's, where offered
    core::Size logicalSize;
    bool logical = false;           // xdg_output told its logical place
    int scale = 1;                  // wl_output's integer scale
    // The output's rectangle in the layout's coordinates.
    core::Rect area() const;
};

class Context {
public:
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;      // the keyboard part's (wayland_keyboard), when present
    xdg_wm_base* wmBase = nullptr;        // for popups and other windows
    zwlr_layer_shell_v1* layerShell = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    wp_fractional_scale_manager_v1* fractionalScale = nullptr;
    // The pointer's own movements: what a held button's drag follows, since
    // compositors differ in where they put a grabbed surface's positions
    // once the surface has moved (sway: where it was at the press).
    zwp_relative_pointer_manager_v1* relativePointer = nullptr;
    zwp_relative_pointer_v1* relative = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;  // in the order the compositor announced them

    const Output* outputOf(const wl_output* o) const;
    // Ends the program with one line when the connection is lost.
    [[noreturn]] void lost() const;
};

// Connects to the compositor WAYLAND_DISPLAY names (libwayland's default
// wayland-0 without it) and takes its globals; false, with the reason, when
// there is none or it lacks what the backend needs (wl_shm, a layer shell).
bool open(std::string& why);
Context& context();  // after a successful open()

// The Wayland backend's Platform (wayland_platform.cpp).
Platform& backend();

}  // namespace platform::wayland
