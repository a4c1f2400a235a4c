// Pre-rendered glyphs of one font at one pixel height, as the resource
// generator writes them (resources/gen/readout_glyphs.c): reading and
// checking the layout, coverage of a text, its extent, each glyph's place in
// the strip. Drawing is the backend's (it uploads the strip's rows once).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "core/color.h"
#include "core/geometry.h"
#include "core/surface.h"

namespace core {

// The code points of utf8 one by one; false at the end or at a malformed sequence.
bool nextCodePoint(std::string_view utf8, std::size_t& i, char32_t& c);

class GlyphStrip {
public:
    struct Glyph {
        int x, width, height;  // its bitmap: columns x.. of rows 0..height-1 of the strip
        int left, top;         // from the pen on the baseline to the bitmap's left column and top row
        int advance;
    };

    // Reads the generator's layout; a strip that does not follow it is
    // invalid and covers nothing.
    explicit GlyphStrip(std::span<const std::uint8_t> bytes);

    bool valid() const { return count_ > 0; }
    // True when the font is the strip's and every character of utf8 is in it.
    bool covers(std::string_view family, int pixelHeight, bool bold, std::string_view utf8) const;
    // True when c is in the strip.
    bool has(char32_t c) const;
    bool find(char32_t c, Glyph& g) const;
    // The width of utf8 (its advances) and the font's height, as Xft gives them.
    Size extent(std::string_view utf8) const;
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int count() const { return count_; }
    char32_t codeAt(int index) const;  // the strip's characters by rising code point
    std::string_view family() const { return family_; }
    int pixelHeight() const { return pixelHeight_; }
    bool bold() const { return bold_; }
    // The strip's rows: height() rows of rowBytes(), leftmost pixel in the high bit.
    std::span<const std::uint8_t> bits() const { return bits_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int rowBytes() const { return (width_ + 7) / 8; }
    bool bit(int x, int y) const { return (bits_[std::size_t(y) * rowBytes() + std::size_t(x) / 8] >> (7 - x % 8)) & 1; }

    // Covered text with its cell's top-left at (x, y) in colour c, inside
    // clip, for a backend that draws into its own buffer: only the glyphs'
    // set pixels are written, as Xft's unantialiased glyphs do.
    void draw(Surface& target, const Rect& clip, int x, int y, std::string_view utf8, Color c) const;

private:
    std::span<const std::uint8_t> records_;  // 12 bytes a glyph, by rising code point
    std::span<const std::uint8_t> bits_;
    std::string_view family_;
    int pixelHeight_ = 0, ascent_ = 0, descent_ = 0, count_ = 0, width_ = 0, height_ = 0;
    bool bold_ = false;
};

}  // namespace core
