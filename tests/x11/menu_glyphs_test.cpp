// The menu's and the message box's glyphs, rendered at build time from the
// shipped catalogs: they cover every character of every catalog (a catalog
// added without the glyphs rendered again fails here), leaving out only what
// the font stack draws antialiased (the CJK font's rule), which the one-bit
// glyphs cannot hold; covered text is drawn, through RENDER and through the
// stipple alike, pixel for pixel as the font stack draws it, whole and
// clipped, at each density factor; text with a character they lack (a path
// in the error box) is drawn and measured by the font stack.
#include <gtest/gtest.h>
// after gtest: the X headers define None, Bool and the like
#include <X11/Xft/Xft.h>

#include <set>
#include <string>
#include <vector>

#include "framework/translation.h"
#include "platform/x11/x11_context.h"
#include "platform/x11/x11_font_stack.h"
#include "platform/x11/x11_glyph_strip.h"
#include "platform/x11/x11_text.h"

namespace {

using platform::x11::context;
using platform::x11::menuGlyphs;
using platform::x11::nextCodePoint;

// The menu's and the box's font at s times the density (x11_menu.cpp, x11_message_box.cpp).
platform::Font menuFontAt(int s) { return {"MS Sans Serif", 12 * s, false}; }
constexpr core::Color kBack = core::rgb(0xD4, 0xD0, 0xC8), kInk = core::rgb(0, 0, 0);

std::string utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) s += char(c);
    else if (c < 0x800) s += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    else if (c < 0x10000) s += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    else
        s += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
              char(0x80 | (c & 0x3F))};
    return s;
}

// Every character of every catalog, source texts and translations.
std::set<char32_t> catalogCharacters() {
    std::set<char32_t> out;
    for (const vcl::Catalog& c : vcl::Catalogs())
        for (const vcl::CatalogEntry& e : c.entries)
            for (std::string_view text : {e.msgid, e.msgstr}) {
                char32_t ch = 0;
                for (std::size_t i = 0; nextCodePoint(text, i, ch);)
                    if (ch >= 0x20) out.insert(ch);
            }
    return out;
}

bool antialiased(XftFont* font) {
    FcBool aa = FcFalse;
    return FcPatternGetBool(font->pattern, FC_ANTIALIAS, 0, &aa) == FcResultMatch && aa;
}

std::vector<unsigned long> pixelsOf(Pixmap p, int w, int h) {
    XImage* img = XGetImage(context().dpy, p, 0, 0, w, h, AllPlanes, ZPixmap);
    std::vector<unsigned long> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(XGetPixel(img, x, y));
    XDestroyImage(img);
    return out;
}

// One text drawn three ways on pictures of w by h: by the font stack (Xft
// directly, the first font's baseline), by the backend's text (RENDER where
// the display has it), by the strip's stipple.
struct Drawn {
    std::vector<unsigned long> xft, text, stipple;
};

Drawn drawThreeWays(const platform::Font& f, const std::string& s, int w, int h, const XRectangle* clip = nullptr) {
    platform::x11::Context& cx = context();
    XftFont* first = platform::x11::stackFont(f);
    Pixmap p = XCreatePixmap(cx.dpy, cx.root, w, h, cx.depth);
    GC gc = XCreateGC(cx.dpy, p, 0, nullptr);
    auto clear = [&] {
        XSetClipMask(cx.dpy, gc, None);
        XSetForeground(cx.dpy, gc, cx.pixel(kBack));
        XFillRectangle(cx.dpy, p, gc, 0, 0, w, h);
        if (clip) XSetClipRectangles(cx.dpy, gc, 0, 0, const_cast<XRectangle*>(clip), 1, YXBanded);
    };
    const int x = 3, y = 2;
    Drawn d;
    clear();
    {
        XftDraw* draw = XftDrawCreate(cx.dpy, p, cx.visual, cx.colormap);
        if (clip) XftDrawSetClipRectangles(draw, 0, 0, clip, 1);
        int at = x;
        // Per character, from the font the stack takes it from, on the first font's baseline.
        char32_t c = 0;
        for (std::size_t i = 0; nextCodePoint(s, i, c);) {
            XftFont* font = platform::x11::stackFontFor(f, c);
            std::string one = utf8Of(c);
            XftDrawStringUtf8(draw, platform::x11::stackColor(kInk), font, at, y + first->ascent,
                              reinterpret_cast<const FcChar8*>(one.data()), int(one.size()));
            XGlyphInfo gi{};
            XftTextExtentsUtf8(cx.dpy, font, reinterpret_cast<const FcChar8*>(one.data()), int(one.size()), &gi);
            at += gi.xOff;
        }
        XftDrawDestroy(draw);
    }
    XSync(cx.dpy, False);
    d.xft = pixelsOf(p, w, h);
    clear();
    {
        platform::x11::TextTarget t(p, gc);
        t.setClip(clip);
        t.draw(f, x, y, s, kInk);
    }
    XSync(cx.dpy, False);
    d.text = pixelsOf(p, w, h);
    clear();
    menuGlyphs(cx.scale).draw(cx.dpy, p, gc, x, y, s, cx.pixel(kInk));
    XSync(cx.dpy, False);
    d.stipple = pixelsOf(p, w, h);
    XFreeGC(cx.dpy, gc);
    XFreePixmap(cx.dpy, p);
    return d;
}

int inked(const std::vector<unsigned long>& pixels) {
    int n = 0;
    for (unsigned long p : pixels) n += p != context().pixel(kBack);
    return n;
}

}  // namespace

// The glyphs the program carries for the scale it was started at; the other
// factors' strips are compared with the stack's font at their height too.
TEST(MenuGlyphs, EveryCatalogCharacterIsCoveredAtEveryDensityOrDrawnAntialiasedByTheStack) {
    if (!platform::x11::fontStack()) GTEST_SKIP() << "the font stack is not loaded: no reference to compare with";
    const std::set<char32_t> chars = catalogCharacters();
    ASSERT_GT(chars.size(), 200u);
    for (int s = 1; s <= 3; ++s) {
        SCOPED_TRACE("at " + std::to_string(s) + "x");
        platform::x11::GlyphStrip& g = menuGlyphs(s);
        ASSERT_TRUE(g.valid()) << "MENU_GLYPHS@" << s << " is missing or malformed";
        int covered = 0, left = 0;
        for (char32_t c : chars) {
            if (g.covers(menuFontAt(s), utf8Of(c))) {
                ++covered;
                continue;
            }
            XftFont* font = platform::x11::stackFontFor(menuFontAt(s), c);
            ASSERT_TRUE(font);
            EXPECT_TRUE(antialiased(font) || !XftCharExists(context().dpy, font, c))
                << "U+" << std::hex << unsigned(c) << " is in a catalog and drawn unantialiased, but not in the glyphs:"
                << " they were rendered before the catalog changed";
            ++left;
        }
        EXPECT_GT(covered, 120) << "the Latin and Cyrillic catalogs' characters";
        std::printf("%dx: %d catalog characters pre-rendered, %d left to the font stack\n", s, covered, left);
    }
}

TEST(MenuGlyphs, CoveredTextIsDrawnAsTheFontStackDrawsIt) {
    if (!platform::x11::fontStack()) GTEST_SKIP() << "the font stack is not loaded: no reference to compare with";
    platform::x11::Context& cx = context();
    const platform::Font f = menuFontAt(std::max(1, cx.scale));
    const platform::x11::GlyphStrip& g = menuGlyphs(cx.scale);
    ASSERT_TRUE(g.valid());
    // Every covered character of the catalogs, in lines of 40 bytes or so.
    std::vector<std::string> lines(1);
    for (char32_t c : catalogCharacters()) {
        if (!g.covers(f, utf8Of(c))) continue;
        if (lines.back().size() >= 40) lines.emplace_back();
        lines.back() += utf8Of(c);
    }
    const int w = 24 * f.pixelHeight, h = 2 * f.pixelHeight;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(g.covers(f, line));
        Drawn d = drawThreeWays(f, line, w, h);
        EXPECT_GT(inked(d.xft), 0);
        EXPECT_EQ(d.text, d.xft) << "through " << (platform::x11::canRenderGlyphs(cx.dpy, cx.visual) ? "RENDER" : "the stipple");
        EXPECT_EQ(d.stipple, d.xft) << "the stipple";
        EXPECT_EQ(platform::x11::textExtent(f, line).width, g.extent(line).width);
    }
    // Clipped: through glyphs, beside them, cutting them both ways.
    const std::string caption = "Einstellungen \xE2\x80\x99" "Zamtrel\xE2\x80\x99 Gr\xC3\xB6\xC3\x9F" "e";
    for (XRectangle clip : {XRectangle{10, 0, 7, 40}, XRectangle{0, 6, 300, 3}, XRectangle{13, 5, 9, 4}}) {
        SCOPED_TRACE("clip at " + std::to_string(clip.x) + "," + std::to_string(clip.y));
        Drawn d = drawThreeWays(f, caption, w, h, &clip);
        EXPECT_EQ(d.text, d.xft);
        EXPECT_EQ(d.stipple, d.xft);
    }
}

// A path in the error box with characters the catalogs do not have.
TEST(MenuGlyphs, TextWithACharacterTheGlyphsLackIsDrawnAndMeasuredByTheFontStack) {
    if (!platform::x11::fontStack()) GTEST_SKIP() << "the font stack is not loaded: text is in the core fonts";
    platform::x11::Context& cx = context();
    const platform::Font f = menuFontAt(std::max(1, cx.scale));
    for (const char* path : {"/home/\xCE\xA9mega/Zamtrel.ini", "/tmp/\xE2\x98\x83/Zamtrel.ini"}) {  // Ω, ☃
        SCOPED_TRACE(path);
        EXPECT_FALSE(menuGlyphs(cx.scale).covers(f, path));
        Drawn d = drawThreeWays(f, path, 24 * f.pixelHeight, 2 * f.pixelHeight);
        EXPECT_GT(inked(d.text), 0);
        EXPECT_EQ(d.text, d.xft);
        XGlyphInfo gi{};
        int width = 0;
        char32_t c = 0;
        for (std::size_t i = 0; nextCodePoint(path, i, c);) {
            std::string one = utf8Of(c);
            XftTextExtentsUtf8(cx.dpy, platform::x11::stackFontFor(f, c), reinterpret_cast<const FcChar8*>(one.data()),
                               int(one.size()), &gi);
            width += gi.xOff;
        }
        EXPECT_EQ(platform::x11::textExtent(f, path).width, width);
    }
}
