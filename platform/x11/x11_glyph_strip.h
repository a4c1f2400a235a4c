// The readout's glyph strip (core/glyph_strip.h) drawn on the X server: the
// strip's bits go there once, as a 1-bit pixmap each glyph is stippled from.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "core/glyph_strip.h"
#include "platform/platform.h"

namespace platform::x11 {

class GlyphStrip {
public:
    // Reads the generator's layout (core/glyph_strip.h); a strip that does
    // not follow it is invalid and covers nothing.
    explicit GlyphStrip(std::span<const std::uint8_t> bytes) : strip_(bytes) {}
    GlyphStrip(const GlyphStrip&) = delete;
    GlyphStrip& operator=(const GlyphStrip&) = delete;

    bool valid() const { return strip_.valid(); }
    // True when f is the strip's font and every character of utf8 is in it.
    bool covers(const Font& f, std::string_view utf8) const {
        return strip_.covers(f.family, f.pixelHeight, f.bold, utf8);
    }
    // The width of utf8 (its advances) and the font's height, as Xft gives them.
    core::Size extent(std::string_view utf8) const { return strip_.extent(utf8); }
    int ascent() const { return strip_.ascent(); }
    // Draws covered text with its cell's top-left at (x, y) in `pixel`, through
    // gc and its clip; only the glyphs' set pixels are touched. The strip goes
    // to the server once, at the first draw on this display.
    void draw(Display* d, Drawable target, GC gc, int x, int y, std::string_view utf8, unsigned long pixel);

private:
    core::GlyphStrip strip_;
    Display* uploadedTo_ = nullptr;
    Pixmap pixmap_ = 0;

    void upload(Display* d, Drawable target);
};

// The strip the program carries for a screen of `scale` times the density:
// the readout's font at scale times its height (resource READOUT_GLYPHS@scale,
// READOUT_GLYPHS at 1); invalid when there is none for that factor, so its
// readout goes through the font stack. Each is read at its first use only.
GlyphStrip& readoutGlyphs(int scale);

using core::nextCodePoint;

}  // namespace platform::x11
