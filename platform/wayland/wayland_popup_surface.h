// One level of a menu: an xdg_popup of the clock's layer surface (the top
// level) or of the level below it (a submenu), placed by the compositor
// from an anchor rectangle as the X11 menu places itself (flipped, then
// slid, to stay on the output), grabbing the seat, painted by its owner
// into a shared-memory buffer at the density.
#pragma once
#include <functional>

#include "core/geometry.h"
#include "platform/wayland/wayland_pixels.h"
#include "platform/wayland/wayland_painted_surface.h"

struct wl_surface;
struct xdg_surface;
struct xdg_popup;
struct zwlr_layer_surface_v1;

namespace platform::wayland {

struct PopupPlace {
    // Exactly one parent: the layer surface (a top level) or a popup's xdg_surface.
    zwlr_layer_surface_v1* layer = nullptr;
    xdg_surface* parent = nullptr;
    core::Rect anchor;       // the parent's coordinates, layout units
    core::Point offset;      // from the anchor's corner, layout units
    bool beside = false;     // a submenu: right of the anchor (left when no room); else below its top-left
    core::Size size;         // in pixels at the density
    int density = 1;
};

class PopupSurface {
public:
    PopupSurface(const PopupPlace& p, std::function<void(const PixelBuffer&)> paint, std::function<void()> dismissed);
    ~PopupSurface();
    PopupSurface(const PopupSurface&) = delete;
    PopupSurface& operator=(const PopupSurface&) = delete;

    void repaint() { painted_.repaint(); }  // now, or once placed and a buffer is free
    wl_surface* surface() const { return painted_.surface(); }
    xdg_surface* xdg() const { return xdg_; }

    // The compositor's answers (public for the C callbacks).
    void configured(std::uint32_t serial);
    void dismissed() { if (dismissed_) dismissed_(); }

private:
    PaintedSurface painted_;
    std::function<void()> dismissed_;
    xdg_surface* xdg_ = nullptr;
    xdg_popup* popup_ = nullptr;
};

}  // namespace platform::wayland
