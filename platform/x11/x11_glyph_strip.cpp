// Text from the pre-rendered glyph strips on X.
// Implements: the stippled fill per glyph from a 1-bit server pixmap (a
// glyph sets exactly the pixels its bitmap has, as Xft's unantialiased
// glyphs do, on any visual); the RENDER glyph set of one bit per pixel, in
// the server's bit order, composited with Xft's operator and mask format;
// the strips' pages handed back to the system once they are on the server.
#include "platform/x11/x11_glyph_strip.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/display_scale.h"
#include "platform/posix/posix_resources.h"

namespace platform::x11 {

void GlyphStrip::upload(Display* d, Drawable target) {
    if (uploadedTo_ == d && pixmap_) return;
    const int w = data_.width(), h = data_.height();
    std::vector<char> bits(data_.bits().begin(), data_.bits().end());
    XImage* img = XCreateImage(d, nullptr, 1, XYBitmap, 0, bits.data(), w, h, 8, data_.rowBytes());
    img->byte_order = MSBFirst;  // as the generator writes the rows
    img->bitmap_bit_order = MSBFirst;
    pixmap_ = XCreatePixmap(d, target, w, h, 1);
    XGCValues v{};
    v.foreground = 1;
    v.background = 0;
    GC gc = XCreateGC(d, pixmap_, GCForeground | GCBackground, &v);
    XPutImage(d, pixmap_, gc, img, 0, 0, 0, 0, w, h);
    XFreeGC(d, gc);
    img->data = nullptr;  // owned by `bits`
    XDestroyImage(img);
    uploadedTo_ = d;
    posix::releaseResource(data_.bits());  // on the server now
}

void GlyphStrip::draw(Display* d, Drawable target, GC gc, int x, int y, std::string_view utf8, unsigned long pixel) {
    if (!valid() || utf8.empty()) return;
    upload(d, target);
    XGCValues v{};
    v.foreground = pixel;
    v.fill_style = FillStippled;
    v.stipple = pixmap_;
    XChangeGC(d, gc, GCForeground | GCFillStyle | GCStipple, &v);
    int pen = x, baseline = y + data_.ascent();
    core::GlyphStrip::Glyph g;
    char32_t c;
    for (std::size_t i = 0; nextCodePoint(utf8, i, c);) {
        if (!data_.find(c, g)) continue;
        if (g.width > 0 && g.height > 0) {
            int left = pen + g.left, top = baseline - g.top;
            XSetTSOrigin(d, gc, left - g.x, top);
            XFillRectangle(d, target, gc, left, top, g.width, g.height);
        }
        pen += g.advance;
    }
    XSetFillStyle(d, gc, FillSolid);
}

bool canRenderGlyphs(Display* d, Visual* v) {
    int event = 0, error = 0;
    return v->c_class == TrueColor && XRenderQueryExtension(d, &event, &error);
}

namespace {
unsigned char reversed(unsigned char b) {
    b = static_cast<unsigned char>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<unsigned char>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<unsigned char>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}
}  // namespace

// Glyph id = code point. Sent in batches that stay well inside a request's
// largest length.
bool GlyphStrip::uploadGlyphSet(Display* d) {
    if (glyphSetOn_ == d && glyphSet_) return true;
    XRenderPictFormat* a1 = XRenderFindStandardFormat(d, PictStandardA1);
    if (!a1) return false;
    glyphSet_ = XRenderCreateGlyphSet(d, a1);
    glyphSetOn_ = d;
    const bool lsb = BitmapBitOrder(d) == LSBFirst;
    std::vector<Glyph> ids;
    std::vector<XGlyphInfo> infos;
    std::vector<char> images;
    auto flush = [&] {
        if (ids.empty()) return;
        XRenderAddGlyphs(d, glyphSet_, ids.data(), infos.data(), static_cast<int>(ids.size()), images.data(),
                         static_cast<int>(images.size()));
        ids.clear(), infos.clear(), images.clear();
    };
    std::span<const std::uint8_t> bits = data_.bits();
    const int rowBytes = data_.rowBytes();
    for (int i = 0; i < data_.count(); ++i) {
        char32_t code = data_.codeAt(i);
        core::GlyphStrip::Glyph g;
        data_.find(code, g);
        const int pitch = (g.width + 31) / 32 * 4;  // a glyph's rows are padded to 32 bits
        std::size_t at = images.size();
        images.resize(at + std::size_t(pitch) * g.height);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                int sx = g.x + x;
                if (!(bits[std::size_t(y) * rowBytes + sx / 8] & (0x80 >> (sx % 8)))) continue;
                unsigned char& out = reinterpret_cast<unsigned char&>(images[at + std::size_t(y) * pitch + x / 8]);
                out = static_cast<unsigned char>(out | (0x80 >> (x % 8)));
            }
        if (lsb)
            for (std::size_t k = at; k < images.size(); ++k)
                images[k] = static_cast<char>(reversed(static_cast<unsigned char>(images[k])));
        ids.push_back(code);
        infos.push_back({static_cast<unsigned short>(g.width), static_cast<unsigned short>(g.height),
                         static_cast<short>(-g.left), static_cast<short>(g.top), static_cast<short>(g.advance), 0});
        if (images.size() > 32 * 1024) flush();
    }
    flush();
    posix::releaseResource(data_.bits());  // on the server now
    return true;
}

bool GlyphStrip::render(Display* d, unsigned long target, unsigned long source, int x, int y,
                        std::string_view utf8) {
    if (!valid()) return false;
    if (utf8.empty()) return true;
    if (!uploadGlyphSet(d)) return false;
    std::vector<unsigned> codes;
    char32_t c;
    for (std::size_t i = 0; nextCodePoint(utf8, i, c);)
        if (data_.has(c)) codes.push_back(c);
    // Xft's operator and mask: the glyphs, one bit each, then the source through them.
    XRenderCompositeString32(d, PictOpOver, source, target, XRenderFindStandardFormat(d, PictStandardA1), glyphSet_,
                             0, 0, x, y + data_.ascent(), codes.data(), static_cast<int>(codes.size()));
    return true;
}

namespace {
GlyphStrip& stripNamed(std::string_view base, int scale,
                       std::array<std::unique_ptr<GlyphStrip>, core::kMaxDisplayScale + 1>& strips) {
    scale = std::clamp(scale, 1, core::kMaxDisplayScale);
    std::unique_ptr<GlyphStrip>& s = strips[std::size_t(scale)];
    if (!s) {
        std::string name(base);
        if (scale > 1) name += "@" + std::to_string(scale);
        // The readout's strip is read by every tick: a heap copy of its own,
        // off the program's read-only pages.
        s = std::make_unique<GlyphStrip>(base == "READOUT_GLYPHS" ? posix::keptResource("RCDATA", name)
                                                                  : posix::findResource("RCDATA", name));
    }
    return *s;
}
}  // namespace

GlyphStrip& readoutGlyphs(int scale) {
    static std::array<std::unique_ptr<GlyphStrip>, core::kMaxDisplayScale + 1> strips;
    return stripNamed("READOUT_GLYPHS", scale, strips);
}

GlyphStrip& menuGlyphs(int scale) {
    static std::array<std::unique_ptr<GlyphStrip>, core::kMaxDisplayScale + 1> strips;
    return stripNamed("MENU_GLYPHS", scale, strips);
}

}  // namespace platform::x11
