#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "core/icon.h"
#include "tests/support/program_resources.h"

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

// The program's group gives its image of the most colours: the 32-pixel
// watch in 16 colours, opaque or clear by its mask.
TEST(Icon, TheProgramGroupGivesItsSixteenColourImage) {
    auto img = core::loadIcon(test::programResource, "MAINICON");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 32);
    EXPECT_EQ(img->height, 32);
    std::set<std::uint32_t> colours(img->argb.begin(), img->argb.end());
    EXPECT_GT(colours.size(), 6u) << "shading, not the two-colour image";
    EXPECT_LE(colours.size(), 17u) << "the sixteen colours and clear";
    for (std::uint32_t c : img->argb) EXPECT_TRUE(c >> 24 == 0 || c >> 24 == 255) << std::hex << c;
}

// The window's icon on Linux at 1, 2 and 3 times the density: the watch
// drawn at 32, 64 and 96 pixels, whose alpha comes through (partly covered
// edge pixels), not the mask alone.
TEST(Icon, TheWindowIconsAreTheWatchWithItsAlpha) {
    for (auto [group, size] : {std::pair{"MAINICON@1", 32}, {"MAINICON@2", 64}, {"MAINICON@3", 96}}) {
        SCOPED_TRACE(group);
        auto img = core::loadIcon(test::programResource, group);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->width, size);
        EXPECT_EQ(img->height, size);
        std::set<std::uint32_t> colours(img->argb.begin(), img->argb.end());
        EXPECT_GT(colours.size(), 100u) << "shaded, of many colours";
        int partial = 0;
        for (std::uint32_t c : img->argb) partial += (c >> 24) > 0 && (c >> 24) < 255;
        EXPECT_GT(partial, size) << "a smooth edge";
        EXPECT_EQ(img->argb[0], 0u) << "the corner shows the desktop";
        std::uint32_t dial = img->argb[std::size_t(size) * (size * 2 / 5) + size / 2];
        EXPECT_EQ(dial >> 24, 255u);
        EXPECT_GT(int(dial & 0xFF), int(dial >> 16 & 0xFF) + 40) << "the blue dial at the centre";
    }
    EXPECT_FALSE(core::loadIcon(test::programResource, "NOSUCHICON"));
}

}  // namespace
