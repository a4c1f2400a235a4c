// Paints through the back buffer, read back from the server as pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "tests/x11/x11_test_support.h"

using namespace x11test;

namespace {

bool colourMapped(Observer& o) { return DefaultVisual(o.d, 0)->c_class != TrueColor; }

// The colour a colour-mapped screen shows for a pixel: its cell in the map.
core::Color cellColour(Observer& o, unsigned long pixel) {
    XColor xc{};
    xc.pixel = pixel;
    XQueryColor(o.d, DefaultColormap(o.d, 0), &xc);
    return core::rgb(xc.red >> 8, xc.green >> 8, xc.blue >> 8);
}

// The colour of a pixel read back, in the 8-bit channels of core::Color.
struct Reader {
    Observer& o;
    XImage* img = nullptr;
    std::vector<core::Color> map;  // a colour-mapped screen's cells, read once
    Reader(Observer& obs, ::Window w, int width, int height) : o(obs) {
        img = XGetImage(o.d, w, 0, 0, width, height, AllPlanes, ZPixmap);
        if (!colourMapped(o)) return;
        std::vector<XColor> cells(DefaultVisual(o.d, 0)->map_entries);
        for (std::size_t i = 0; i < cells.size(); ++i) cells[i].pixel = i;
        XQueryColors(o.d, DefaultColormap(o.d, 0), cells.data(), int(cells.size()));
        for (const XColor& c : cells) map.push_back(core::rgb(c.red >> 8, c.green >> 8, c.blue >> 8));
    }
    ~Reader() { if (img) XDestroyImage(img); }
    static unsigned channel(unsigned long p, unsigned long mask) {
        unsigned bits = std::popcount(mask);
        unsigned v = (p & mask) >> std::countr_zero(mask);
        return bits >= 8 ? v >> (bits - 8) : v << (8 - bits);
    }
    core::Color at(int x, int y) const {
        unsigned long p = XGetPixel(img, x, y);
        if (!map.empty()) return p < map.size() ? map[p] : core::kNoColor;
        Visual* v = DefaultVisual(o.d, 0);
        return core::rgb(channel(p, v->red_mask), channel(p, v->green_mask), channel(p, v->blue_mask));
    }
};

// What the server makes of c as an allocated colour (it rounds on 5-6-5; a
// colour map with room holds it exactly).
core::Color allocated(Observer& o, core::Color c) {
    XColor xc{};
    xc.red = core::red(c) * 257, xc.green = core::green(c) * 257, xc.blue = core::blue(c) * 257;
    xc.flags = DoRed | DoGreen | DoBlue;
    if (!XAllocColor(o.d, DefaultColormap(o.d, 0), &xc)) return c;
    if (colourMapped(o)) return cellColour(o, xc.pixel);
    Visual* v = DefaultVisual(o.d, 0);
    return core::rgb(Reader::channel(xc.pixel, v->red_mask), Reader::channel(xc.pixel, v->green_mask),
                     Reader::channel(xc.pixel, v->blue_mask));
}

// What a pixel of this screen keeps of c: the top bits of each channel; on a
// colour map, the allocated colour of what the screen's surfaces keep (a
// picture of few colours keeps them all).
core::Color kept(Observer& o, core::Color c) {
    if (colourMapped(o)) return allocated(o, core::quantize(c, platform::current().screen().format()));
    Visual* v = DefaultVisual(o.d, 0);
    auto top = [](unsigned ch, unsigned long mask) {
        unsigned bits = std::popcount(mask);
        return bits >= 8 ? ch : ch & (0xFFu << (8 - bits)) & 0xFF;
    };
    return core::rgb(top(core::red(c), v->red_mask), top(core::green(c), v->green_mask),
                     top(core::blue(c), v->blue_mask));
}

int channelDistance(core::Color a, core::Color b) {
    return std::max({std::abs(int(core::red(a)) - int(core::red(b))), std::abs(int(core::green(a)) - int(core::green(b))),
                     std::abs(int(core::blue(a)) - int(core::blue(b)))});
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

// Shrunk or stretched by other factors in each direction, a picture shows
// exactly as core scales it (Surface::stretchFrom), pixel for pixel.
TEST(Paint, ScaledPicturesShowAsCoreScalesThem) {
    Observer o;
    Recorder r;
    auto format = screenInfo().format();
    core::Surface pic(5, 3, format);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) pic.setPixel(x, y, core::rgb(40 * x + 20, 100 * y + 10, 200 - 30 * x));
    const core::Rect targets[] = {{0, 0, 7, 4}, {10, 0, 12, 9}, {20, 0, 23, 2}, {30, 0, 46, 11}};
    r.paintFn = [&](platform::Painter& p, const core::Rect&) {
        p.fillRect({0, 0, 50, 12}, core::rgb(0, 0, 0));
        for (const core::Rect& t : targets) p.drawImage(pic, t);
    };
    auto s = show(o, r, "paint-scaled", {300, 300, 350, 312});
    ASSERT_FALSE(r.paints.empty());
    Reader px(o, s.xid, 50, 12);
    ASSERT_NE(px.img, nullptr);
    for (const core::Rect& t : targets) {
        core::Surface want(t.width(), t.height(), format);
        want.stretchFrom(pic, pic.bounds(), want.bounds());
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x)
                EXPECT_EQ(px.at(t.left + x, t.top + y), kept(o, want.pixel(x, y)))
                    << t.width() << "x" << t.height() << " at " << x << "," << y;
    }
}

// A picture of more colours than a colour map holds (the watch has
// thousands) shows close to its own colours on every screen: exactly on true-colour
// screens, from at most 236 cells of the map on 8-bit ones, never black.
TEST(Paint, PicturesOfManyColoursShowCloseToTheirColours) {
    Observer o;
    Recorder r;
    const int w = 154, h = 240;
    const core::Color key = core::rgb(255, 0, 255);
    core::Surface pic(w, h, screenInfo().format(), key);
    for (int y = 20; y < h - 20; ++y)
        for (int x = 10; x < w - 10; ++x)  // smooth ramps, as a photograph's
            pic.setPixel(x, y, core::rgb(40 + x, 30 + y * 3 / 4, 200 - (x + y) / 3));
    std::set<core::Color> colours(pic.data().begin(), pic.data().end());
    ASSERT_GT(colours.size(), 2 * 236u) << "too few colours to need reducing";
    r.paintFn = [&](platform::Painter& p, const core::Rect&) { p.drawImage(pic, {0, 0, w, h}); };
    auto s = show(o, r, "paint-many-colours", {400, 200, 400 + w, 200 + h});
    Reader px(o, s.xid, w, h);
    ASSERT_NE(px.img, nullptr);
    long long sum = 0;
    int worst = 0, black = 0;
    std::set<unsigned long> cells;
    std::map<core::Color, core::Color> want;  // kept() asks the server
    for (core::Color c : colours) want[c] = kept(o, c);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int d = channelDistance(px.at(x, y), want.at(pic.pixel(x, y)));
            sum += d, worst = std::max(worst, d);
            black += px.at(x, y) == core::rgb(0, 0, 0);
            cells.insert(XGetPixel(px.img, x, y));
        }
    const double mean = double(sum) / (w * h);
    std::printf("depth %d: mean channel error %.2f, worst %d, %zu pixel values\n", screenInfo().depth, mean, worst,
                cells.size());
    EXPECT_EQ(black, 0);
    if (colourMapped(o)) {
        EXPECT_LE(cells.size(), 236u);
        EXPECT_LE(mean, 6.0);
        EXPECT_LE(worst, 32);
        EXPECT_EQ(px.at(0, 0), allocated(o, key)) << "a colour of the picture's own is kept exactly";
    } else {
        EXPECT_EQ(worst, 0);
    }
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
    const core::Color paper = core::rgb(0xD4, 0xD0, 0xC8);  // the menu's face
    Observer o;
    Recorder r;
    const platform::Font font{"MS Sans Serif", 11, false};
    std::string readout = " 12:34:56 ";
    r.paintFn = [&](platform::Painter& p, const core::Rect&) {
        p.fillRect({0, 0, 100, 30}, paper);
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
            if (px.at(x, y) != allocated(o, paper)) {
                inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
                inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
            }
    EXPECT_GE(inkTop, 3);
    EXPECT_LT(inkBottom, 3 + ext.height);
    EXPECT_GE(inkLeft, 2);
    EXPECT_LT(inkRight, 2 + ext.width);
    // Glyphs, not boxes: the background shows between and inside the letters.
    int ink = 0, box = 0;
    for (int y = inkTop; y <= inkBottom; ++y)
        for (int x = inkLeft; x <= inkRight; ++x, ++box) ink += px.at(x, y) != allocated(o, paper);
    EXPECT_GT(box, 0);
    EXPECT_LT(ink * 2, box) << ink << " of " << box << " pixels of the text's box are ink";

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
