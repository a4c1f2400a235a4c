// The classic look's edges as rectangles: which pixels each shape covers, in
// which colour, at each density.
#include "core/widget_shapes.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/classic_look.h"

namespace shapes = core::classic::shapes;
using core::Color;
using core::Rect;

namespace {

// Paints the rectangles that the shape functions return onto a small pixel grid and then probes
// single pixels, so a test sees what stays visible once later fills have covered earlier ones. The
// bevel, the raised edge and the dotted frame go through Grid at several unit sizes; the etched
// line is compared as a list of fills instead. Pixels that no fill reached keep None, which is how
// the tests tell that the inside is untouched.
constexpr Color None = core::kNoColor;

// The fills painted in order over a w x h grid of None.
struct Grid {
    // Must stay declared before px: members are initialised in declaration order, and px takes its
    // size from them.
    int w, h;
    std::vector<Color> px;
    Grid(int width, int height, const shapes::Fills& fills) : w(width), h(height), px(std::size_t(w) * h, None) {
        for (const auto& f : fills) {
            // Clipping keeps the writes inside px, but it also hides a fill that reaches too far,
            // so the dotted frame test checks its rectangles on their own.
            Rect in = core::intersect(f.rect, {0, 0, w, h});
            for (int y = in.top; y < in.bottom; ++y)
                for (int x = in.left; x < in.right; ++x) px[std::size_t(y) * w + x] = f.color;
        }
    }
    // No range check: x must lie in 0..w-1 and y in 0..h-1.
    Color at(int x, int y) const { return px[std::size_t(y) * w + x]; }
};

}  // namespace

TEST(WidgetShapes, BevelIsAUnitThickWithTheCornersOnTheDiagonal) {
    const Color tl = core::rgb(1, 1, 1), br = core::rgb(2, 2, 2);
    for (int s : {1, 2, 3}) {
        Grid g(10 * s, 6 * s, shapes::bevel({0, 0, 10 * s, 6 * s}, tl, br, s));
        EXPECT_EQ(g.at(0, 0), tl) << s;
        EXPECT_EQ(g.at(s - 1, 3 * s), tl) << s;          // left edge, s pixels
        EXPECT_EQ(g.at(s, 3 * s), None) << s;            // the inside untouched
        EXPECT_EQ(g.at(g.w - 1, 0), br) << s;            // top-right corner: shaded
        EXPECT_EQ(g.at(0, g.h - 1), br) << s;            // bottom-left corner: shaded
        EXPECT_EQ(g.at(g.w - s, g.h / 2), br) << s;
        EXPECT_EQ(g.at(g.w - s - 1, g.h / 2), None) << s;
        // With s = 1 there is no second frame, and (w - 2, 1) already belongs to the inside.
        if (s > 1) {
            EXPECT_EQ(g.at(g.w - 2, 1), br) << s;        // the second frame's corner, one in
            EXPECT_EQ(g.at(1, g.h - 2), br) << s;
        }
    }
}

TEST(WidgetShapes, RaisedEdgeIsTwoUnitsDeep) {
    using namespace core::classic;
    for (int s : {1, 2}) {
        Grid g(20 * s, 10 * s, shapes::raisedEdge({0, 0, 20 * s, 10 * s}, Face, Light, s));
        // For s = 2 the row reads Face at x 0-1, Light at 2-3, None from 4 to 35, Shadow at 36-37
        // and DarkShadow at 38-39.
        const int mid = g.h / 2;
        EXPECT_EQ(g.at(s - 1, mid), Face) << s;
        EXPECT_EQ(g.at(s, mid), Light) << s;
        EXPECT_EQ(g.at(2 * s - 1, mid), Light) << s;
        EXPECT_EQ(g.at(2 * s, mid), None) << s;
        EXPECT_EQ(g.at(g.w - 1, mid), DarkShadow) << s;
        EXPECT_EQ(g.at(g.w - s, mid), DarkShadow) << s;
        EXPECT_EQ(g.at(g.w - s - 1, mid), Shadow) << s;
        EXPECT_EQ(g.at(g.w - 2 * s, mid), Shadow) << s;
        EXPECT_EQ(g.at(g.w - 2 * s - 1, mid), None) << s;
    }
}

TEST(WidgetShapes, EtchedLineIsShadowOverLight) {
    using namespace core::classic;
    for (int s : {1, 2}) {
        // Order counts here as well as the rectangles. With s = 2 the shadow takes rows 2-3 and
        // the light rows 4-5, both over x 1-10.
        EXPECT_EQ(shapes::etchedLine(1, 11, 2, s), (shapes::Fills{{{1, 2, 11, 2 + s}, Shadow}, {{1, 2 + s, 11, 2 + 2 * s}, Light}})) << s;
    }
}

TEST(WidgetShapes, DottedFrameEveryOtherUnitClippedToTheFrame) {
    const Color c = core::rgb(9, 9, 9);
    struct Case {
        // In the 11 x 9 case a unit of 2 divides neither side, so the last column and the last row
        // hold only part of a unit.
        int unit, w, h;
    } cases[] = {{1, 8, 8}, {1, 7, 5}, {2, 12, 8}, {2, 11, 9}};
    for (const auto& k : cases) {
        const shapes::Fills f = shapes::dottedFrame({0, 0, k.w, k.h}, c, k.unit);
        for (const auto& d : f) {
            EXPECT_FALSE(d.rect.empty());
            EXPECT_EQ(d.color, c);
            EXPECT_EQ(core::intersect(d.rect, {0, 0, k.w, k.h}), d.rect) << "a dot outside the frame";
        }
        Grid g(k.w, k.h, f);
        const int u = k.unit;
        for (int x = 0; x < k.w; ++x) EXPECT_EQ(g.at(x, 0) == c, (x / u) % 2 == 0) << u << " x=" << x;
        // Stops one unit short of the bottom, where the left edge meets the bottom edge.
        for (int y = 0; y < k.h - u; ++y) EXPECT_EQ(g.at(0, y) == c, (y / u) % 2 == 0) << u << " y=" << y;
        EXPECT_EQ(g.at(k.w / 2, k.h / 2), None);  // the inside untouched
    }
}
