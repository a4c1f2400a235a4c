// The readout's characters, pre-rendered from its font by the resource
// generator (resources/gen/readout_glyphs.c), a strip for each density factor
// the program is drawn for: text in that font made only of those characters
// is measured and drawn from them, with no font library.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/platform.h"

namespace platform::x11 {

class GlyphStrip {
public:
    // Reads the generator's layout; a strip that does not follow it is
    // invalid and covers nothing.
    explicit GlyphStrip(std::span<const std::uint8_t> bytes);
    GlyphStrip(const GlyphStrip&) = delete;
    GlyphStrip& operator=(const GlyphStrip&) = delete;

    bool valid() const { return count_ > 0; }
    // True when f is the strip's font and every character of utf8 is in it.
    bool covers(const Font& f, std::string_view utf8) const;
    // The width of utf8 (its advances) and the font's height, as Xft gives them.
    core::Size extent(std::string_view utf8) const;
    int ascent() const { return ascent_; }
    // Draws covered text with its cell's top-left at (x, y) in `pixel`, through
    // gc and its clip; only the glyphs' set pixels are touched. The strip goes
    // to the server once, at the first draw on this display.
    void draw(Display* d, Drawable target, GC gc, int x, int y, std::string_view utf8, unsigned long pixel);

private:
    struct Glyph {
        int x, width, height, left, top, advance;
    };
    std::span<const std::uint8_t> records_;  // 12 bytes a glyph, by rising code point
    std::span<const std::uint8_t> bits_;     // the strip's rows
    std::string_view family_;
    int pixelHeight_ = 0, ascent_ = 0, descent_ = 0, count_ = 0, width_ = 0, height_ = 0;
    bool bold_ = false;
    Display* uploadedTo_ = nullptr;
    Pixmap pixmap_ = 0;

    bool find(char32_t c, Glyph& g) const;
    void upload(Display* d, Drawable target);
};

// The strip the program carries for a screen of `scale` times the density:
// the readout's font at scale times its height (resource READOUT_GLYPHS@scale,
// READOUT_GLYPHS at 1); invalid when there is none for that factor, so its
// readout goes through the font stack. Each is read at its first use only.
GlyphStrip& readoutGlyphs(int scale);

// The code points of utf8 one by one; false at the end or at a malformed sequence.
bool nextCodePoint(std::string_view utf8, std::size_t& i, char32_t& c);

}  // namespace platform::x11
