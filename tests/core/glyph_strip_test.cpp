// The readout's glyph strip read from the generator's layout, measured and
// drawn into a surface (what the Wayland backend's readout is made of).
#include "core/glyph_strip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using core::Color;
using core::GlyphStrip;
using core::Rect;
using core::rgb;
using core::Surface;

namespace {

// A strip of "Sans" 10 px, ascent 8, descent 2, with '1' (2x3 at strip
// column 0, drawn 1 right of the pen, 3 above the baseline, advance 4) and
// 'A' (3x2 at column 2, advance 5), the strip 5 wide and 3 high.
std::vector<std::uint8_t> strip() {
    std::vector<std::uint8_t> b{'V', 'G', 'L', 'Y', 1, 10, 0, 4, 'S', 'a', 'n', 's'};
    auto u16 = [&](int v) { b.push_back(std::uint8_t(v & 0xFF)), b.push_back(std::uint8_t(v >> 8 & 0xFF)); };
    u16(8), u16(2), u16(2), u16(5), u16(3);
    auto glyph = [&](char32_t c, int x, int w, int h, int left, int top, int advance) {
        u16(int(c & 0xFFFF)), u16(int(c >> 16));
        u16(x);
        b.push_back(std::uint8_t(w)), b.push_back(std::uint8_t(h));
        b.push_back(std::uint8_t(std::int8_t(left))), b.push_back(std::uint8_t(std::int8_t(top)));
        b.push_back(std::uint8_t(advance)), b.push_back(0);
    };
    glyph('1', 0, 2, 3, 1, 3, 4);
    glyph('A', 2, 3, 2, 0, 2, 5);
    // Rows of 5 bits, MSB first: '1' is columns 0-1, 'A' columns 2-4.
    b.push_back(0b10'101'000);
    b.push_back(0b01'010'000);
    b.push_back(0b11'000'000);
    return b;
}

constexpr Color Back = rgb(9, 9, 9), Ink = rgb(200, 100, 50);

std::string picture(const Surface& s) {
    std::string out;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) out += s.pixel(x, y) == Ink ? '#' : '.';
        out += '\n';
    }
    return out;
}

}  // namespace

TEST(GlyphStrip, CoversItsFontAndCharactersOnlyAndMeasuresByAdvances) {
    auto bytes = strip();
    GlyphStrip g(bytes);
    ASSERT_TRUE(g.valid());
    EXPECT_TRUE(g.covers("Sans", 10, false, "1A1"));
    EXPECT_FALSE(g.covers("Sans", 10, false, "1B")) << "a character it lacks";
    EXPECT_FALSE(g.covers("Sans", 11, false, "1")) << "another size";
    EXPECT_FALSE(g.covers("Sans", 10, true, "1")) << "bold";
    EXPECT_FALSE(g.covers("Serif", 10, false, "1")) << "another family";
    EXPECT_EQ(g.extent("1A1"), (core::Size{13, 10}));
    EXPECT_EQ(g.ascent(), 8);
}

TEST(GlyphStrip, DrawsExactlyTheGlyphsSetBitsInsideTheClip) {
    auto bytes = strip();
    GlyphStrip g(bytes);
    Surface s(10, 10, core::PixelFormat::Rgb24, Back);
    g.draw(s, s.bounds(), 0, 0, "1A", Ink);
    // '1' at pen 0: columns 1-2, rows 8-3 = 5..7; 'A' at pen 4: columns 4-6, rows 6..7.
    EXPECT_EQ(picture(s), "..........\n"
                          "..........\n"
                          "..........\n"
                          "..........\n"
                          "..........\n"
                          ".#........\n"
                          "..#.#.#...\n"
                          ".##..#....\n"
                          "..........\n"
                          "..........\n");
    Surface clipped(10, 10, core::PixelFormat::Rgb24, Back);
    g.draw(clipped, Rect{0, 0, 3, 10}, 0, 0, "1A", Ink);
    EXPECT_EQ(picture(clipped).substr(11 * 5, 33), ".#........\n"
                                                  "..#.......\n"
                                                  ".##.......\n");
}

TEST(GlyphStrip, AStripNotInTheLayoutCoversNothing) {
    auto bytes = strip();
    bytes.pop_back();  // a row cut short
    EXPECT_FALSE(GlyphStrip(bytes).valid());
    EXPECT_FALSE(GlyphStrip(bytes).covers("Sans", 10, false, "1"));
    auto swapped = strip();
    std::swap(swapped[22], swapped[34]);  // code points no longer rising
    EXPECT_FALSE(GlyphStrip(swapped).valid());
}
