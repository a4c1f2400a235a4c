// A window's picture as the 32-bit ARGB pixels a compositor shows (Wayland's
// wl_shm ARGB8888, premultiplied): opaque inside the window's region, fully
// transparent outside it, so that the desktop shows where the picture has
// its key colour, which is what the region leaves out.
#pragma once
#include <cstdint>

#include "core/region.h"
#include "core/surface.h"

namespace core {

// Writes rect of `pixels` into dst (its rows `stride` pixels apart, laid out
// as pixels is): a pixel is opaque where `region` (nullptr: the whole
// window) holds it, and 0 (transparent black) elsewhere.
void writeArgb(const Surface& pixels, const Region* region, const Rect& rect, std::uint32_t* dst, int stride);

}  // namespace core
