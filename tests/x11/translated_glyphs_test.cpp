// Every shipped language is drawn, none in empty boxes: each character of
// each catalog, and the readout's designators of the Japanese, Korean and
// Chinese locales, comes from a font that has its glyph (Liberation Sans has
// no CJK: the font stack falls back per character), and what is drawn and
// measured is that font's.
#include <gtest/gtest.h>
// after gtest: the X headers define None, Bool and the like
#include <X11/Xft/Xft.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/time_text.h"
#include "framework/translation.h"
#include "platform/x11/x11_context.h"
#include "platform/x11/x11_font_stack.h"
#include "platform/x11/x11_glyph_strip.h"
#include "platform/x11/x11_text.h"

namespace {

using platform::x11::context;
using platform::x11::fontStack;
using platform::x11::nextCodePoint;
using platform::x11::stackFont;
using platform::x11::stackFontFor;

// The menu's and the message box's font, and the readout's (Label1).
const platform::Font kFonts[] = {{"MS Sans Serif", 12, false}, {"MS Sans Serif", 11, false}};

std::vector<char32_t> codePoints(std::string_view utf8) {
    std::vector<char32_t> out;
    char32_t c = 0;
    for (std::size_t i = 0; nextCodePoint(utf8, i, c);) out.push_back(c);
    return out;
}

// Each character of text has a glyph in the font the stack chose for it.
void expectGlyphs(const platform::Font& f, std::string_view text, const std::string& where) {
    Display* d = context().dpy;
    for (char32_t c : codePoints(text)) {
        XftFont* font = stackFontFor(f, c);
        ASSERT_TRUE(font) << where;
        EXPECT_TRUE(XftCharExists(d, font, c)) << where << ": no glyph for U+" << std::hex << unsigned(c) << " in '"
                                               << text << "'";
    }
}

TEST(TranslatedGlyphs, EveryCharacterOfEveryCatalogHasAGlyphInTheFontChosen) {
    if (!fontStack()) GTEST_SKIP() << "the font stack is not loaded: text is in the core fonts";
    std::size_t catalogs = 0;
    for (const vcl::Catalog& c : vcl::Catalogs()) {
        ++catalogs;
        for (const platform::Font& f : kFonts)
            for (const vcl::CatalogEntry& e : c.entries) expectGlyphs(f, e.msgstr, std::string(c.language));
    }
    EXPECT_EQ(catalogs, 14u);
}

struct Designators {
    const char* locale;
    const char* am;
    const char* pm;
};
const Designators kDesignators[] = {
    {"ja_JP.UTF-8", "午前", "午後"},
    {"ko_KR.UTF-8", "오전", "오후"},
    {"zh_CN.UTF-8", "上午", "下午"},
};

// The readout in these locales' 12-hour formats, as the clock forms it from
// the C library's items; the table's texts when a locale is not installed.
TEST(TranslatedGlyphs, TheReadoutsDesignatorsOfCjkLocalesHaveGlyphs) {
    if (!fontStack()) GTEST_SKIP() << "the font stack is not loaded: text is in the core fonts";
    for (const Designators& d : kDesignators) {
        SCOPED_TRACE(d.locale);
        std::string ampm = "%p %I:%M:%S", am = d.am, pm = d.pm;
        if (locale_t l = newlocale(LC_TIME_MASK, d.locale, nullptr)) {
            ampm = nl_langinfo_l(T_FMT_AMPM, l), am = nl_langinfo_l(AM_STR, l), pm = nl_langinfo_l(PM_STR, l);
            freelocale(l);
            EXPECT_EQ(am, d.am);
            EXPECT_EQ(pm, d.pm);
        } else {
            std::printf("locale %s not installed (tools/ensure-locales): the table's designators\n", d.locale);
        }
        core::TimeFormatSettings s = core::timeSettingsFromLangInfo(ampm, ampm, am, pm);
        ASSERT_TRUE(s.twelveHour) << ampm;
        for (int hour : {9, 21}) {
            std::string readout = core::readoutText(s, hour, 41, 7);
            EXPECT_NE(readout.find(hour < 12 ? d.am : d.pm), std::string::npos) << readout;
            expectGlyphs(kFonts[1], readout, readout);
        }
    }
}

// Pixels of a pixmap, for comparing two drawings.
std::vector<unsigned long> pixelsOf(Pixmap p, int w, int h) {
    XImage* img = XGetImage(context().dpy, p, 0, 0, w, h, AllPlanes, ZPixmap);
    std::vector<unsigned long> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(XGetPixel(img, x, y));
    XDestroyImage(img);
    return out;
}

// A CJK text is drawn and measured by its fallback font, on the first font's
// baseline, and not as the first font's missing glyphs; a mixed text in runs.
TEST(TranslatedGlyphs, TextTheFirstFontLacksIsDrawnAndMeasuredByTheFallback) {
    if (!fontStack()) GTEST_SKIP() << "the font stack is not loaded: text is in the core fonts";
    platform::x11::Context& cx = context();
    const platform::Font& f = kFonts[0];
    XftFont* first = stackFont(f);
    ASSERT_TRUE(first);
    const int w = 160, h = 30, x = 4, y = 6;
    const core::Color back = core::rgb(0xD4, 0xD0, 0xC8), ink = core::rgb(0, 0, 0);
    Pixmap p = XCreatePixmap(cx.dpy, cx.root, w, h, cx.depth);
    GC gc = XCreateGC(cx.dpy, p, 0, nullptr);
    XftDraw* draw = XftDrawCreate(cx.dpy, p, cx.visual, cx.colormap);
    const XftColor* color = platform::x11::stackColor(ink);
    auto clear = [&] {
        XSetForeground(cx.dpy, gc, cx.pixel(back));
        XFillRectangle(cx.dpy, p, gc, 0, 0, w, h);
    };
    auto direct = [&](XftFont* font, int at, std::string_view s) {
        XftDrawStringUtf8(draw, color, font, at, y + first->ascent, reinterpret_cast<const FcChar8*>(s.data()),
                          static_cast<int>(s.size()));
        XGlyphInfo gi{};
        XftTextExtentsUtf8(cx.dpy, font, reinterpret_cast<const FcChar8*>(s.data()), static_cast<int>(s.size()), &gi);
        return gi.xOff;
    };
    auto drawnByUs = [&](std::string_view s) {
        clear();
        {
            platform::x11::TextTarget t(p, gc);
            t.draw(f, x, y, s, ink);
        }
        XSync(cx.dpy, False);
        return pixelsOf(p, w, h);
    };
    for (const char* text : {"設定", "끝내기", "退出", "午後"}) {
        SCOPED_TRACE(text);
        XftFont* fallback = stackFontFor(f, codePoints(text)[0]);
        ASSERT_NE(fallback, first) << "the first font has no CJK";
        std::vector<unsigned long> ours = drawnByUs(text);
        clear();
        int width = direct(fallback, x, text);
        XSync(cx.dpy, False);
        EXPECT_EQ(ours, pixelsOf(p, w, h)) << "drawn by the fallback font";
        EXPECT_EQ(platform::x11::textExtent(f, text).width, width);
        clear();
        direct(first, x, text);
        XSync(cx.dpy, False);
        EXPECT_NE(ours, pixelsOf(p, w, h)) << "not the first font's missing glyphs";
    }
    // Latin, then CJK, then Latin: three runs side by side.
    const std::string mixed = "Velmora について";
    std::vector<unsigned long> ours = drawnByUs(mixed);
    clear();
    XftFont* kana = stackFontFor(f, U'に');
    int at = x + direct(first, x, "Velmora ");
    at += direct(kana, at, "について");
    XSync(cx.dpy, False);
    EXPECT_EQ(ours, pixelsOf(p, w, h));
    EXPECT_EQ(platform::x11::textExtent(f, mixed).width, at - x);
    XftDrawDestroy(draw);
    XFreeGC(cx.dpy, gc);
    XFreePixmap(cx.dpy, p);
}

}  // namespace
