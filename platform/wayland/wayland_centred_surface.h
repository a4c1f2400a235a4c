// A surface of its own for the about window and the error box: a layer
// surface on the overlay layer with no anchor, which the compositor centres
// on the output, taking the keyboard while it is shown; painted by its owner
// into a shared-memory buffer at the density.
#pragma once
#include <functional>

#include "core/geometry.h"
#include "platform/wayland/wayland_pixels.h"
#include "platform/wayland/wayland_painted_surface.h"

struct wl_surface;
struct zwlr_layer_surface_v1;

namespace platform::wayland {

class CentredSurface {
public:
    // size: in pixels at the density; `role` names the surface to the
    // compositor (the layer shell's namespace).
    CentredSurface(core::Size size, int density, const char* role, std::function<void(const PixelBuffer&)> paint,
                   std::function<void()> closed);
    ~CentredSurface();
    CentredSurface(const CentredSurface&) = delete;
    CentredSurface& operator=(const CentredSurface&) = delete;

    void repaint() { painted_.repaint(); }  // now, or once configured and a buffer is free
    wl_surface* surface() const { return painted_.surface(); }

    // The compositor's answers (public for the C callbacks).
    void configured(std::uint32_t serial);
    void closed() { if (closed_) closed_(); }

private:
    PaintedSurface painted_;
    std::function<void()> closed_;
    zwlr_layer_surface_v1* layer_ = nullptr;
};

}  // namespace platform::wayland
