// The readout drawn from the pre-rendered glyph strip is, pixel for pixel,
// what Xft draws for the same text in the readout's font: for a table of
// times and formats, for every character of the strip, under a clip, with
// the strip of each density factor at its font height; and the strip
// answers the same extents.
#include <gtest/gtest.h>
// after gtest: the X headers define None, Bool and the like
#include <X11/Xft/Xft.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/posix_resources.h"
#include "core/time_text.h"
#include "platform/x11/x11_context.h"
#include "platform/x11/x11_glyph_strip.h"
#include "platform/x11/x11_text.h"
#include "tests/x11/x11_test_support.h"

using namespace x11test;
using platform::x11::GlyphStrip;
using platform::x11::readoutGlyphs;

namespace {

const platform::Font kReadout{"MS Sans Serif", 11, false};  // Label1's font
constexpr int kW = 140, kH = 24;                           // room for the longest readout, at s = 1

// Label1's font on a screen of s times the density, as the form reader makes it.
platform::Font readoutAt(int s) { return {kReadout.family, kReadout.pixelHeight * s, kReadout.bold}; }
std::string stripName(int s) { return s == 1 ? "READOUT_GLYPHS" : "READOUT_GLYPHS@" + std::to_string(s); }
constexpr core::Color kBack = core::rgb(0x80, 0x80, 0x80), kInk = core::rgb(0xFF, 0xFF, 0xFF);

// Opens the backend's font as its text has always been drawn: its family,
// then the two fallbacks, at `pixels`, regular, no antialiasing.
XftFont* openFont(Display* d, double pixels) {
    FcPattern* p = FcPatternCreate();
    for (const char* family : {"MS Sans Serif", "Liberation Sans", "DejaVu Sans"})
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddDouble(p, FC_PIXEL_SIZE, pixels);
    FcPatternAddInteger(p, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddBool(p, FC_ANTIALIAS, FcFalse);
    FcResult result;
    FcPattern* match = XftFontMatch(d, DefaultScreen(d), p, &result);
    FcPatternDestroy(p);
    return match ? XftFontOpenPattern(d, match) : nullptr;
}

XftFont* openReadoutFont(Display* d, int s = 1) { return openFont(d, readoutAt(s).pixelHeight); }

unsigned long pixelOf(Display* d, core::Color c) {
    XColor xc{};
    xc.red = core::red(c) * 257, xc.green = core::green(c) * 257, xc.blue = core::blue(c) * 257;
    xc.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &xc);
    return xc.pixel;
}

// Two off-screen pictures of one text, scale times the base size: through Xft,
// and through the strip of that density.
struct Pair {
    Display* d;
    XftFont* font;
    const int w, h;
    Pixmap viaXft, viaStrip;
    GC gc;
    XftDraw* xft;
    XftColor ink{};
    unsigned long back, inkPixel;
    // A strip of its own: the program's one is bound to the program's display.
    GlyphStrip strip;

    Pair(Display* dpy, XftFont* f, int scale = 1)
        : d(dpy), font(f), w(kW * scale), h(kH * scale), back(pixelOf(dpy, kBack)), inkPixel(pixelOf(dpy, kInk)),
          strip(platform::posix::findResource("RCDATA", stripName(scale))) {
        int s = DefaultScreen(d);
        viaXft = XCreatePixmap(d, DefaultRootWindow(d), w, h, DefaultDepth(d, s));
        viaStrip = XCreatePixmap(d, DefaultRootWindow(d), w, h, DefaultDepth(d, s));
        gc = XCreateGC(d, viaStrip, 0, nullptr);
        xft = XftDrawCreate(d, viaXft, DefaultVisual(d, s), DefaultColormap(d, s));
        XRenderColor rc{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        XftColorAllocValue(d, DefaultVisual(d, s), DefaultColormap(d, s), &rc, &ink);
    }
    ~Pair() {
        XftDrawDestroy(xft);
        XFreeGC(d, gc);
        XFreePixmap(d, viaXft);
        XFreePixmap(d, viaStrip);
    }

    // Both drawn with the cell's top-left at (x, y), optionally clipped; the
    // first differing pixel, or "" when the two are the same.
    std::string compare(const std::string& text, int x, int y, const XRectangle* clip = nullptr) {
        XSetClipMask(d, gc, None);
        XSetForeground(d, gc, back);
        XFillRectangle(d, viaXft, gc, 0, 0, w, h);
        XFillRectangle(d, viaStrip, gc, 0, 0, w, h);
        if (clip) {
            XSetClipRectangles(d, gc, 0, 0, const_cast<XRectangle*>(clip), 1, YXBanded);
            XftDrawSetClipRectangles(xft, 0, 0, clip, 1);
        }
        XftDrawStringUtf8(xft, &ink, font, x, y + font->ascent, reinterpret_cast<const FcChar8*>(text.data()),
                          static_cast<int>(text.size()));
        strip.draw(d, viaStrip, gc, x, y, text, inkPixel);
        if (clip) XftDrawSetClip(xft, nullptr);
        XImage* a = XGetImage(d, viaXft, 0, 0, w, h, AllPlanes, ZPixmap);
        XImage* b = XGetImage(d, viaStrip, 0, 0, w, h, AllPlanes, ZPixmap);
        std::string diff;
        int inked = 0;
        for (int py = 0; py < h && diff.empty(); ++py)
            for (int px = 0; px < w && diff.empty(); ++px) {
                unsigned long pa = XGetPixel(a, px, py), pb = XGetPixel(b, px, py);
                inked += pa != back;
                if (pa != pb)
                    diff = "'" + text + "' differs at (" + std::to_string(px) + "," + std::to_string(py) +
                           "): Xft " + std::to_string(pa) + ", strip " + std::to_string(pb);
            }
        XDestroyImage(a);
        XDestroyImage(b);
        if (diff.empty() && inked == 0 && text.find_first_not_of(' ') != std::string::npos)
            diff = "'" + text + "' drew nothing";  // a comparison of two empty pictures proves nothing
        return diff;
    }
};

// One connection for every test: Xft and Xrender keep per-display state that
// a display closed and opened again at the same address would find stale.
Observer& observer() {
    static Observer o;
    return o;
}

// Parameter: the density factor, whose strip is compared with Xft at its height.
struct Fixture : ::testing::TestWithParam<int> {
    Observer& o = observer();
    XftFont* font = nullptr;
    const int s = GetParam();
    const platform::Font readout = readoutAt(s);
    GlyphStrip& glyphs = readoutGlyphs(s);
    void SetUp() override {
        ASSERT_TRUE(o.d) << "no display";
        ASSERT_TRUE(glyphs.valid()) << stripName(s) << " is missing or malformed";
        font = openReadoutFont(o.d, s);
        ASSERT_TRUE(font) << "the readout's font does not open";
    }
};

core::TimeFormatSettings format(bool twelve, bool before, std::string sep, std::string am = "AM",
                                std::string pm = "PM") {
    core::TimeFormatSettings s;
    s.twelveHour = twelve;
    s.designatorBefore = before;
    s.separator = std::move(sep);
    s.am = std::move(am);
    s.pm = std::move(pm);
    return s;
}

}  // namespace

using ReadoutGlyphs = Fixture;

TEST_P(ReadoutGlyphs, ReadoutsOfEveryFormatLookAsXftDrawsThem) {
    struct Case { const char* name; core::TimeFormatSettings s; };
    const std::vector<Case> formats = {
        {"24-hour ':' (de_DE, ru_RU, en_GB)", format(false, false, ":")},
        {"12-hour AM/PM after (en_US)", format(true, false, ":")},
        {"12-hour am/pm after (en_GB's %P)", format(true, false, ":", "am", "pm")},
        {"12-hour before", format(true, true, ":")},
        {"separator '.' (fi_FI)", format(false, false, ".")},
        {"no separator", format(false, false, "")},
        {"Turkish designators", format(true, false, ":", "\xC3\x96\xC3\x96", "\xC3\x96S")},
        {"a.m./p.m.", format(true, false, ":", "a.m.", "p.m.")},
    };
    const int times[][3] = {{0, 0, 0}, {9, 5, 3}, {10, 0, 0}, {12, 34, 56}, {14, 0, 0}, {23, 59, 59}, {11, 11, 11}};
    Pair pair(o.d, font, s);
    for (const Case& c : formats)
        for (auto& t : times) {
            std::string text = core::readoutText(c.s, t[0], t[1], t[2]);
            SCOPED_TRACE(std::string(c.name) + ": " + text);
            ASSERT_TRUE(glyphs.covers(readout, text));
            EXPECT_EQ(pair.compare(text, 2 * s, 3 * s), "");
            XGlyphInfo gi{};
            XftTextExtentsUtf8(o.d, font, reinterpret_cast<const FcChar8*>(text.data()), int(text.size()), &gi);
            core::Size e = glyphs.extent(text);
            EXPECT_EQ(e.width, gi.xOff);
            EXPECT_EQ(e.height, font->ascent + font->descent);
        }
    if (s == 1) {
        EXPECT_EQ(glyphs.extent(" 00:00:00 ").width, 48);  // the label's design width
    }
}

TEST_P(ReadoutGlyphs, EveryCharacterOfTheStripLooksAsXftDrawsIt) {
    std::vector<std::string> lines(1);
    int n = 0;
    for (char32_t c = 0x20; c <= 0x17F; ++c) {
        std::string ch;
        if (c < 0x80) ch = char(c);
        else ch = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        if (!glyphs.covers(readout, ch)) continue;
        if (lines.back().size() >= 24) lines.emplace_back();
        lines.back() += ch;
        ++n;
    }
    EXPECT_GE(n, 95 + 96);  // printable ASCII and the Latin-1 letters at least
    Pair pair(o.d, font, s);
    for (const std::string& line : lines) EXPECT_EQ(pair.compare(line, s, 4 * s), "");
}

TEST_P(ReadoutGlyphs, ClippedDrawingTouchesOnlyTheClip) {
    Pair pair(o.d, font, s);
    // Through glyphs, beside them, and a clip that cuts glyphs in half both ways.
    const XRectangle base[] = {{0, 0, kW, kH}, {10, 0, 7, kH}, {0, 6, kW, 3}, {13, 5, 9, 4}, {60, 0, 10, kH}};
    for (const XRectangle& b : base) {
        const XRectangle clip{short(b.x * s), short(b.y * s), static_cast<unsigned short>(b.width * s),
                              static_cast<unsigned short>(b.height * s)};
        SCOPED_TRACE("clip " + std::to_string(clip.x) + "," + std::to_string(clip.y));
        EXPECT_EQ(pair.compare(" 12:34:56 PM ", 2 * s, 3 * s, &clip), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Densities, ReadoutGlyphs, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& i) { return "x" + std::to_string(i.param); });

TEST(ReadoutGlyphCoverage, OnlyTheReadoutsFontAndCharactersAreCovered) {
    GlyphStrip& g = readoutGlyphs(1);
    ASSERT_TRUE(g.valid());
    struct Case { platform::Font f; const char* text; bool covered; };
    const Case cases[] = {
        {kReadout, " 12:34:56 ", true},
        {kReadout, "", true},
        {kReadout, " 01:59:58 PM ", true},
        {kReadout, " 14.00.00 ", true},
        {{"MS Sans Serif", 12, false}, " 12:34:56 ", false},         // another size
        {{"MS Sans Serif", 11, true}, " 12:34:56 ", false},          // bold
        {{"DejaVu Sans", 11, false}, " 12:34:56 ", false},           // another family
        {kReadout, " 14\xE6\x99\x82" "00\xE6\x99\x82" "00 ", false}, // ja_JP's separator
        {kReadout, " \xE5\x8D\x88\xE5\x89\x8D 9:05:03 ", false},     // a designator in another script
        {kReadout, "\xD0\xA1\xD0\xBC\xD0\xB5\xD1\x8F\xD1\x82\xD1\x8C\xD1\x81\xD1\x8F", false},  // Cyrillic
        {kReadout, " 12:34\xFF ", false},                             // not UTF-8
        {kReadout, " 12:34\xC3", false},                              // cut short
        {kReadout, "\xC0\xB1", false},                                // overlong '1'
    };
    for (const Case& c : cases) EXPECT_EQ(g.covers(c.f, c.text), c.covered) << c.text;
}

// Each factor's strip covers the readout's font at that factor's height only;
// a factor drawn for by no strip has none, and its readout takes the font stack.
TEST(ReadoutGlyphCoverage, EachDensityHasTheStripOfItsFontHeight) {
    struct Case { int scale; platform::Font f; bool covered; };
    const Case cases[] = {
        {1, readoutAt(1), true}, {1, readoutAt(2), false},
        {2, readoutAt(2), true}, {2, readoutAt(1), false}, {2, readoutAt(3), false},
        {3, readoutAt(3), true}, {3, readoutAt(2), false},
        {2, {"MS Sans Serif", 24, false}, false},  // the menu's font at 2x
        {4, readoutAt(4), false}, {4, readoutAt(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("strip for " + std::to_string(c.scale) + ", font of " + std::to_string(c.f.pixelHeight) + " px");
        EXPECT_EQ(readoutGlyphs(c.scale).covers(c.f, " 12:34:56 PM "), c.covered);
    }
    EXPECT_FALSE(readoutGlyphs(4).valid());
    EXPECT_EQ(&readoutGlyphs(2), &readoutGlyphs(2)) << "read once";
}

TEST(ReadoutGlyphCoverage, AStripThatDoesNotFollowTheLayoutCoversNothing) {
    auto real = platform::posix::findResource("RCDATA", "READOUT_GLYPHS");
    ASSERT_FALSE(real.empty());
    std::vector<std::uint8_t> good(real.begin(), real.end());
    std::size_t records = 8 + good[7] + 10;
    auto broken = [&](auto change) { auto b = good; change(b); return b; };
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        broken([](auto& b) { b[0] = 'X'; }),                             // not a strip
        broken([](auto& b) { b[4] = 2; }),                               // a later layout
        broken([](auto& b) { b.pop_back(); }),                           // cut short
        broken([](auto& b) { b.push_back(0); }),                         // trailing bytes
        broken([&](auto& b) { std::swap(b[records], b[records + 12]); }),  // code points out of order
        broken([&](auto& b) { b[records + 4] = 0xFF; b[records + 5] = 0xFF; }),  // a glyph past the strip
        broken([&](auto& b) { b[records + 7] = 200; }),                  // taller than the strip
    };
    EXPECT_TRUE(GlyphStrip(good).valid());
    for (std::size_t i = 0; i < bad.size(); ++i) {
        GlyphStrip s(bad[i]);
        EXPECT_FALSE(s.valid()) << "case " << i;
        EXPECT_FALSE(s.covers(kReadout, "1")) << "case " << i;
    }
}

// Text the glyphs lack, and text in other fonts, goes through the font stack
// exactly as Xft draws and measures it; the readout's font keeps its metrics.
TEST(TextThroughTheFontStack, DrawsAndMeasuresAsXft) {
    platform::x11::Context& cx = platform::x11::context();
    XftFont* readout = openReadoutFont(cx.dpy);
    ASSERT_TRUE(readout);
    const platform::Font menu{"MS Sans Serif", 12, false};
    XftFont* menuFont = openFont(cx.dpy, menu.pixelHeight);
    ASSERT_TRUE(menuFont);
    struct Case { platform::Font f; XftFont* xft; const char* text; };
    const Case cases[] = {
        {kReadout, readout, " 01:59:58 \xCE\xBC\xCE\xBC "},  // el_GR's designator
        {menu, menuFont, "\xD0\xA1\xD0\xBC\xD0\xB5\xD1\x8F\xD1\x82\xD1\x8C\xD1\x81\xD1\x8F \xD0\xBA\xD0\xB0\xD0\xB6\xD0\xB4\xD1\x8B\xD0\xB9 \xD1\x87\xD0\xB0\xD1\x81"},
        {menu, menuFont, "OK"},
    };
    Pixmap a = XCreatePixmap(cx.dpy, cx.root, kW + 60, kH, cx.depth), b = XCreatePixmap(cx.dpy, cx.root, kW + 60, kH, cx.depth);
    GC gc = XCreateGC(cx.dpy, a, 0, nullptr);
    XftDraw* direct = XftDrawCreate(cx.dpy, b, cx.visual, cx.colormap);
    XftColor black{};
    XRenderColor rc{0, 0, 0, 0xFFFF};
    XftColorAllocValue(cx.dpy, cx.visual, cx.colormap, &rc, &black);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(readoutGlyphs(1).covers(c.f, c.text));
        XSetForeground(cx.dpy, gc, cx.pixel(kBack));
        XFillRectangle(cx.dpy, a, gc, 0, 0, kW + 60, kH);
        XFillRectangle(cx.dpy, b, gc, 0, 0, kW + 60, kH);
        {
            platform::x11::TextTarget t(a, gc);
            t.draw(c.f, 2, 3, c.text, core::rgb(0, 0, 0));
        }
        XftDrawStringUtf8(direct, &black, c.xft, 2, 3 + c.xft->ascent, reinterpret_cast<const FcChar8*>(c.text),
                          int(std::strlen(c.text)));
        XImage* ia = XGetImage(cx.dpy, a, 0, 0, kW + 60, kH, AllPlanes, ZPixmap);
        XImage* ib = XGetImage(cx.dpy, b, 0, 0, kW + 60, kH, AllPlanes, ZPixmap);
        int differ = 0, ink = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW + 60; ++x) {
                differ += XGetPixel(ia, x, y) != XGetPixel(ib, x, y);
                ink += XGetPixel(ib, x, y) != cx.pixel(kBack);
            }
        XDestroyImage(ia);
        XDestroyImage(ib);
        EXPECT_EQ(differ, 0);
        EXPECT_GT(ink, 10) << "Xft drew the text";
        XGlyphInfo gi{};
        XftTextExtentsUtf8(cx.dpy, c.xft, reinterpret_cast<const FcChar8*>(c.text), int(std::strlen(c.text)), &gi);
        EXPECT_EQ(platform::x11::textExtent(c.f, c.text), (core::Size{gi.xOff, c.xft->ascent + c.xft->descent}));
    }
    EXPECT_EQ(platform::x11::fontMetrics(kReadout).ascent, readout->ascent);
    EXPECT_EQ(platform::x11::fontMetrics(kReadout).height(), readout->ascent + readout->descent);
    EXPECT_EQ(platform::x11::fontMetrics(menu).height(), menuFont->ascent + menuFont->descent);
    XftDrawDestroy(direct);
    XFreeGC(cx.dpy, gc);
    XFreePixmap(cx.dpy, a);
    XFreePixmap(cx.dpy, b);
}
