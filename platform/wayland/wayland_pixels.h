// A 32-bit ARGB pixel buffer as wl_shm's ARGB8888 holds it (premultiplied
// alpha, 0xAARRGGBB in native order), and the colour conversion into it.
// The menu, the message box and their text draw into such buffers.
#pragma once
#include <cstdint>

#include "core/color.h"
#include "core/geometry.h"

namespace platform::wayland {

struct PixelBuffer {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int stride = 0;  // pixels per row
    core::Rect bounds() const { return {0, 0, width, height}; }
    std::uint32_t* row(int y) const { return pixels + std::size_t(y) * stride; }
};

// An opaque pixel of colour c (core's 0x00BBGGRR).
constexpr std::uint32_t opaque(core::Color c) {
    return 0xFF000000u | (core::red(c) << 16) | (core::green(c) << 8) | core::blue(c);
}

// dst covered by the opaque colour src to `coverage` (0..255), as an
// antialiased glyph's edge blends into what is below it.
constexpr std::uint32_t blend(std::uint32_t dst, std::uint32_t src, unsigned coverage) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        unsigned d = (dst >> shift) & 0xFF, s = (src >> shift) & 0xFF;
        out |= ((s * coverage + d * (255 - coverage) + 127) / 255) << shift;
    }
    return out;
}

void fillRect(const PixelBuffer& b, const core::Rect& r, core::Color c);

}  // namespace platform::wayland
