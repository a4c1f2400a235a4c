// Text from the pre-rendered glyph strip on the X server.
// Implements: drawing as a stippled fill per glyph from a 1-bit server pixmap
// uploaded once, so a glyph sets exactly the pixels its bitmap has, as Xft's
// unantialiased glyphs do; the strip for each density factor, read at its
// first use. Lacks: kerning and shaping (core/glyph_strip), as Xft.
#include "platform/x11/x11_glyph_strip.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/display_scale.h"
#include "platform/posix/posix_resources.h"

namespace platform::x11 {

void GlyphStrip::upload(Display* d, Drawable target) {
    if (uploadedTo_ == d && pixmap_) return;
    std::vector<char> data(strip_.bits().begin(), strip_.bits().end());
    XImage* img = XCreateImage(d, nullptr, 1, XYBitmap, 0, data.data(), strip_.width(), strip_.height(), 8,
                               static_cast<int>((strip_.width() + 7) / 8));
    img->byte_order = MSBFirst;       // as the generator writes the rows
    img->bitmap_bit_order = MSBFirst;
    pixmap_ = XCreatePixmap(d, target, strip_.width(), strip_.height(), 1);
    XGCValues v{};
    v.foreground = 1;
    v.background = 0;
    GC gc = XCreateGC(d, pixmap_, GCForeground | GCBackground, &v);
    XPutImage(d, pixmap_, gc, img, 0, 0, 0, 0, strip_.width(), strip_.height());
    XFreeGC(d, gc);
    img->data = nullptr;  // owned by `data`
    XDestroyImage(img);
    uploadedTo_ = d;
}

void GlyphStrip::draw(Display* d, Drawable target, GC gc, int x, int y, std::string_view utf8, unsigned long pixel) {
    if (!valid() || utf8.empty()) return;
    upload(d, target);
    XGCValues v{};
    v.foreground = pixel;
    v.fill_style = FillStippled;
    v.stipple = pixmap_;
    XChangeGC(d, gc, GCForeground | GCFillStyle | GCStipple, &v);
    int pen = x, baseline = y + strip_.ascent();
    core::GlyphStrip::Glyph g;
    char32_t c;
    for (std::size_t i = 0; nextCodePoint(utf8, i, c);) {
        if (!strip_.find(c, g)) continue;
        if (g.width > 0 && g.height > 0) {
            int left = pen + g.left, top = baseline - g.top;
            XSetTSOrigin(d, gc, left - g.x, top);
            XFillRectangle(d, target, gc, left, top, g.width, g.height);
        }
        pen += g.advance;
    }
    XSetFillStyle(d, gc, FillSolid);
}

GlyphStrip& readoutGlyphs(int scale) {
    static std::array<std::unique_ptr<GlyphStrip>, core::kMaxDisplayScale + 1> strips;
    scale = std::clamp(scale, 1, core::kMaxDisplayScale);
    std::unique_ptr<GlyphStrip>& s = strips[std::size_t(scale)];
    if (!s) {
        std::string name = scale == 1 ? "READOUT_GLYPHS" : "READOUT_GLYPHS@" + std::to_string(scale);
        s = std::make_unique<GlyphStrip>(posix::findResource("RCDATA", name));
    }
    return *s;
}

}  // namespace platform::x11
