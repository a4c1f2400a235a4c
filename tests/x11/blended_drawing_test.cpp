// Drawing in a blended window's ARGB format (what the windows take where a
// compositing manager runs) gives, pixel for pixel, the colours the same
// drawing gives in the screen's own 24-bit format, each with alpha 0xff:
// fills, pictures, the readout from its glyph strip, text through the font
// stack; and touches nothing else, which stays clear (alpha 0).
#include <gtest/gtest.h>
// after gtest: the X headers define None, Bool and the like
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "platform/x11/x11_context.h"
#include "platform/x11/x11_draw.h"
#include "platform/x11/x11_painter.h"
#include "tests/x11/x11_test_support.h"

using platform::x11::context;
using platform::x11::Drawing;
using platform::x11::PixelFormat;

namespace {

constexpr int kW = 160, kH = 60;
const core::Rect kDrawn{0, 0, 150, 50};  // the scene's extent; the rest stays untouched

// The scene: a backdrop, a box, a scaled picture, the readout (glyph strip)
// and text the strip does not cover (the font stack).
void drawScene(Drawing& d) {
    platform::x11::X11Painter p(d);
    p.fillRect(kDrawn, core::rgb(0x80, 0x80, 0x80));
    p.fillRect({4, 4, 20, 14}, core::rgb(0x12, 0x34, 0x56));
    core::Surface pic(2, 2, platform::current().screen().format());
    pic.setPixel(0, 0, core::rgb(255, 0, 0));
    pic.setPixel(1, 0, core::rgb(0, 255, 0));
    pic.setPixel(0, 1, core::rgb(0, 0, 255));
    pic.setPixel(1, 1, core::rgb(200, 100, 50));
    p.drawImage(pic, {30, 4, 38, 12});
    p.drawText({"MS Sans Serif", 11, false}, 4, 18, " 12:34:56 ", core::rgb(255, 255, 255));
    p.drawText({"MS Sans Serif", 11, false}, 4, 34, "Laugh every hour", core::rgb(0, 0, 0));
}

// The pixels of a fresh pixmap of that depth, cleared to 0, after the scene.
XImage* sceneIn(const PixelFormat& f) {
    auto& c = context();
    Pixmap pm = XCreatePixmap(c.dpy, c.root, kW, kH, f.depth);
    GC gc = XCreateGC(c.dpy, pm, 0, nullptr);
    XSetForeground(c.dpy, gc, 0);
    XFillRectangle(c.dpy, pm, gc, 0, 0, kW, kH);
    {
        Drawing d(pm, gc, f);
        drawScene(d);
        d.release();
    }
    XImage* img = XGetImage(c.dpy, pm, 0, 0, kW, kH, AllPlanes, ZPixmap);
    XFreeGC(c.dpy, gc);
    XFreePixmap(c.dpy, pm);
    return img;
}

}  // namespace

TEST(BlendedDrawing, GivesTheScreensColoursOpaqueAndLeavesTheRestClear) {
    auto& c = context();
    if (c.depth != 24) GTEST_SKIP() << "the ARGB format is taken beside a 24-bit screen only";
    XVisualInfo vi{};
    ASSERT_TRUE(XMatchVisualInfo(c.dpy, c.screen, 32, TrueColor, &vi)) << "the server offers no ARGB visual";
    PixelFormat argb{vi.visual, XCreateColormap(c.dpy, c.root, vi.visual, AllocNone), 32, 0xFF000000UL};

    XImage* plain = sceneIn(c.format());
    XImage* blended = sceneIn(argb);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(blended, nullptr);
    int differ = 0, notClear = 0, colours = 0;
    unsigned long first = XGetPixel(plain, 0, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            unsigned long p = XGetPixel(plain, x, y), b = XGetPixel(blended, x, y);
            if (kDrawn.contains({x, y})) {
                if (b != (p | 0xFF000000UL) && differ++ < 5) ADD_FAILURE() << x << "," << y << ": " << std::hex << b << " for " << p;
                colours += p != first;
            } else if (b != 0 && notClear++ < 5) {
                ADD_FAILURE() << x << "," << y << " was not drawn, yet holds " << std::hex << b;
            }
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(notClear, 0);
    EXPECT_GT(colours, 300) << "the box, the picture and both texts were drawn";
    XDestroyImage(plain);
    XDestroyImage(blended);
    XFreeColormap(c.dpy, argb.colormap);
}
