// A stored place as a layer surface's output and margins.
#include "core/layer_place.h"

#include <gtest/gtest.h>

#include <vector>

using core::Point;
using core::Rect;

// A margin is the place less the top-left corner of its output: (-1000, 300) on the second, which
// starts at (-1280, 100), gives (280, 200). A place on no output goes to output 0, and its margins
// may then be negative.
TEST(LayerPlace, TheOutputHoldingThePlaceElseTheFirst) {
    // The four numbers are left, top, right and bottom, so this output's last pixel is (1023, 767)
    // and (1024, 10) is already beyond it.
    const std::vector<Rect> one{{0, 0, 1024, 768}};
    // Side by side, the second left of the first (the layout need not start at 0,0).
    const std::vector<Rect> two{{0, 0, 1024, 768}, {-1280, 100, 0, 1124}};
    struct Case {
        const char* what;
        const std::vector<Rect>* outputs;
        Point at;
        int output;
        Point margin;
    } cases[] = {
        {"one output, inside", &one, {300, 200}, 0, {300, 200}},
        {"one output, its top-left corner", &one, {0, 0}, 0, {0, 0}},
        {"one output, its last pixel", &one, {1023, 767}, 0, {1023, 767}},
        {"one output, beyond its right edge", &one, {1024, 10}, 0, {1024, 10}},
        {"one output, above and left of it", &one, {-50, -20}, 0, {-50, -20}},
        {"two outputs, on the first", &two, {10, 10}, 0, {10, 10}},
        {"two outputs, on the second", &two, {-1000, 300}, 1, {280, 200}},
        {"two outputs, the second's top-left", &two, {-1280, 100}, 1, {0, 0}},
        {"two outputs, left of the second but above it: on none", &two, {-1000, 50}, 0, {-1000, 50}},
        {"two outputs, below both", &two, {500, 2000}, 0, {500, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::LayerPlace p = core::layerPlace(*c.outputs, c.at);
        EXPECT_EQ(p.output, c.output);
        EXPECT_EQ(p.margin, c.margin);
    }
}

// With no output there is no corner to subtract, so the place comes back unchanged, with -1 as an
// index that no list has.
TEST(LayerPlace, NoOutputsGiveNoneAndThePlaceAsItIs) {
    core::LayerPlace p = core::layerPlace({}, {40, 50});
    EXPECT_EQ(p.output, -1);
    EXPECT_EQ(p.margin, (Point{40, 50}));
}
