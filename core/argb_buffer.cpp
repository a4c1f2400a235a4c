// ARGB pixels from a surface and its region.
// Implements: colours (red low, as core keeps them) to 0xAARRGGBB, alpha
// from the region's spans row by row. Lacks: partial alpha (a region is
// all or nothing).
#include "core/argb_buffer.h"

#include <algorithm>

namespace core {

namespace {

std::uint32_t opaque(Color c) { return 0xFF000000u | red(c) << 16 | green(c) << 8 | blue(c); }

// The region's spans on row y, clipped to [left, right); the whole row without a region.
template <class F>
void insideSpans(const Region* region, int y, int left, int right, F each) {
    if (!region) return each(left, right);
    for (const Region::Band& b : region->bands()) {
        if (y < b.top || y >= b.bottom) continue;
        for (const Region::Span& s : b.spans) {
            int l = std::max(s.left, left), r = std::min(s.right, right);
            if (l < r) each(l, r);
        }
        return;
    }
}

}  // namespace

void writeArgb(const Surface& pixels, const Region* region, const Rect& rect, std::uint32_t* dst, int stride) {
    Rect r = intersect(rect, pixels.bounds());
    if (r.empty() || pixels.released()) return;
    const auto& px = pixels.data();
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint32_t* row = dst + std::size_t(y) * std::size_t(stride);
        std::fill(row + r.left, row + r.right, 0u);
        const Color* src = px.data() + std::size_t(y) * std::size_t(pixels.width());
        insideSpans(region, y, r.left, r.right, [&](int l, int rr) {
            for (int x = l; x < rr; ++x) row[x] = opaque(src[x]);
        });
    }
}

}  // namespace core
