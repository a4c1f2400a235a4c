// A surface painted by our code; see wayland_painted_surface.h.
// Implements: the buffer scale, whole paints into a free buffer of the pair,
// a paint put off until the first configure or a buffer's release.
#include "platform/wayland/wayland_painted_surface.h"

#include "platform/wayland/wayland_client.h"
#include "platform/wayland/wayland_context.h"

namespace platform::wayland {

PaintedSurface::PaintedSurface(core::Size size, int density, std::function<void(const PixelBuffer&)> paint)
    : paint_(std::move(paint)), size_(size), s_(density < 1 ? 1 : density) {
    surface_ = wl_compositor_create_surface(context().compositor);
    wl_surface_set_buffer_scale(surface_, s_);
    buffers_.resize(size_);
    buffers_.onRelease = [this] { if (pending_ && configured_) repaint(); };
}

PaintedSurface::~PaintedSurface() { wl_surface_destroy(surface_); }

void PaintedSurface::configured() {
    configured_ = true;
    if (pending_) repaint();
}

void PaintedSurface::repaint() {
    pending_ = true;
    if (!configured_) return;
    ShmBuffer* b = buffers_.free();
    if (!b) return;
    pending_ = false;
    paint_(PixelBuffer{b->pixels(), size_.width, size_.height, size_.width});
    b->busy = true;
    wl_surface_attach(surface_, b->buffer(), 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, size_.width, size_.height);
    wl_surface_commit(surface_);
}

}  // namespace platform::wayland
