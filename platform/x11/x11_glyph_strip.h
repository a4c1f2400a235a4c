// Pre-rendered glyphs the program carries (core/glyph_strip.h), drawn on X:
// the readout's characters (resources/gen/readout_glyphs.c) and the menu's
// and message box's (every character of the shipped catalogs, generated at
// build time), a strip for each density factor the program is drawn for.
// Text in a strip's font made only of its characters is measured and drawn
// from it, with no font library.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "core/glyph_strip.h"
#include "platform/platform.h"

namespace platform::x11 {

using core::nextCodePoint;

class GlyphStrip {
public:
    explicit GlyphStrip(std::span<const std::uint8_t> bytes) : data_(bytes) {}
    GlyphStrip(const GlyphStrip&) = delete;
    GlyphStrip& operator=(const GlyphStrip&) = delete;

    bool valid() const { return data_.valid(); }
    // True when f is the strip's font and every character of utf8 is in it.
    bool covers(const Font& f, std::string_view utf8) const {
        return data_.covers(f.family, f.pixelHeight, f.bold, utf8);
    }
    // The width of utf8 (its advances) and the font's height, as Xft gives them.
    core::Size extent(std::string_view utf8) const { return data_.extent(utf8); }
    int ascent() const { return data_.ascent(); }
    const core::GlyphStrip& data() const { return data_; }

    // Draws covered text with its cell's top-left at (x, y) in `pixel`, through
    // gc and its clip, as a stippled fill per glyph from a 1-bit server pixmap
    // uploaded at the first draw: only the glyphs' set pixels are touched.
    void draw(Display* d, Drawable target, GC gc, int x, int y, std::string_view utf8, unsigned long pixel);
    // The same through the RENDER extension, as Xft draws: the strip's glyphs
    // in a glyph set of one bit per pixel (sent at the first draw), composited
    // with `source` onto `target`, clipped as the picture is. False when the
    // display has no RENDER.
    bool render(Display* d, unsigned long target, unsigned long source, int x, int y, std::string_view utf8);

private:
    core::GlyphStrip data_;
    Display* uploadedTo_ = nullptr;
    Pixmap pixmap_ = 0;
    Display* glyphSetOn_ = nullptr;
    unsigned long glyphSet_ = 0;

    void upload(Display* d, Drawable target);
    bool uploadGlyphSet(Display* d);
};

// The strip the program carries for a screen of `scale` times the density:
// the readout's font at scale times its height (resource READOUT_GLYPHS@scale,
// READOUT_GLYPHS at 1); invalid when there is none for that factor, so its
// readout goes through the font stack. Each is read at its first use only.
GlyphStrip& readoutGlyphs(int scale);
// The menu's and the message box's font at scale times its height (MENU_GLYPHS@scale).
GlyphStrip& menuGlyphs(int scale);

// True when the display can composite the strips' glyph sets (RENDER on a
// TrueColor visual, where Xft composites too).
bool canRenderGlyphs(Display* d, Visual* v);

}  // namespace platform::x11
