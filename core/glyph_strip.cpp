// The glyph strip's layout.
// Implements: reading and checking the strip (bounds of every glyph, code
// points in rising order), coverage of a text by font and characters, Xft's
// extents (the sum of advances; ascent plus descent), drawing set bits into a
// surface. Lacks: kerning and shaping, which Xft does not do either.
#include "core/glyph_strip.h"

#include <algorithm>
#include <cstring>

namespace core {

namespace {

// Bytes 0-3 hold the code point, 4-5 the glyph's x in the strip, 6 its width and 7 its height; 8
// and 9 are signed, 10 is unsigned and 11 is not read.
constexpr std::size_t kRecord = 12;

// These little-endian readers check no bounds, so callers must have verified the size first.
unsigned u8(std::span<const std::uint8_t> b, std::size_t at) { return b[at]; }
int s8(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int8_t>(b[at]); }
unsigned u16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | b[at + 1] << 8; }
int s16(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int16_t>(u16(b, at)); }
char32_t u32(std::span<const std::uint8_t> b, std::size_t at) { return u16(b, at) | char32_t(u16(b, at + 2)) << 16; }

}  // namespace

// Returns false both at the end and on malformed UTF-8, leaving i and c untouched; a caller can
// tell the two apart by comparing i with the size.
bool nextCodePoint(std::string_view s, std::size_t& i, char32_t& c) {
    if (i >= s.size()) return false;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    // n counts the continuation bytes to follow; a stray continuation byte gives -1.
    int n = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (n < 0 || i + n >= s.size()) return false;
    // The shift drops the length marker from the lead byte. For E2 82 AC, n is 2 and v goes 0x2,
    // 0x82, 0x20AC.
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

// Members are assigned only after every check has passed, so a rejected strip sets none of them.
// The records and bits stay views into b, whose bytes must outlive this object.
GlyphStrip::GlyphStrip(std::span<const std::uint8_t> b) {
    if (b.size() < 8 || std::memcmp(b.data(), "VGLY", 4) != 0 || u8(b, 4) != 1) return;
    std::size_t familyLength = u8(b, 7), at = 8 + familyLength;
    if (b.size() < at + 10) return;
    int count = static_cast<int>(u16(b, at + 4)), width = static_cast<int>(u16(b, at + 6)),
        height = static_cast<int>(u16(b, at + 8));
    std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8, recordsAt = at + 10,
                bitsAt = recordsAt + kRecord * count;
    // The size must match exactly, so trailing bytes are refused too. Rows are padded to whole
    // bytes: a width of 10 takes 2 bytes a row.
    if (b.size() != bitsAt + rowBytes * height) return;
    for (int i = 0; i < count; ++i) {
        std::size_t r = recordsAt + kRecord * i;
        // Codes must rise strictly, because find() searches by halves; a duplicate rejects the
        // strip.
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

// The search ends at the first record whose code is not below c. When all are below, lo equals
// count_, which must be tested before that record is read.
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

// Malformed text counts as not covered, while empty text is covered once the font matches.
bool GlyphStrip::covers(std::string_view family, int pixelHeight, bool bold, std::string_view utf8) const {
    if (!valid() || family != family_ || pixelHeight != pixelHeight_ || bold != bold_) return false;
    Glyph g;
    char32_t c;
    for (std::size_t i = 0; i < utf8.size();)
        if (!nextCodePoint(utf8, i, c) || !find(c, g)) return false;
    return true;
}

// Characters without a glyph add no width, just as draw() does not move its pen for them;
// malformed text ends the measuring there.
Size GlyphStrip::extent(std::string_view utf8) const {
    int width = 0;
    Glyph g;
    char32_t c;
    for (std::size_t i = 0; nextCodePoint(utf8, i, c);)
        if (find(c, g)) width += g.advance;
    return {width, ascent_ + descent_};
}

void GlyphStrip::draw(Surface& target, const Rect& clip, int x, int y, std::string_view utf8, Color col) const {
    if (!valid()) return;
    Rect area = intersect(clip, target.bounds());
    // y is the top of the line: with y 10 and ascent 11 the baseline is 21, and a glyph whose top
    // is 9 starts at row 12.
    int pen = x, baseline = y + ascent_;
    Glyph g;
    char32_t c;
    for (std::size_t i = 0; nextCodePoint(utf8, i, c);) {
        if (!find(c, g)) continue;
        int left = pen + g.left, top = baseline - g.top;
        // Only set bits are written, so the background shows through; testing area for each pixel
        // lets glyphs hang over the clip's edges.
        for (int row = 0; row < g.height; ++row)
            for (int col0 = 0; col0 < g.width; ++col0)
                if (area.contains({left + col0, top + row}) && bit(g.x + col0, row))
                    target.setPixel(left + col0, top + row, col);
        pen += g.advance;
    }
}

}  // namespace core
