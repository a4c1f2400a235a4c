// Pictures reduced to the 236 colours of a colour-mapped screen.
#include "core/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

using core::Color;
using core::rgb;

namespace {

int channelDistance(Color a, Color b) {
    return std::max({std::abs(int(core::red(a)) - int(core::red(b))),
                     std::abs(int(core::green(a)) - int(core::green(b))),
                     std::abs(int(core::blue(a)) - int(core::blue(b)))});
}

// Every colour of the picture has a palette entry, and the palette holds no colour twice.
void expectComplete(const std::vector<Color>& pixels, const core::ReducedColors& r, std::size_t limit) {
    EXPECT_LE(r.palette.size(), limit);
    EXPECT_EQ(std::set<Color>(r.palette.begin(), r.palette.end()).size(), r.palette.size());
    for (Color c : pixels) {
        auto it = r.slot.find(c);
        ASSERT_NE(it, r.slot.end()) << std::hex << c;
        ASSERT_LT(it->second, r.palette.size());
    }
}

// A photograph's smooth ramps over a flat key colour: thousands of colours.
std::vector<Color> ramps(int w, int h, Color key) {
    std::vector<Color> px(std::size_t(w) * h, key);
    for (int y = h / 8; y < h * 7 / 8; ++y)
        for (int x = w / 10; x < w * 9 / 10; ++x)
            px[std::size_t(y) * w + x] = rgb(x * 255 / w, y * 255 / h, 255 - (x + y) * 255 / (w + h));
    return px;
}

}  // namespace

// Up to the limit, colours are kept exactly, whatever their number of pixels.
TEST(Palette, FewColoursAreKeptExactly) {
    const struct { std::vector<Color> pixels; std::size_t limit; } cases[] = {
        {{rgb(1, 2, 3)}, 236},
        {{rgb(255, 0, 255), rgb(0, 0, 0), rgb(255, 0, 255), rgb(10, 20, 30)}, 236},
        {{rgb(5, 5, 5), rgb(6, 6, 6), rgb(7, 7, 7)}, 3},
    };
    for (const auto& c : cases) {
        core::ReducedColors r = core::reduceColors(c.pixels, c.limit);
        expectComplete(c.pixels, r, c.limit);
        for (Color p : c.pixels) EXPECT_EQ(r.palette[r.slot.at(p)], p) << std::hex << p;
    }
    std::vector<Color> all236;
    for (unsigned i = 0; i < 236; ++i) all236.push_back(rgb(i, 255 - i, i / 2));
    core::ReducedColors r = core::reduceColors(all236);
    EXPECT_EQ(r.palette.size(), 236u);
    for (Color p : all236) EXPECT_EQ(r.palette[r.slot.at(p)], p);
}

// More colours than the limit: at most the limit, each pixel close to its own
// colour, a colour covering much of the picture (the key) kept exactly, and
// the same answer every time.
TEST(Palette, ManyColoursAreReducedCloseToThemselves) {
    const Color key = rgb(0, 128, 128);
    const struct { int w, h; std::size_t limit; int worst; double mean; } cases[] = {
        {154, 240, 236, 24, 4.0},  // the watch's size
        {215, 192, 236, 24, 4.0},  // the greeting's
        {154, 240, 16, 96, 24.0},  // a tiny map still gives every pixel a near colour
    };
    for (const auto& c : cases) {
        std::vector<Color> px = ramps(c.w, c.h, key);
        ASSERT_GT(std::set<Color>(px.begin(), px.end()).size(), 4 * c.limit);
        core::ReducedColors r = core::reduceColors(px, c.limit);
        expectComplete(px, r, c.limit);
        EXPECT_GE(r.palette.size(), c.limit * 9 / 10) << "the room the map gives is used";
        long long sum = 0;
        int worst = 0;
        for (Color p : px) {
            int d = channelDistance(r.palette[r.slot.at(p)], p);
            sum += d, worst = std::max(worst, d);
        }
        double mean = double(sum) / px.size();
        EXPECT_LE(worst, c.worst) << c.w << "x" << c.h << " in " << c.limit;
        EXPECT_LE(mean, c.mean) << c.w << "x" << c.h << " in " << c.limit;
        EXPECT_EQ(r.palette[r.slot.at(key)], key) << "the key colour, a quarter of the picture";
        core::ReducedColors again = core::reduceColors(px, c.limit);
        EXPECT_EQ(again.palette, r.palette);
    }
}
