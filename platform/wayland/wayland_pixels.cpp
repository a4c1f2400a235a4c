// Fills of the ARGB buffers; see wayland_pixels.h.
#include "platform/wayland/wayland_pixels.h"

#include <algorithm>

namespace platform::wayland {

void fillRect(const PixelBuffer& b, const core::Rect& r, core::Color c) {
    core::Rect in = core::intersect(r, b.bounds());
    const std::uint32_t p = opaque(c);
    for (int y = in.top; y < in.bottom; ++y) std::fill(b.row(y) + in.left, b.row(y) + in.right, p);
}

}  // namespace platform::wayland
