// Paints through the back buffer, read back from the server as pixels.
#include <gtest/gtest.h>

#include <bit>

#include "tests/x11/x11_test_support.h"

using namespace x11test;

namespace {

// The colour of a pixel read back, in the 8-bit channels of core::Color.
struct Reader {
    Observer& o;
    XImage* img = nullptr;
    Reader(Observer& obs, ::Window w, int width, int height) : o(obs) {
        img = XGetImage(o.d, w, 0, 0, width, height, AllPlanes, ZPixmap);
    }
    ~Reader() { if (img) XDestroyImage(img); }
    static unsigned channel(unsigned long p, unsigned long mask) {
        unsigned bits = std::popcount(mask);
        unsigned v = (p & mask) >> std::countr_zero(mask);
        return bits >= 8 ? v >> (bits - 8) : v << (8 - bits);
    }
    core::Color at(int x, int y) const {
        Visual* v = DefaultVisual(o.d, 0);
        unsigned long p = XGetPixel(img, x, y);
        return core::rgb(channel(p, v->red_mask), channel(p, v->green_mask), channel(p, v->blue_mask));
    }
};

// What a pixel of this screen keeps of c: the top bits of each channel.
core::Color kept(Observer& o, core::Color c) {
    Visual* v = DefaultVisual(o.d, 0);
    auto top = [](unsigned ch, unsigned long mask) {
        unsigned bits = std::popcount(mask);
        return bits >= 8 ? ch : ch & (0xFFu << (8 - bits)) & 0xFF;
    };
    return core::rgb(top(core::red(c), v->red_mask), top(core::green(c), v->green_mask),
                     top(core::blue(c), v->blue_mask));
}

// What the server makes of c as an allocated colour (it rounds on 5-6-5).
core::Color allocated(Observer& o, core::Color c) {
    XColor xc{};
    xc.red = core::red(c) * 257, xc.green = core::green(c) * 257, xc.blue = core::blue(c) * 257;
    xc.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(o.d, DefaultColormap(o.d, 0), &xc);
    Visual* v = DefaultVisual(o.d, 0);
    return core::rgb(Reader::channel(xc.pixel, v->red_mask), Reader::channel(xc.pixel, v->green_mask),
                     Reader::channel(xc.pixel, v->blue_mask));
}

platform::ScreenInfo screenInfo() { return platform::current().screen(); }

}  // namespace

TEST(Paint, FilledRectanglesAndScaledImagesReachTheWindow) {
    Observer o;
    Recorder r;
    const core::Color back = core::rgb(0x12, 0x34, 0x56), box = core::rgb(0xfe, 0xdc, 0xba);
    auto format = screenInfo().format();
    core::Surface pic(2, 2, format);
    const core::Color quad[4] = {core::rgb(255, 0, 0), core::rgb(0, 255, 0), core::rgb(0, 0, 255),
                                 core::rgb(128, 128, 128)};
    for (int i = 0; i < 4; ++i) pic.setPixel(i % 2, i / 2, quad[i]);
    r.paintFn = [&](platform::Painter& p, const core::Rect&) {
        p.fillRect({0, 0, 80, 60}, back);
        p.fillRect({5, 5, 15, 12}, box);
        p.drawImage(pic, {40, 20, 48, 28});  // 2x2 scaled to 8x8
        p.drawImage(pic, {60, 40, 62, 42});  // as it is
    };
    auto s = show(o, r, "paint-pixels", {200, 150, 280, 210});
    ASSERT_FALSE(r.paints.empty());
    Reader px(o, s.xid, 80, 60);
    ASSERT_NE(px.img, nullptr);
    // Filled colours are allocated from the server; image pixels keep the top bits, as surfaces do.
    const core::Color fBack = allocated(o, back), fBox = allocated(o, box);
    struct Probe { int x, y; core::Color want; } filled[] = {
        {0, 0, fBack}, {79, 59, fBack}, {5, 5, fBox}, {14, 11, fBox}, {15, 11, fBack}, {14, 12, fBack},
        {48, 27, fBack}};
    for (const Probe& p : filled) EXPECT_EQ(px.at(p.x, p.y), p.want) << "at " << p.x << "," << p.y;
    Probe images[] = {
        {40, 20, quad[0]}, {43, 23, quad[0]}, {44, 20, quad[1]}, {47, 23, quad[1]},
        {40, 24, quad[2]}, {47, 27, quad[3]},
        {60, 40, quad[0]}, {61, 40, quad[1]}, {60, 41, quad[2]}, {61, 41, quad[3]}};
    for (const Probe& p : images)
        EXPECT_EQ(px.at(p.x, p.y), kept(o, p.want)) << "at " << p.x << "," << p.y;
}

TEST(Paint, AChangedSurfaceIsConvertedAgain) {
    Observer o;
    Recorder r;
    core::Surface pic(4, 4, screenInfo().format(), core::rgb(0, 0, 255));
    r.paintFn = [&](platform::Painter& p, const core::Rect&) { p.drawImage(pic, {0, 0, 4, 4}); };
    auto s = show(o, r, "paint-generation", {300, 300, 304, 304});
    EXPECT_EQ(Reader(o, s.xid, 4, 4).at(1, 1), kept(o, core::rgb(0, 0, 255)));
    pic.setPixel(1, 1, core::rgb(255, 255, 0));
    s.w->invalidate({0, 0, 4, 4});
    s.w->update();
    settle(20);
    Reader px(o, s.xid, 4, 4);
    EXPECT_EQ(px.at(1, 1), kept(o, core::rgb(255, 255, 0)));
    EXPECT_EQ(px.at(2, 2), kept(o, core::rgb(0, 0, 255)));
}

TEST(Paint, InvalidationsOfOneRoundBecomeOnePaintOfTheirBounds) {
    Observer o;
    Recorder r;
    auto s = show(o, r, "paint-coalesce", {10, 400, 110, 450});
    r.paints.clear();
    s.w->invalidate({10, 10, 20, 20});
    s.w->invalidate({30, 5, 40, 15});
    s.w->invalidate({-10, -10, 2, 2});  // clipped to the window
    settle(50);
    ASSERT_EQ(r.paints.size(), 1u);
    EXPECT_EQ(r.paints[0], (core::Rect{0, 0, 40, 20}));
    r.paints.clear();
    s.w->invalidate({0, 0, 5, 5});
    s.w->update();  // at once, not at the end of the round
    EXPECT_EQ(r.paints.size(), 1u);
    settle(50);
    EXPECT_EQ(r.paints.size(), 1u);
}

TEST(Paint, TextIsDrawnAndPublishedForTesting) {
    Observer o;
    Recorder r;
    const platform::Font font{"MS Sans Serif", 11, false};
    std::string readout = " 12:34:56 ";
    r.paintFn = [&](platform::Painter& p, const core::Rect&) {
        p.fillRect({0, 0, 100, 30}, core::rgb(255, 255, 255));
        p.drawText(font, 2, 3, readout, core::rgb(0, 0, 0));
        p.drawText(font, 2, 16, "Смех", core::rgb(0, 0, 0));
    };
    auto s = show(o, r, "paint-text", {500, 100, 600, 130});
    EXPECT_EQ(o.text(s.xid, "_VELMORA_TEXT"), " 12:34:56 \nСмех");
    // The cell's top-left is (x, y): ink lies inside the text's extent below y.
    auto ext = platform::current().textExtent(font, readout);
    Reader px(o, s.xid, 100, 30);
    int inkTop = 100, inkBottom = -1, inkLeft = 100, inkRight = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 100; ++x)
            if (px.at(x, y) != allocated(o, core::rgb(255, 255, 255))) {
                inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
                inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
            }
    EXPECT_GE(inkTop, 3);
    EXPECT_LT(inkBottom, 3 + ext.height);
    EXPECT_GE(inkLeft, 2);
    EXPECT_LT(inkRight, 2 + ext.width);

    readout = " 12:34:57 ";
    s.w->invalidate({0, 0, 100, 30});
    settle(50);
    EXPECT_EQ(o.text(s.xid, "_VELMORA_TEXT"), " 12:34:57 \nСмех");
}

TEST(Text, TheRequestedFamilyFallsBackToLiberationSans) {
    auto& p = platform::current();
    struct Case { const char* family; std::string text; core::Size want; } cases[] = {
        {"MS Sans Serif", " 00:00:00 ", {48, 13}},
        {"MS Sans Serif", " 12:34:56 ", {48, 13}},
        {"Liberation Sans", "Смеяться каждый час", {114, 13}},  // without antialiasing
        {"MS Sans Serif", "", {0, 13}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.textExtent({c.family, 11, false}, c.text), c.want) << c.family << " '" << c.text << "'";
}
