// A wl_surface whose pixels our own code paints at the density, into
// shared-memory buffers: what the menu's levels and the centred surfaces
// share. The owner gives it a role and tells it the role's first configure.
#pragma once
#include <functional>

#include "core/geometry.h"
#include "platform/wayland/wayland_pixels.h"
#include "platform/wayland/wayland_shm.h"

struct wl_surface;

namespace platform::wayland {

class PaintedSurface {
public:
    // size: in pixels at the density.
    PaintedSurface(core::Size size, int density, std::function<void(const PixelBuffer&)> paint);
    ~PaintedSurface();  // after the owner has destroyed the role
    PaintedSurface(const PaintedSurface&) = delete;
    PaintedSurface& operator=(const PaintedSurface&) = delete;

    wl_surface* surface() const { return surface_; }
    core::Size size() const { return size_; }
    // The size in the layout's units, which the roles are given.
    core::Size units() const { return {(size_.width + s_ - 1) / s_, (size_.height + s_ - 1) / s_}; }
    void configured();  // the role's configure was acked: the first one paints
    void repaint();     // now, or once configured and a buffer is free

private:
    std::function<void(const PixelBuffer&)> paint_;
    core::Size size_;
    int s_;
    wl_surface* surface_ = nullptr;
    ShmBuffers buffers_;
    bool configured_ = false;
    bool pending_ = true;  // a paint waits for the configure or a buffer
};

}  // namespace platform::wayland
