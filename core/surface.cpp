/*
 * Keeps a row-major pixel buffer whose stored colours are already in the surface's format. Writers
 * quantise on the way in, so reads and same-format copies need no conversion. Writes and
 * assignments raise the generation while the id stays, which lets a holder of a converted copy
 * notice a change. Releasing and restoring the pixels leave both alone, and the released state is
 * recognised by an empty buffer with a non-zero size.
 */
#include "core/surface.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <utility>

namespace core {

namespace {
// Repeating the high bits makes the range reach both ends: 31 becomes 248 | 7 = 255, and 16
// becomes 128 | 4 = 132.
unsigned expand5(unsigned v5) { return (v5 << 3) | (v5 >> 2); }
unsigned expand6(unsigned v6) { return (v6 << 2) | (v6 >> 4); }
}  // namespace

Color quantize(Color c, PixelFormat f) {
    if (f == PixelFormat::Rgb24) return c & 0xFFFFFFu;
    // A channel value of 200 is stored as 206 in red or blue (25 expanded) and as 203 in green (50
    // expanded). Quantising such a result again leaves it unchanged.
    return rgb(expand5(red(c) >> 3), expand6(green(c) >> 2), expand5(blue(c) >> 3));
}

std::uint64_t Surface::nextId() {
    static std::atomic<std::uint64_t> counter{0};
    // Relaxed order is enough because only the uniqueness of the number matters, also between
    // threads; ids start at 1.
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

Surface::Surface(int width, int height, PixelFormat format, Color fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format),
      px_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), quantize(fill, format)) {}

Surface::Surface(int width, int height, std::vector<Color> pixels, PixelFormat format)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format), px_(std::move(pixels)) {
    px_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    if (format_ == PixelFormat::Rgb24)
        for (Color& c : px_) c &= 0xFFFFFFu;  // as quantize: no stored colour is kNoColor
    else
        for (Color& c : px_) c = quantize(c, format_);
}

Surface::Surface(int width, int height, std::vector<Color> pixels, Rgb24Pixels)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(PixelFormat::Rgb24), px_(std::move(pixels)) {
    // pixel() and the copies check against width_ and height_, not px_.size(), so the count has to
    // match exactly.
    assert(px_.size() == static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    assert(std::all_of(px_.begin(), px_.end(), [](Color c) { return c <= 0xFFFFFFu; }));
}

// id_ and generation_ are left to their member initialisers, which give the copy a fresh id and
// generation 0.
Surface::Surface(const Surface& o) : width_(o.width_), height_(o.height_), format_(o.format_), px_(o.px_) {}

Surface::Surface(Surface&& o) noexcept
    : width_(o.width_), height_(o.height_), format_(o.format_), px_(std::move(o.px_)) {
    // A zero size makes the emptied source an empty surface; with its old size and no pixels it
    // would count as released. Its generation rises because its content is gone while its id
    // stays.
    o.width_ = o.height_ = 0;
    o.px_.clear();
    ++o.generation_;
}

Surface& Surface::operator=(const Surface& o) {
    if (this != &o) {
        width_ = o.width_;
        height_ = o.height_;
        format_ = o.format_;
        px_ = o.px_;
        ++generation_;
    }
    return *this;
}

Surface& Surface::operator=(Surface&& o) noexcept {
    // Without this test a self-move would go on to clear its own pixels.
    if (this != &o) {
        width_ = o.width_;
        height_ = o.height_;
        format_ = o.format_;
        px_ = std::move(o.px_);
        ++generation_;
        o.width_ = o.height_ = 0;
        o.px_.clear();
        ++o.generation_;
    }
    return *this;
}

void Surface::releasePixels() {
    // Swapping with a temporary frees the memory, whereas clear() would keep the capacity.
    std::vector<Color>().swap(px_);
}

void Surface::restorePixels(Surface&& same) {
    // On a mismatch nothing is taken over, so a released surface stays released.
    if (same.width_ != width_ || same.height_ != height_ || same.format_ != format_) return;
    px_ = std::move(same.px_);
}

Color Surface::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || released()) return kNoColor;
    return px_[static_cast<std::size_t>(y) * width_ + x];
}

void Surface::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || released()) return;
    px_[static_cast<std::size_t>(y) * width_ + x] = quantize(c, format_);
    ++generation_;
}

void Surface::fill(const Rect& r, Color c) {
    // Clipping first keeps the row iterators below inside px_.
    Rect a = intersect(r, bounds());
    if (a.empty() || released()) return;
    Color q = quantize(c, format_);
    for (int y = a.top; y < a.bottom; ++y) {
        auto row = px_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
        std::fill(row + a.left, row + a.right, q);
    }
    ++generation_;
}

void Surface::stretchFrom(const Surface& src, const Rect& srcRect, const Rect& dst) {
    stretchFrom(src, srcRect, dst, bounds());
}

void Surface::stretchFrom(const Surface& src, const Rect& srcRect, const Rect& dst, const Rect& clipRect) {
    if (&src == this) {  // the copy reads pixels it may already have overwritten
        Surface copy(src);
        stretchFrom(copy, srcRect, dst, clipRect);
        return;
    }
    const Rect clip = intersect(clipRect, bounds());
    // Past this point dw and dh are positive, so nearestSourceIndex never divides by zero, and
    // both surfaces have pixels to index.
    if (srcRect.empty() || dst.empty() || released() || src.released()) return;
    const int sw = srcRect.width(), sh = srcRect.height(), dw = dst.width(), dh = dst.height();

    // Destination columns and rows whose source pixel lies inside src.
    std::vector<int> cols;  // source x per column of [x0, x1)
    const int x0 = std::max(dst.left, clip.left), x1 = std::min(dst.right, clip.right);
    // This also guarantees that cols is not empty, which cols.front() below depends on.
    if (x0 >= x1) return;
    cols.reserve(x1 - x0);
    // The column mapping is the same for every row, so it is computed once. Scaling 2 source
    // columns to 4 gives offsets 0, 0, 1, 1.
    for (int x = x0; x < x1; ++x) cols.push_back(srcRect.left + nearestSourceIndex(x - dst.left, sw, dw));

    // Values stored in src are exact in src's format; only 24 -> 565 changes them.
    const bool convert = format_ == PixelFormat::Rgb565 && src.format_ != PixelFormat::Rgb565;
    // Only the widths have to agree: the source row is looked up for each y, so a vertically
    // scaled copy can still move whole runs.
    const bool plain = sw == dw && !convert;
    bool wrote = false;
    for (int y = std::max(dst.top, clip.top), yEnd = std::min(dst.bottom, clip.bottom); y < yEnd; ++y) {
        const int sy = srcRect.top + nearestSourceIndex(y - dst.top, sh, dh);
        if (sy < 0 || sy >= src.height_) continue;
        const Color* in = src.px_.data() + static_cast<std::size_t>(sy) * src.width_;
        Color* out = px_.data() + static_cast<std::size_t>(y) * width_;
        if (plain) {  // one contiguous run of source columns, clipped to src
            // cols.front() is the source column for x0. With x0 = 5, cols.front() = -2 and a
            // source 10 wide, first is 7, which reads source column 0, and last is at most 17.
            int first = std::max(x0, x0 + (0 - cols.front()));
            int last = std::min(x1, x0 + (src.width_ - cols.front()));
            if (first < last) {
                std::copy(in + cols[first - x0], in + cols[first - x0] + (last - first), out + first);
                wrote = true;
            }
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            const int sx = cols[x - x0];
            if (sx < 0 || sx >= src.width_) continue;
            out[x] = convert ? quantize(in[sx], format_) : in[sx];
            wrote = true;
        }
    }
    // One call counts as one change however many pixels it wrote, and as none if every source
    // pixel fell outside src.
    if (wrote) ++generation_;
}

}  // namespace core
