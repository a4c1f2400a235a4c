// Off-screen pixel surfaces. A surface stores colours in the pixel format of
// the screen it was made compatible with, so a 16-bit screen's surface keeps
// 5-6-5 colours and compares them that way, as that screen would.
#pragma once
#include <cstdint>
#include <vector>

#include "core/color.h"
#include "core/geometry.h"

namespace core {

enum class PixelFormat { Rgb24, Rgb565 };

// The colour a pixel of this format keeps when c is stored into it: 24 bits
// as they are; 5-6-5 keeps the top bits of each channel and expands them back
// by repeating their high bits, as a 16-bit display shows them.
Color quantize(Color c, PixelFormat f);

// The bits of a colour that a pixel of this format keeps: two colours are
// stored the same exactly when they agree under this mask.
constexpr Color significantBits(PixelFormat f) {
    return f == PixelFormat::Rgb565 ? 0xF8FCF8u : 0xFFFFFFu;
}

// The source index that destination index i (0 <= i < dstLen) samples when
// srcLen pixels are scaled to dstLen by nearest pixel: the one under the
// centre of the destination pixel. Identity when the lengths agree.
constexpr int nearestSourceIndex(int i, int srcLen, int dstLen) {
    return static_cast<int>((2LL * i + 1) * srcLen / (2LL * dstLen));
}

class Surface {
public:
    Surface() = default;
    Surface(int width, int height, PixelFormat format = PixelFormat::Rgb24, Color fill = 0);
    // Takes `pixels` (width * height colours, row-major, top row first) as
    // its own, stored quantised: a decoder writes whole rows, never a pixel
    // at a time. Missing pixels are black, extra ones dropped.
    Surface(int width, int height, std::vector<Color> pixels, PixelFormat format = PixelFormat::Rgb24);
    // The same for pixels the caller made as 24-bit colours (none above
    // 0xFFFFFF, exactly width * height of them): taken as they are, with no
    // pass over them. Checked in debug builds.
    struct Rgb24Pixels {};
    Surface(int width, int height, std::vector<Color> pixels, Rgb24Pixels);
    // A copy is a new surface with an id of its own; assigning replaces the
    // content and counts as a change of the target (its id stays).
    Surface(const Surface& o);
    Surface(Surface&& o) noexcept;
    Surface& operator=(const Surface& o);
    Surface& operator=(Surface&& o) noexcept;

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    Rect bounds() const { return {0, 0, width_, height_}; }

    Color pixel(int x, int y) const;          // kNoColor outside
    void setPixel(int x, int y, Color c);     // ignored outside; stored quantised
    void fill(const Rect& r, Color c);        // clipped

    // Copies src's rectangle srcRect into dst on this surface, scaled to dst's
    // size by nearest source pixel (nearestSourceIndex; a plain copy when the
    // sizes agree), clipped to this surface. Destination pixels whose source
    // pixel lies outside src are left as they are. Empty rectangles copy
    // nothing (no mirroring). src may be this surface.
    void stretchFrom(const Surface& src, const Rect& srcRect, const Rect& dst);
    // The same, writing only the pixels inside clip (a paint's dirty rectangle).
    void stretchFrom(const Surface& src, const Rect& srcRect, const Rect& dst, const Rect& clip);

    const std::vector<Color>& data() const { return px_; }  // row-major, top row first

    // Gives the pixels' memory back, keeping size, format, id and generation,
    // for an owner that can make the same pixels again: a released surface
    // reads kNoColor, data() is empty, writes and copies from it do nothing.
    void releasePixels();
    bool released() const { return px_.empty() && width_ > 0 && height_ > 0; }
    // The pixels again, from `same` (a surface of this size and format made
    // from the same source); id and generation stay, as the content does.
    void restorePixels(Surface&& same);

    // Identity and change count, so a backend can keep a converted copy.
    // setPixel, fill and stretchFrom count a change when they write a pixel.
    std::uint64_t id() const { return id_; }
    std::uint64_t generation() const { return generation_; }

private:
    std::uint64_t id_ = nextId();
    std::uint64_t generation_ = 0;
    static std::uint64_t nextId();
    int width_ = 0, height_ = 0;
    PixelFormat format_ = PixelFormat::Rgb24;
    std::vector<Color> px_;
};

}  // namespace core
