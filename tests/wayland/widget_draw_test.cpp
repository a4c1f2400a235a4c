// The Wayland menu's and box's drawing into ARGB buffers: colours as the
// compositor reads them, edges a unit thick at the density, clipping.
#include "platform/wayland/wayland_widget_draw.h"

#include <gtest/gtest.h>

#include <vector>

namespace pw = platform::wayland;
namespace widget = platform::wayland::widget;

namespace {

// Draws small shapes into zeroed pixel buffers and reads single pixels back on both sides of each
// expected edge. The buffer owns its pixels and lends them to the drawing code through b, while
// at() reads the same memory. Opaque colours have a full alpha byte, so a pixel that is still 0
// was not drawn on, and the tests use that to check clipping and extent.
struct Buffer {
    int w, h;
    std::vector<std::uint32_t> px;
    pw::PixelBuffer b;
    Buffer(int width, int height) : w(width), h(height), px(std::size_t(w) * h, 0), b{px.data(), w, h, w} {}
    std::uint32_t at(int x, int y) const { return px[std::size_t(y) * w + x]; }
};

}  // namespace

TEST(WaylandPixels, OpaqueColoursAndBlends) {
    EXPECT_EQ(pw::opaque(core::rgb(0x0A, 0x24, 0x6A)), 0xFF0A246Au);  // 0xAARRGGBB
    EXPECT_EQ(pw::blend(0xFFFFFFFFu, 0xFF000000u, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pw::blend(0xFFFFFFFFu, 0xFF000000u, 255), 0xFF000000u);
    // White keeps the weight 255 - 128 = 127 of 255, which gives 0x7F in each colour channel,
    // while alpha stays full.
    EXPECT_EQ(pw::blend(0xFFFFFFFFu, 0xFF000000u, 128), 0xFF7F7F7Fu);
}

TEST(WaylandWidgetDraw, FillsAreClippedToTheBuffer) {
    Buffer buf(4, 3);
    // Left, top, right, bottom, with right and bottom outside the area. Cut to the 4 by 3 buffer,
    // columns 0 and 1 of rows 1 and 2 remain.
    pw::fillRect(buf.b, {-5, 1, 2, 10}, core::rgb(1, 2, 3));
    EXPECT_EQ(buf.at(0, 0), 0u);
    EXPECT_EQ(buf.at(0, 1), 0xFF010203u);
    EXPECT_EQ(buf.at(1, 2), 0xFF010203u);
    EXPECT_EQ(buf.at(2, 1), 0u);
}

TEST(WaylandWidgetDraw, RaisedEdgeIsTwoUnitsDeepAtEachDensity) {
    for (int s : {1, 2, 3}) {
        // The size grows with the density, so the same positions in units are tested at each
        // scale.
        Buffer buf(20 * s, 10 * s);
        widget::Canvas c(buf.b, s);
        c.fill(buf.b.bounds(), widget::Face);
        c.raisedEdge(buf.b.bounds(), widget::Face, widget::Light);
        const int w = buf.w, h = buf.h;
        // outer unit: face on top-left, dark shadow on bottom-right; inner unit: light, then shadow
        EXPECT_EQ(buf.at(s - 1, h / 2), pw::opaque(widget::Face)) << s;
        // This pixel and the next one checked are the first and last of the inner unit. At density
        // 2 light fills columns 2 and 3, and the face begins again at 4.
        EXPECT_EQ(buf.at(s, h / 2), pw::opaque(widget::Light)) << s;
        EXPECT_EQ(buf.at(2 * s - 1, h / 2), pw::opaque(widget::Light)) << s;
        EXPECT_EQ(buf.at(2 * s, h / 2), pw::opaque(widget::Face)) << s;
        EXPECT_EQ(buf.at(w - 1, h / 2), pw::opaque(widget::DarkShadow)) << s;
        EXPECT_EQ(buf.at(w - s, h / 2), pw::opaque(widget::DarkShadow)) << s;
        // At density 2 the buffer is 40 wide: dark shadow takes columns 38 and 39, so column 37 is
        // the inner shadow.
        EXPECT_EQ(buf.at(w - s - 1, h / 2), pw::opaque(widget::Shadow)) << s;
        EXPECT_EQ(buf.at(w / 2, h - 2 * s - 1), pw::opaque(widget::Face)) << s;
    }
}

TEST(WaylandWidgetDraw, EtchedLineAndDottedFrame) {
    Buffer buf(12, 8);
    widget::Canvas c(buf.b, 1);
    // Runs from column 1 up to but not including 11, with shadow on row 2 and light on row 3 below
    // it.
    c.etchedLine(1, 11, 2);
    EXPECT_EQ(buf.at(1, 2), pw::opaque(widget::Shadow));
    EXPECT_EQ(buf.at(10, 3), pw::opaque(widget::Light));
    EXPECT_EQ(buf.at(11, 2), 0u);
    Buffer dots(8, 8);
    widget::Canvas d(dots.b, 1);
    d.dottedFrame(dots.b.bounds(), widget::Text);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dots.at(x, 0) != 0, x % 2 == 0) << x;  // every other pixel
    EXPECT_EQ(dots.at(4, 4), 0u);  // the inside untouched
}

TEST(WaylandWidgetDraw, DiscRingAndLineByPixelCentres) {
    Buffer buf(20, 20);
    widget::Canvas c(buf.b, 2);
    c.disc({0, 0, 20, 20}, widget::Highlight);
    // Distances run from the middle (10, 10) to pixel centres: the corner's centre (0.5, 0.5) is
    // about 13.4 away, beyond the radius of 10.
    EXPECT_EQ(buf.at(10, 10), pw::opaque(widget::Highlight));
    EXPECT_EQ(buf.at(0, 0), 0u);  // the corner lies outside the circle
    Buffer ring(20, 20);
    widget::Canvas r(ring.b, 2);
    r.ring({0, 0, 20, 20}, widget::Text);
    EXPECT_NE(ring.at(10, 0), 0u);
    EXPECT_NE(ring.at(10, 1), 0u);  // two pixels thick at density 2
    EXPECT_EQ(ring.at(10, 2), 0u);
    EXPECT_EQ(ring.at(10, 10), 0u);
    Buffer line(20, 20);
    widget::Canvas l(line.b, 1);
    // Four pixels thick around y = 10, so it covers rows 8 to 11. Column 1 would be touched if the
    // end at x = 2 were rounded.
    l.line(2, 10, 18, 10, 4, widget::Light);
    EXPECT_NE(line.at(10, 9), 0u);
    EXPECT_NE(line.at(10, 11), 0u);
    EXPECT_EQ(line.at(10, 13), 0u);
    EXPECT_EQ(line.at(1, 10), 0u);  // ends cut square
}
