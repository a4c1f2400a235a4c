#include "core/shape_builder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace core {

// Truncating w / h scaled sizes must match a platform that computes them on
// the x87 (64-bit mantissa): 150 x (double)(1/3) is 49.99.. there, 50 in double.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "destinationRect needs a long double of at least 64 mantissa bits");

Rect destinationRect(int w, int h, int cw, int ch, bool stretch, bool proportional, bool center) {
    int width = w, height = h;
    if (stretch || (proportional && (w > cw || h > ch))) {
        width = cw;
        height = ch;
        if (proportional && w > 0 && h > 0) {
            const double a = static_cast<double>(w) / h;
            const long double ax = a;
            auto across = [&] { return static_cast<int>(static_cast<long double>(ch) * ax); };
            auto down = [&] { return static_cast<int>(static_cast<long double>(cw) / ax); };
            if (w > h) {
                width = cw;
                height = down();
                if (height > ch) height = ch, width = across();
            } else {
                height = ch;
                width = across();
                if (width > cw) width = cw, height = down();
            }
        }
    }
    Rect r{0, 0, width, height};
    return center ? r.offset((cw - width) / 2, (ch - height) / 2) : r;
}

namespace {

// The first index from i on (up to n) whose pixel is not (Key true) or is
// (Key false) the key colour. Short runs go pixel by pixel; once a run is
// longer than eight pixels, groups of eight are tested with one branch.
template <bool Key, class At>
int skipRun(int i, int n, Color key, Color mask, At at) {
    auto is = [&](int j) { return int(((at(j) & mask) == key) == Key); };  // int: the groups below test eight with one branch
    for (const int shortEnd = std::min(n, i + 8); i < shortEnd; ++i)
        if (!is(i)) return i;
    while (i + 8 <= n && (is(i) & is(i + 1) & is(i + 2) & is(i + 3) & is(i + 4) & is(i + 5) & is(i + 6) & is(i + 7)))
        i += 8;
    while (i < n && is(i)) ++i;
    return i;
}

// skipRun over contiguous pixels: past the first eight, groups of eight are
// compared as two 16-byte vectors (four pixels to an operation) and tested
// with one branch.
template <bool Key>
int skipRunContiguous(int i, int n, Color key, Color mask, const Color* p) {
    for (const int shortEnd = std::min(n, i + 8); i < shortEnd; ++i)
        if (((p[i] & mask) == key) != Key) return i;
    using V4 = std::uint32_t __attribute__((vector_size(16)));
    for (; i + 8 <= n; i += 8) {
        V4 a, b;
        std::memcpy(&a, p + i, sizeof a);
        std::memcpy(&b, p + i + 4, sizeof b);
        V4 all = Key ? ((a & mask) == key) & ((b & mask) == key) : ((a & mask) != key) & ((b & mask) != key);
        std::uint64_t half[2];
        std::memcpy(half, &all, sizeof half);
        if ((half[0] & half[1]) != ~std::uint64_t{0}) break;  // a lane is -1 where its pixel matched
    }
    while (i < n && ((p[i] & mask) == key) == Key) ++i;
    return i;
}

// Adds the runs of pixels [0, n) that differ from key under mask, as runs of
// row y starting at column x0; at(i) reads pixel i.
template <class At>
void addNonKeyRuns(Region::Builder& out, int y, int x0, int n, Color key, Color mask, At at) {
    for (int i = 0; i < n;) {
        const int start = skipRun<true>(i, n, key, mask, at);
        i = skipRun<false>(start, n, key, mask, at);
        out.addRun(y, x0 + start, x0 + i);
    }
}

}  // namespace

// Equivalent to drawing the source scaled into dest on a working surface and
// taking the key runs of each row away from client ∩ dest, without the
// surface: each pixel of client ∩ dest is read straight from the source pixel
// that the scaled copy (nearestSourceIndex) would put there, and the
// non-key runs go row by row into a Builder.
Region buildControlShape(const Surface& source, Size client, const Rect& dest, PixelFormat workingFormat) {
    const Rect a = source.bounds();
    if (client.width <= 0 || client.height <= 0 || a.empty()) return {};
    const Rect area = intersect(Rect{0, 0, client.width, client.height}, dest);
    if (area.empty()) return {};

    // Compare as the working surface stores colours: under its format's mask.
    const Color mask = significantBits(workingFormat);
    const Color key = source.pixel(a.left, a.bottom - 1) & mask;
    const int sw = a.width(), sh = a.height(), dw = dest.width(), dh = dest.height();
    const int n = area.width();
    const Color* px = source.data().data();

    std::vector<int> cols;  // source column per column of area, when scaled across
    if (sw != dw) {
        cols.reserve(n);
        for (int x = area.left; x < area.right; ++x) cols.push_back(nearestSourceIndex(x - dest.left, sw, dw));
    }
    Region::Builder out;
    for (int y = area.top; y < area.bottom; ++y) {
        const Color* row = px + static_cast<std::size_t>(nearestSourceIndex(y - dest.top, sh, dh)) * sw;
        if (cols.empty()) {
            const Color* p = row + (area.left - dest.left);
            for (int i = 0; i < n;) {
                const int start = skipRunContiguous<true>(i, n, key, mask, p);
                i = skipRunContiguous<false>(start, n, key, mask, p);
                out.addRun(y, area.left + start, area.left + i);
            }
        } else {
            const int* c = cols.data();
            addNonKeyRuns(out, y, area.left, n, key, mask, [row, c](int i) { return row[c[i]]; });
        }
    }
    return out.finish();
}

Point shapeOffset(Rect outerWindowRect, Size clientSize, Point controlLeftTop) {
    const int side = (outerWindowRect.width() - clientSize.width) / 2;
    return {side + controlLeftTop.x, (outerWindowRect.height() - clientSize.height) - side + controlLeftTop.y};
}

}  // namespace core
