#include <gtest/gtest.h>

#include <set>

#include "core/icon.h"

namespace {

// A 2 x 2 icon of 1 bit per pixel: colour 0 black, 1 red; the mask hides the top-right pixel.
std::vector<std::uint8_t> tinyIcon() {
    std::vector<std::uint8_t> b(40, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i)); };
    put32(0, 40), put32(4, 2), put32(8, 4);
    b[12] = 1, b[14] = 1;
    std::uint8_t pal[] = {0, 0, 0, 0, 0, 0, 255, 0};
    b.insert(b.end(), pal, pal + 8);
    std::uint8_t xorRows[] = {0x40, 0, 0, 0, 0x80, 0, 0, 0};  // bottom row: 0 1; top row: 1 0
    b.insert(b.end(), xorRows, xorRows + 8);
    std::uint8_t andRows[] = {0, 0, 0, 0, 0x40, 0, 0, 0};      // top row: right pixel hidden
    b.insert(b.end(), andRows, andRows + 8);
    return b;
}

TEST(Icon, DecodesColoursAndMaskBottomUp) {
    auto img = core::decodeIconImage(tinyIcon());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 2);
    EXPECT_EQ(img->height, 2);
    EXPECT_EQ(img->argb, (std::vector<std::uint32_t>{0xFFFF0000u, 0, 0xFF000000u, 0xFFFF0000u}));
}

TEST(Icon, RefusesBrokenImages) {
    auto good = tinyIcon();
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + n);
        EXPECT_FALSE(core::decodeIconImage(cut)) << "cut at " << n;
    }
    auto badBpp = good;
    badBpp[14] = 3;
    EXPECT_FALSE(core::decodeIconImage(badBpp));
    auto oddHeight = good;
    oddHeight[8] = 3;
    EXPECT_FALSE(core::decodeIconImage(oddHeight));
}

TEST(Icon, TheProgramIconIsTheSixteenColourImage) {
    auto img = core::loadIcon("MAINICON");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 32);
    EXPECT_EQ(img->height, 32);
    std::set<std::uint32_t> colours(img->argb.begin(), img->argb.end());
    EXPECT_GT(colours.size(), 3u) << "shading, not the two- or three-colour image";
    EXPECT_LE(colours.size(), 17u);
    EXPECT_FALSE(core::loadIcon("NOSUCHICON"));
}

}  // namespace
