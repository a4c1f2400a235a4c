// The readout's characters, pre-rendered from its font by the resource
// generator (resources/gen/readout_glyphs.c), a strip for each density factor
// the program is drawn for: text in that font made only of those characters
// is measured and drawn from them, with no font library. This is the strip's
// layout and its drawing into a surface; a backend that draws on its server
// (X11) takes the glyphs' places from here.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "core/color.h"
#include "core/surface.h"

namespace core {

// The code points of utf8 one by one; false at the end or at a malformed sequence.
bool nextCodePoint(std::string_view utf8, std::size_t& i, char32_t& c);

class GlyphStrip {
public:
    struct Glyph {
        int x, width, height, left, top, advance;  // x: the glyph's column in the strip
    };

    // Reads the generator's layout; a strip that does not follow it is
    // invalid and covers nothing.
    explicit GlyphStrip(std::span<const std::uint8_t> bytes);
    GlyphStrip(const GlyphStrip&) = delete;
    GlyphStrip& operator=(const GlyphStrip&) = delete;

    bool valid() const { return count_ > 0; }
    // True when the font (family, pixel height, bold) is the strip's and every
    // character of utf8 is in it.
    bool covers(std::string_view family, int pixelHeight, bool bold, std::string_view utf8) const;
    // The width of utf8 (its advances) and the font's height, as Xft gives them.
    Size extent(std::string_view utf8) const;
    int ascent() const { return ascent_; }
    bool find(char32_t c, Glyph& g) const;

    // The strip's rows, MSB first, (width + 7) / 8 bytes a row.
    std::span<const std::uint8_t> bits() const { return bits_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool bit(int x, int y) const { return (bits_[std::size_t(y) * rowBytes() + std::size_t(x) / 8] >> (7 - x % 8)) & 1; }

    // Covered text with its cell's top-left at (x, y) in colour c, inside
    // clip: only the glyphs' set pixels are written, as Xft's unantialiased
    // glyphs do.
    void draw(Surface& target, const Rect& clip, int x, int y, std::string_view utf8, Color c) const;

private:
    std::span<const std::uint8_t> records_;  // 12 bytes a glyph, by rising code point
    std::span<const std::uint8_t> bits_;
    std::string_view family_;
    int pixelHeight_ = 0, ascent_ = 0, descent_ = 0, count_ = 0, width_ = 0, height_ = 0;
    bool bold_ = false;

    std::size_t rowBytes() const { return (std::size_t(width_) + 7) / 8; }
};

}  // namespace core
