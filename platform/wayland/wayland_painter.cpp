// The painter of a window's picture.
// Implements: rectangles and pictures scaled as core scales them
// (Surface::fill, Surface::stretchFrom), clipped to the damage; text through
// wayland_text. Lacks: a kept copy of pictures (keepsImage is false: the
// owner keeps their pixels, which are drawn from each time).
#include "platform/wayland/wayland_painter.h"

#include "platform/wayland/wayland_text.h"

namespace platform::wayland {

void WaylandPainter::fillRect(const core::Rect& r, core::Color c) { target_.fill(core::intersect(r, clip_), c); }

void WaylandPainter::drawImage(const core::Surface& src, const core::Rect& dst) {
    if (dst.empty() || src.width() <= 0 || src.height() <= 0) return;
    target_.stretchFrom(src, src.bounds(), dst, clip_);
}

bool WaylandPainter::keepsImage(const core::Surface&, core::Size) { return false; }

void WaylandPainter::drawText(const Font& f, int x, int y, std::string_view utf8, core::Color c) {
    texts_.emplace_back(utf8);
    wayland::drawText(target_, clip_, f, x, y, utf8, c, density_);
}

}  // namespace platform::wayland
