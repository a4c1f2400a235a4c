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

// The colour a pixel of this format keeps when c is stored into it.
Color quantize(Color c, PixelFormat f);

class Surface {
public:
    Surface() = default;
    Surface(int width, int height, PixelFormat format = PixelFormat::Rgb24, Color fill = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    Rect bounds() const { return {0, 0, width_, height_}; }

    Color pixel(int x, int y) const;          // CLR_INVALID outside
    void setPixel(int x, int y, Color c);     // ignored outside; stored quantised
    void fill(const Rect& r, Color c);        // clipped

    // Copies src's rectangle srcRect into dst on this surface, scaled to dst's
    // size by nearest source pixel (a plain copy when the sizes agree),
    // clipped to this surface.
    void stretchFrom(const Surface& src, const Rect& srcRect, const Rect& dst);

    const std::vector<Color>& data() const { return px_; }  // row-major, top row first

    // Identity and change count, so a backend can keep a converted copy.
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
