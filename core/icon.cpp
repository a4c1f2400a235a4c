/*
 * Turns icon resource bytes into top-down ARGB pixels. loadIcon picks one image number from the
 * group directory and hands that image's bytes to decodeIconImage, which checks header and total
 * size before reading a pixel. The small readers test no bounds themselves and rely on their
 * callers' size checks. Malformed input ends in an empty optional.
 */
#include "core/icon.h"

#include <algorithm>
#include <string>

#include "core/resources.h"

namespace core {

namespace {
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

std::uint32_t colourAt(std::span<const std::uint8_t> b, std::size_t row, int x, int bpp, std::size_t pal, unsigned colours) {
    if (bpp >= 24) {
        std::size_t at = row + std::size_t(x) * (bpp / 8);
        return 0xFF000000u | b[at + 2] << 16 | b[at + 1] << 8 | b[at];
    }
    unsigned bit = unsigned(x) * bpp;
    // Indices are packed from the high bit down: with 4 bits, x = 3 gives bit 12, so byte 1
    // shifted by 0, its low nibble.
    unsigned i = (b[row + bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
    // An index past the colour table becomes a transparent pixel instead of a read beyond the
    // table.
    if (i >= colours) return 0;
    std::size_t at = pal + i * 4;
    return 0xFF000000u | b[at + 2] << 16 | b[at + 1] << 8 | b[at];
}
}  // namespace

std::optional<IconImage> decodeIconImage(std::span<const std::uint8_t> b) {
    if (b.size() < 40 || le32(b, 0) < 40) return std::nullopt;
    std::size_t hdr = le32(b, 0);
    int w = int(le32(b, 4)), h2 = int(le32(b, 8)), bpp = le16(b, 14);
    if (w <= 0 || w > 256 || h2 <= 0 || h2 % 2 || h2 / 2 > 256) return std::nullopt;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
    int h = h2 / 2;
    unsigned colours = bpp <= 8 ? (le32(b, 32) ? le32(b, 32) : 1u << bpp) : 0;
    if (colours > 256u) return std::nullopt;
    std::size_t pal = hdr, xorAt = pal + colours * 4;
    // Rows are padded to 32 bits: 33 pixels at 1 bit take 8 bytes.
    std::size_t xorStride = ((std::size_t(w) * bpp + 31) / 32) * 4, andStride = ((std::size_t(w) + 31) / 32) * 4;
    std::size_t andAt = xorAt + xorStride * h;
    if (hdr > b.size() || andAt + andStride * h > b.size()) return std::nullopt;
    IconImage img{w, h, std::vector<std::uint32_t>(std::size_t(w) * h)};
    // A 32-bit image whose alpha bytes are not all zero carries its own
    // alpha (smooth edges); otherwise, as in older icons, it is opaque.
    bool alpha = false;
    for (int y = 0; bpp == 32 && !alpha && y < h; ++y)
        for (int x = 0; x < w && !alpha; ++x) alpha = b[xorAt + xorStride * y + std::size_t(x) * 4 + 3] != 0;
    for (int y = 0; y < h; ++y) {
        std::size_t row = xorAt + xorStride * (h - 1 - y), mask = andAt + andStride * (h - 1 - y);
        for (int x = 0; x < w; ++x) {
            bool hidden = (b[mask + x / 8] >> (7 - x % 8)) & 1;
            std::uint32_t c = hidden ? 0 : colourAt(b, row, x, bpp, pal, colours);
            // A visible pixel is nonzero even when black (0xFF000000), so c is 0 only under the
            // mask, which thus wins over the alpha byte.
            if (alpha && c) c = (c & 0xFFFFFFu) | std::uint32_t(b[row + std::size_t(x) * 4 + 3]) << 24;
            img.argb[std::size_t(y) * w + x] = c;
        }
    }
    return img;
}

std::optional<IconImage> loadIcon(const ResourceLookup& find, std::string_view groupName) {
    auto g = find("GROUP_ICON", groupName);
    if (g.size() < 6) return std::nullopt;
    unsigned count = le16(g, 4), best = 0, bestColours = 0;
    for (unsigned i = 0; i < count && 6 + 14 * (i + 1) <= g.size(); ++i) {
        std::size_t e = 6 + 14 * i;
        // A colour count of 0 defers to the bit count: 8 bits rank as 256 colours. The cap at 24
        // makes 32-bit images tie with 24-bit ones, and the strict comparison below keeps the
        // earlier.
        unsigned colours = g[e + 2] ? g[e + 2] : 1u << std::min(24, int(le16(g, e + 6)));
        if (colours > bestColours) bestColours = colours, best = le16(g, e + 12);
    }
    if (!best) return std::nullopt;
    return decodeIconImage(find("ICON", std::to_string(best)));
}

}  // namespace core
