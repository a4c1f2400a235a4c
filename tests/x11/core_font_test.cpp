// The X server's core fonts, the text of the menu and the message box when
// the font stack cannot be loaded: which font is chosen of a server's list,
// the characters sent for UTF-8 text, and what they draw on a real server.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

#include "platform/x11/x11_context.h"
#include "platform/x11/x11_core_font.h"

namespace {

using platform::x11::coreChars;
using platform::x11::coreDraw;
using platform::x11::coreFont;
using platform::x11::corePixelSize;
using platform::x11::coreTextWidth;
using platform::x11::pickCoreFont;

const platform::Font kMenu{"MS Sans Serif", 12, false};
const char* const kClose = "\xD0\x97\xD0\xB0\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C";  // "Закрыть", 7 letters
const char* const kUeber = "\xC3\x9C" "ber";                                            // "Über", Latin-1
const char* const kSmiley = "\xF0\x9F\x98\x80";                                         // beyond 16 bits

// What a server with Debian's xfonts-base lists for the misc-fixed ISO 10646 faces (a part).
const std::vector<std::string> kServer = {
    "-misc-fixed-medium-r-normal--0-0-75-75-c-0-iso10646-1",
    "-misc-fixed-medium-r-normal--10-100-75-75-c-60-iso10646-1",
    "-misc-fixed-medium-r-normal--13-120-75-75-c-80-iso10646-1",
    "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso10646-1",
    "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso10646-1",
    "-misc-fixed-medium-r-semicondensed--12-110-75-75-c-60-iso10646-1",
    "-misc-fixed-medium-r-normal--17-120-100-100-c-0-iso10646-1",  // an instance the server scaled
    "-misc-fixed-medium-r-normal--18-120-100-100-c-90-iso10646-1",
    "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso10646-1",
    "-misc-fixed-medium-r-normal-ja-13-120-75-75-c-120-iso10646-1",
    "-misc-fixed-medium-r-normal-ko-24-230-75-75-c-240-iso10646-1",
};

TEST(PickCoreFont, TheNearestBitmapOfNormalWidthThenTheServersScaling) {
    struct Case { std::vector<std::string> names; int want; std::string pick; };
    const Case cases[] = {
        {kServer, 13, "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso10646-1"},  // normal, the narrower
        {kServer, 12, "-misc-fixed-medium-r-semicondensed--12-110-75-75-c-60-iso10646-1"},  // size first
        {kServer, 16, "-misc-fixed-medium-r-normal--18-120-100-100-c-90-iso10646-1"},  // not the scaled 17
        {kServer, 27, "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso10646-1"},  // 20 is over two thirds
        {kServer, 40, "-misc-fixed-medium-r-normal--40-*-*-*-c-*-iso10646-1"},  // 20 is not: scaled
        {kServer, 24, "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso10646-1"},  // the Korean cell passed over
        {{"-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso10646-1"}, 40,
         "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso10646-1"},  // nothing to scale: the nearest
        {{"-misc-fixed-medium-r-normal--0-0-75-75-c-0-iso10646-1", "fixed", "-bad-name"}, 13, ""},
        {{}, 13, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pickCoreFont(c.names, c.want), c.pick) << "want " << c.want;
}

TEST(PickCoreFont, LinesAsHighAsTheFontStacks) {
    EXPECT_EQ(corePixelSize(12), 13);  // the menu's font: the classic 13-pixel fixed
    EXPECT_EQ(corePixelSize(24), 27);
    EXPECT_EQ(corePixelSize(0), corePixelSize(11));
}

bool serverHasIso10646() {
    int n = 0;
    char** list = XListFonts(platform::x11::context().dpy, "-misc-fixed-*-iso10646-1", 1, &n);
    if (list) XFreeFontNames(list);
    return n > 0;
}

// Pixels of the pixmap not in the background, inside r and outside it.
struct Ink { int inside = 0, outside = 0; };
Ink inkOf(Pixmap p, int w, int h, const XRectangle& r, unsigned long back) {
    Display* d = platform::x11::context().dpy;
    XImage* img = XGetImage(d, p, 0, 0, w, h, AllPlanes, ZPixmap);
    Ink ink;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (XGetPixel(img, x, y) == back) continue;
            bool in = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            (in ? ink.inside : ink.outside)++;
        }
    XDestroyImage(img);
    return ink;
}

TEST(CoreFont, CyrillicAndLatin1InAFontOfTheMenusHeight) {
    if (!serverHasIso10646()) GTEST_SKIP() << "the X server lists no ISO 10646 font (xfonts-base)";
    XFontStruct* fs = coreFont(kMenu);
    ASSERT_TRUE(fs);
    EXPECT_EQ(coreFont(kMenu), fs) << "opened once";
    EXPECT_GE(fs->ascent + fs->descent, 12);
    EXPECT_LE(fs->ascent + fs->descent, 16);
    const std::vector<XChar2b> close = coreChars(fs, kClose);
    ASSERT_EQ(close.size(), 7u);
    EXPECT_EQ(close[0].byte1, 0x04);  // U+0417, itself
    EXPECT_EQ(close[0].byte2, 0x17);
    const std::vector<XChar2b> ueber = coreChars(fs, kUeber);
    ASSERT_EQ(ueber.size(), 4u);
    EXPECT_EQ(ueber[0].byte1, 0x00);
    EXPECT_EQ(ueber[0].byte2, 0xDC);
    const int cell = XTextWidth(fs, "x", 1);
    EXPECT_EQ(coreTextWidth(fs, kClose), 7 * cell) << "a cell per letter";
    EXPECT_EQ(coreTextWidth(fs, kUeber), 4 * cell);
}

TEST(CoreFont, WhatTheFontLacksBecomesItsDefaultCharacter) {
    if (!serverHasIso10646()) GTEST_SKIP() << "the X server lists no ISO 10646 font (xfonts-base)";
    XFontStruct* fs = coreFont(kMenu);
    ASSERT_TRUE(fs);
    const unsigned dflt = fs->default_char;
    struct Case { std::string text; std::size_t chars; };
    const Case cases[] = {
        {kSmiley, 1},                 // beyond 16 bits
        {"\xEE\x80\x80", 1},          // U+E000, private use: no glyph
        {"\xFF", 1},                  // a malformed byte
        {std::string("a\x80") + "b", 3},
    };
    for (const Case& c : cases) {
        std::vector<XChar2b> v = coreChars(fs, c.text);
        ASSERT_EQ(v.size(), c.chars) << c.text;
        const XChar2b& missing = v[c.chars == 3 ? 1 : 0];
        EXPECT_EQ(unsigned(missing.byte1 << 8 | missing.byte2), dflt) << c.text;
    }
}

TEST(CoreFont, DrawsTextAndMissingCharactersInsideTheirCell) {
    platform::x11::Context& cx = platform::x11::context();
    XFontStruct* fs = coreFont(kMenu);
    ASSERT_TRUE(fs) << "every server has \"fixed\"";
    const int w = 200, h = 40, x = 10, y = 8;
    Pixmap p = XCreatePixmap(cx.dpy, cx.root, w, h, cx.depth);
    GC gc = XCreateGC(cx.dpy, p, 0, nullptr);
    const unsigned long back = cx.pixel(core::rgb(0xD4, 0xD0, 0xC8));
    for (const char* text : {kClose, kUeber, kSmiley, "OK"}) {
        SCOPED_TRACE(text);
        XSetForeground(cx.dpy, gc, back);
        XFillRectangle(cx.dpy, p, gc, 0, 0, w, h);
        XSetForeground(cx.dpy, gc, cx.pixel(core::rgb(0, 0, 0)));
        coreDraw(cx.dpy, p, gc, fs, x, y, text);
        const XRectangle cell{short(x), short(y), static_cast<unsigned short>(coreTextWidth(fs, text)),
                              static_cast<unsigned short>(fs->ascent + fs->descent)};
        Ink ink = inkOf(p, w, h, cell, back);
        EXPECT_GT(ink.inside, 5) << "the text shows";
        EXPECT_EQ(ink.outside, 0) << "and stays in the cells it is measured at";
    }
    XFreeGC(cx.dpy, gc);
    XFreePixmap(cx.dpy, p);
}

}  // namespace
