// The Wayland backend's text: FreeType and fontconfig loaded at the first
// text, unloaded when the last use ends; antialiased glyphs in the colour.
#include "platform/wayland/wayland_font_stack.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace pw = platform::wayland;

namespace {

// Checks the font stack from outside: when its libraries enter and leave the process, how text is
// measured, and which pixels drawing changes. A TextUse held in a scope keeps the stack available,
// and each test makes its own before it measures or draws. Because these are locals, they end with
// their test, and the loading test can expect to start with nothing loaded. Drawing is judged by
// scanning pixels against a white ground, not by comparing with stored pictures.
const platform::Font kFont{"MS Sans Serif", 12};

// RTLD_NOLOAD gives a handle only if the library is already in the process, so asking does not
// load it. The handle counts as a reference and must be closed, or the question itself would keep
// the library mapped and spoil the unload checks.
bool mapped(const char* soname) {
    void* h = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

struct Buffer {
    // Declared before b, which takes a pointer into it: members are built in order of declaration.
    // The vector must not be resized afterwards, or that pointer would dangle.
    std::vector<std::uint32_t> px;
    pw::PixelBuffer b;
    Buffer(int w, int h, std::uint32_t fill) : px(std::size_t(w) * h, fill), b{px.data(), w, h, w} {}
};

}  // namespace

TEST(WaylandFontStack, LoadedByTheFirstUseUnloadedAfterTheLast) {
    ASSERT_FALSE(pw::textLoaded());
    ASSERT_FALSE(mapped("libfreetype.so.6")) << "the test program must not link FreeType itself";
    {
        // Two nested uses tell a count from a simple flag: the end of the inner one must leave the
        // stack loaded for the outer one.
        pw::TextUse menu;
        {
            pw::TextUse box;
            EXPECT_GT(pw::stackMeasure(kFont, "About").width, 0);
            EXPECT_TRUE(pw::textLoaded());
            EXPECT_TRUE(mapped("libfreetype.so.6"));
        }
        EXPECT_TRUE(pw::textLoaded());  // the menu still holds it
    }
    EXPECT_FALSE(pw::textLoaded());
    EXPECT_FALSE(mapped("libfreetype.so.6"));
    EXPECT_FALSE(mapped("libfontconfig.so.1"));
}

TEST(WaylandFontStack, MeasuresByAdvancesAndTheFontsHeight) {
    pw::TextUse use;
    pw::StackMetrics m = pw::stackMetrics(kFont);
    ASSERT_GT(m.ascent, 0);
    EXPECT_GE(m.height(), 12);
    core::Size one = pw::stackMeasure(kFont, "W"), three = pw::stackMeasure(kFont, "WWW");
    // Exact equality, so advances have to add up without rounding differences.
    EXPECT_EQ(three.width, 3 * one.width);
    EXPECT_EQ(one.height, m.height());
    EXPECT_EQ(pw::stackMeasure(kFont, "").width, 0);
    platform::Font big{"MS Sans Serif", 24};
    // Twice the font size should give about twice the width; asking for more than one and a half
    // leaves room for rounding to whole pixels.
    EXPECT_GT(pw::stackMeasure(big, "Velmora").width, pw::stackMeasure(kFont, "Velmora").width * 3 / 2);
    // Cyrillic and a character in no font at all both advance.
    EXPECT_GT(pw::stackMeasure(kFont, "Выход").width, 0);
    EXPECT_GT(pw::stackMeasure(kFont, "\xF3\xA0\x80\x81").width, 0);  // U+E0001, a tag no face draws
}

TEST(WaylandFontStack, DrawsAntialiasedInTheColourInsideTheClip) {
    pw::TextUse use;
    const std::uint32_t white = 0xFFFFFFFFu;
    Buffer buf(80, 30, white);
    // Large enough for its stems to cover whole pixels.
    pw::stackDraw(buf.b, 2, 2, platform::Font{"MS Sans Serif", 24}, "Velmora", core::rgb(0, 0, 0xFF), {0, 0, 40, 30});
    // Distinct colours other than the ground. They tell full cover from partly covered edges.
    std::set<std::uint32_t> seen;
    int inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            std::uint32_t p = buf.px[std::size_t(y) * 80 + x];
            if (p == white) continue;
            EXPECT_LT(x, 40) << "drawn outside the clip at " << x << "," << y;
            EXPECT_EQ(p >> 24, 0xFFu);              // opaque stays opaque
            EXPECT_EQ((p >> 16) & 0xFF, (p >> 8) & 0xFF);  // blue ink on white: red and green alike
            EXPECT_EQ(p & 0xFF, 0xFFu);
            seen.insert(p);
            ++inked;
        }
    EXPECT_GT(inked, 20);
    EXPECT_TRUE(seen.count(0xFF0000FFu)) << "no fully covered pixel";
    // More than two means at least one shade besides full blue and one other, so a plain two-tone
    // result does not pass.
    EXPECT_GT(seen.size(), 2u) << "no antialiased edge";
}

TEST(WaylandFontStack, DrawsIntoAPictureAsIntoABuffer) {
    pw::TextUse use;
    const platform::Font font{"MS Sans Serif", 24};
    Buffer buf(80, 30, 0xFFFFFFFFu);
    core::Surface picture(80, 30, core::PixelFormat::Rgb24, core::rgb(0xFF, 0xFF, 0xFF));
    // Three different channel values, so red and blue exchanged in one of the two targets would
    // show as a difference.
    pw::stackDraw(buf.b, 2, 2, font, "Velmora", core::rgb(0x20, 0x40, 0x80), {0, 0, 80, 30});
    pw::stackDraw(picture, 2, 2, font, "Velmora", core::rgb(0x20, 0x40, 0x80), {0, 0, 80, 30});
    int differ = 0, inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            std::uint32_t p = buf.px[std::size_t(y) * 80 + x];
            core::Color want = core::rgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            differ += picture.pixel(x, y) != want;
            inked += want != core::rgb(0xFF, 0xFF, 0xFF);
        }
    // Without this, two untouched white targets would agree and the test would pass with nothing
    // drawn.
    EXPECT_GT(inked, 20);
    EXPECT_EQ(differ, 0);
}
