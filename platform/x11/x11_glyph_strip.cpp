// Text from the pre-rendered glyph strip.
// Implements: reading and checking the strip (bounds of every glyph, code
// points in rising order), coverage of a text by font and characters, Xft's
// extents (the sum of advances; ascent plus descent), drawing as a stippled
// fill per glyph from a 1-bit server pixmap uploaded once, so a glyph sets
// exactly the pixels its bitmap has, as Xft's unantialiased glyphs do.
// Lacks: kerning and shaping, which Xft does not do either.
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

namespace {

constexpr std::size_t kRecord = 12;

unsigned u8(std::span<const std::uint8_t> b, std::size_t at) { return b[at]; }
int s8(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int8_t>(b[at]); }
unsigned u16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | b[at + 1] << 8; }
int s16(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int16_t>(u16(b, at)); }
char32_t u32(std::span<const std::uint8_t> b, std::size_t at) { return u16(b, at) | char32_t(u16(b, at + 2)) << 16; }

}  // namespace

bool nextCodePoint(std::string_view s, std::size_t& i, char32_t& c) {
    if (i >= s.size()) return false;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    int n = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (n < 0 || i + n >= s.size()) return false;
    char32_t v = n == 0 ? b : b & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        v = v << 6 | (byte(i + k) & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (v < kLeast[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;  // overlong, surrogate
    c = v;
    i += n + 1;
    return true;
}

GlyphStrip::GlyphStrip(std::span<const std::uint8_t> b) {
    if (b.size() < 8 || std::memcmp(b.data(), "VGLY", 4) != 0 || u8(b, 4) != 1) return;
    std::size_t familyLength = u8(b, 7), at = 8 + familyLength;
    if (b.size() < at + 10) return;
    int count = static_cast<int>(u16(b, at + 4)), width = static_cast<int>(u16(b, at + 6)),
        height = static_cast<int>(u16(b, at + 8));
    std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8, recordsAt = at + 10,
                bitsAt = recordsAt + kRecord * count;
    if (b.size() != bitsAt + rowBytes * height) return;
    for (int i = 0; i < count; ++i) {
        std::size_t r = recordsAt + kRecord * i;
        if (i > 0 && u32(b, r) <= u32(b, r - kRecord)) return;
        if (u16(b, r + 4) + u8(b, r + 6) > unsigned(width) || int(u8(b, r + 7)) > height) return;
    }
    family_ = {reinterpret_cast<const char*>(b.data() + 8), familyLength};
    pixelHeight_ = static_cast<int>(u8(b, 5));
    bold_ = u8(b, 6) != 0;
    ascent_ = s16(b, at);
    descent_ = s16(b, at + 2);
    width_ = width;
    height_ = height;
    records_ = b.subspan(recordsAt, kRecord * count);
    bits_ = b.subspan(bitsAt);
    count_ = count;
}

bool GlyphStrip::find(char32_t c, Glyph& g) const {
    int lo = 0, hi = count_;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        char32_t code = u32(records_, kRecord * mid);
        if (code < c) lo = mid + 1;
        else hi = mid;
    }
    if (lo == count_ || u32(records_, kRecord * lo) != c) return false;
    std::size_t r = kRecord * lo;
    g = {static_cast<int>(u16(records_, r + 4)), static_cast<int>(u8(records_, r + 6)),
         static_cast<int>(u8(records_, r + 7)), s8(records_, r + 8), s8(records_, r + 9),
         static_cast<int>(u8(records_, r + 10))};
    return true;
}

bool GlyphStrip::covers(const Font& f, std::string_view utf8) const {
    if (!valid() || f.family != family_ || f.pixelHeight != pixelHeight_ || f.bold != bold_) return false;
    Glyph g;
    char32_t c;
    for (std::size_t i = 0; i < utf8.size();)
        if (!nextCodePoint(utf8, i, c) || !find(c, g)) return false;
    return true;
}

core::Size GlyphStrip::extent(std::string_view utf8) const {
    int width = 0;
    Glyph g;
    char32_t c;
    for (std::size_t i = 0; nextCodePoint(utf8, i, c);)
        if (find(c, g)) width += g.advance;
    return {width, ascent_ + descent_};
}

void GlyphStrip::upload(Display* d, Drawable target) {
    if (uploadedTo_ == d && pixmap_) return;
    std::vector<char> data(bits_.begin(), bits_.end());
    XImage* img = XCreateImage(d, nullptr, 1, XYBitmap, 0, data.data(), width_, height_, 8,
                               static_cast<int>((width_ + 7) / 8));
    img->byte_order = MSBFirst;       // as the generator writes the rows
    img->bitmap_bit_order = MSBFirst;
    pixmap_ = XCreatePixmap(d, target, width_, height_, 1);
    XGCValues v{};
    v.foreground = 1;
    v.background = 0;
    GC gc = XCreateGC(d, pixmap_, GCForeground | GCBackground, &v);
    XPutImage(d, pixmap_, gc, img, 0, 0, 0, 0, width_, height_);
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
    int pen = x, baseline = y + ascent_;
    Glyph g;
    char32_t c;
    for (std::size_t i = 0; nextCodePoint(utf8, i, c);) {
        if (!find(c, g)) continue;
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
        s = std::make_unique<GlyphStrip>(posix::keptResource("RCDATA", name));  // read by every tick
    }
    return *s;
}

}  // namespace platform::x11
