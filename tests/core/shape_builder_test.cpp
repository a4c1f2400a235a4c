// The control shape built from a picture, where a picture control draws its
// picture, and where the shape lands in the parent window.
#include "core/shape_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using core::Color;
using core::PixelFormat;
using core::Point;
using core::Rect;
using core::Region;
using core::rgb;
using core::Size;
using core::Surface;

namespace {

// All three channels lose bits in 5-6-5, so a comparison against the unrounded key would miss
// pixels that a 16-bit surface stores as the key.
constexpr Color Key = rgb(51, 102, 153);  // 5-6-5 keeps it as (49, 101, 156)

// Picture colours by letter. r g b - are one step from the key in one channel,
// all of which a 5-6-5 pixel stores as the key; R is a step it keeps apart.
Color colourOf(char c) {
    // There is no default case: an unknown letter drops out of the switch to the failure below it.
    switch (c) {
    case 'K': return Key;
    case 'r': return rgb(52, 102, 153);
    case 'g': return rgb(51, 103, 153);
    case 'b': return rgb(51, 102, 154);
    case '-': return rgb(50, 102, 153);
    case 'R': return rgb(56, 102, 153);
    case 'W': return rgb(255, 255, 255);
    case 'X': return rgb(0, 0, 0);
    case 'A': return rgb(200, 0, 0);
    case 'B': return rgb(0, 200, 0);
    case 'C': return rgb(0, 0, 200);
    }
    // ADD_FAILURE records the failure and carries on, which lets it stand in a function that
    // returns a value; FAIL would return without one and not compile here.
    ADD_FAILURE() << "no colour for " << c;
    return 0;
}

// The first row sets the width, so the other rows must be at least as long; a shorter one would be
// indexed past its end. No rows at all gives a 0 x 0 surface.
Surface picture(const std::vector<std::string>& rows, PixelFormat f = PixelFormat::Rgb24) {
    Surface s(rows.empty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), f);
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) s.setPixel(x, y, colourOf(rows[y][x]));
    return s;
}

// The expected shape drawn as rows: '#' in, anything else out.
Region shapeOf(const std::vector<std::string>& rows) {
    // Pixels go in one at a time, top to bottom and left to right. Comparing the result with a
    // built shape relies on touching runs giving the same region as one long run.
    Region::Builder b;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y)
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x)
            if (rows[y][x] == '#') b.addRun(y, x, x + 1);
    return b.finish();
}

// For shapes too large to draw as rows, such as the clock's.
Region unionOf(std::initializer_list<Rect> rects) {
    Region r;
    for (const Rect& q : rects) r = r.united(Region(q));
    return r;
}

// Every pixel differs from the key but the bottom-left one.
Surface plainPicture(int w, int h) {
    // Needs w and h of at least 1, since the key pixel is written at (0, h - 1).
    Surface s(w, h, PixelFormat::Rgb24, colourOf('W'));
    s.setPixel(0, h - 1, Key);
    return s;
}

// Text for failure messages. It covers the client area only, so anything a region holds outside
// that area does not show up here.
std::string draw(const Region& r, Size client) {
    std::string s;
    for (int y = 0; y < client.height; ++y) {
        for (int x = 0; x < client.width; ++x) s += r.contains({x, y}) ? '#' : '.';
        s += '\n';
    }
    return s;
}

// The shape step done literally: a working surface, the scaled copy, the key
// runs of every row, and (client ∩ dest) minus their union.
Region literalShape(const Surface& source, Size client, const Rect& dest, PixelFormat wf, Color initial) {
    // An empty picture has no bottom-left pixel: with height 0 the key would be read from row -1.
    // Leaving early also avoids a working surface without pixels.
    if (client.width <= 0 || client.height <= 0 || source.bounds().empty()) return {};
    const Rect a = source.bounds();
    Surface work(client.width, client.height, wf, initial);
    work.stretchFrom(source, a, dest);
    // The key comes from the source, not the scaled copy, because its pixel may be cut off or
    // skipped. Shrinking 4 x 4 to 2 x 2 samples rows and columns 1 and 3, so (0, 3) is not in the
    // copy. Rounding to the working format makes the key comparable with what that surface stores.
    const Color key = core::quantize(source.pixel(a.left, a.bottom - 1), wf);
    const Rect b = work.bounds();
    Region k;
    // The inner loops advance x, each pass taking a key run and then the other pixels up to the
    // next one. WKWKW gives [0,0), [1,2) and [3,4): a row that starts off the key begins with an
    // empty run, which adds nothing.
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right;) {
            int x0 = x;
            while (x < b.right && work.pixel(x, y) == key) ++x;
            k = k.united(Region(Rect{x0, y, x, y + 1}));
            while (x < b.right && work.pixel(x, y) != key) ++x;
        }
    // Intersecting with dest drops the margins the copy did not cover, so the initial colour
    // cannot reach the result, whether or not it equals the key.
    return Region(b).intersected(Region(dest)).subtracted(k);
}

}  // namespace

TEST(ShapeBuilder, Table) {
    const PixelFormat F24 = PixelFormat::Rgb24, F16 = PixelFormat::Rgb565;
    // Shared by three cases that differ in format only. In 24 bits the top row has no key pixel
    // and stays whole; in 5-6-5 its first four pixels become the key and only R remains.
    const std::vector<std::string> nearKey = {
        "rgb-R",
        "WKrKW",
        "KWWWW",
    };
    struct Case {
        const char* name;
        Surface source;
        Size client;
        Rect dest;
        PixelFormat working;
        Region expected;
    };
    // Where dest reaches beyond the client, only the overlap shows. Centring 6 x 5 in 4 x 3 gives
    // (-1, -1, 5, 4), so client pixel (0, 0) shows source pixel (1, 1), and the key pixel (0, 4)
    // lies outside the view but still decides the key.
    const Case cases[] = {
        {"only the bottom-left pixel decides the key",
         picture({"AKKB",
                  "KWWK",
                  "KWWK",
                  "KKKC"}),
         {4, 4}, {0, 0, 4, 4}, F24,
         shapeOf({"#..#",
                  ".##.",
                  ".##.",
                  "...#"})},
        {"a white bottom-left makes white the key",
         picture({"KWWK",
                  "WKKW",
                  "WWWW"}),
         {4, 3}, {0, 0, 4, 3}, F24,
         shapeOf({"#..#",
                  ".##.",
                  "...."})},
        {"one step off the key in any channel stays in", picture(nearKey), {5, 3}, {0, 0, 5, 3}, F24,
         shapeOf({"#####",
                  "#.#.#",
                  ".####"})},
        {"key pixels inside the object are holes, down to single pixels",
         picture({"WWWWW",
                  "WKWKW",
                  "WWKWW",
                  "WKWKW",
                  "KWWWW"}),
         {5, 5}, {0, 0, 5, 5}, F24,
         shapeOf({"#####",
                  "#.#.#",
                  "##.##",
                  "#.#.#",
                  ".####"})},
        {"all-key rows add nothing, no-key rows their whole width",
         picture({"KKKKK",
                  "WWWWW",
                  "KKKKK",
                  "XWAWX",
                  "KKKKK"}),
         {5, 5}, {0, 0, 5, 5}, F24,
         shapeOf({".....",
                  "#####",
                  ".....",
                  "#####",
                  "....."})},
        {"a picture smaller than the control: the rest never counts",
         picture({"WWW",
                  "KWX"}),
         {5, 4}, core::destinationRect(3, 2, 5, 4, false, false, false), F24,
         shapeOf({"###..",
                  ".##..",
                  ".....",
                  "....."})},
        {"centred in a larger control",
         picture({"WW",
                  "KW"}),
         {4, 4}, core::destinationRect(2, 2, 4, 4, false, false, true), F24,
         shapeOf({"....",
                  ".##.",
                  "..#.",
                  "...."})},
        {"a picture larger than the control is cut at its edges",
         picture({"WKWWKW",
                  "KWKKWK",
                  "WWKWWW",
                  "WKWWWX",
                  "KWWWWW"}),
         {4, 3}, core::destinationRect(6, 5, 4, 3, false, false, false), F24,
         shapeOf({"#.##",
                  ".#..",
                  "##.#"})},
        {"a larger picture centred: the shape moves with the destination",
         picture({"WKWWKW",
                  "KWKKWK",
                  "WWKWWW",
                  "WKWWWX",
                  "KWWWWW"}),
         {4, 3}, core::destinationRect(6, 5, 4, 3, false, false, true), F24,  // (-1, -1, 5, 4)
         shapeOf({"#..#",
                  "#.##",
                  ".###"})},
        {"stretched twice as large", picture({"WK", "KW"}), {4, 4}, core::destinationRect(2, 2, 4, 4, true, false, false),
         F24,
         shapeOf({"##..",
                  "##..",
                  "..##",
                  "..##"})},
        {"shrunk to half: the pixel under each centre",
         picture({"KKKK",
                  "KWKX",
                  "KKKK",
                  "KXKK"}),
         {2, 2}, core::destinationRect(4, 4, 2, 2, true, false, false), F24,
         shapeOf({"##",
                  "#."})},
        {"a picture of zero width", Surface(0, 3), {4, 4}, core::destinationRect(0, 3, 4, 4, false, false, false), F24,
         Region()},
        {"a picture of zero height, stretched", Surface(3, 0), {4, 4},
         core::destinationRect(3, 0, 4, 4, true, false, false), F24, Region()},
        {"a control of zero width", picture({"WW", "KW"}), {0, 4}, {0, 0, 2, 2}, F24, Region()},
        {"a control of zero height", picture({"WW", "KW"}), {4, 0}, {0, 0, 2, 2}, F24, Region()},
        {"the clock's 154 x 240 picture in its 164 x 249 control", plainPicture(154, 240), {164, 249},
         core::destinationRect(154, 240, 164, 249, false, false, false), F24,
         unionOf({{0, 0, 154, 239}, {1, 239, 154, 240}})},
        {"16-bit: near-key colours that 5-6-5 stores as the key are holes", picture(nearKey, F16), {5, 3},
         {0, 0, 5, 3}, F16,
         shapeOf({"....#",
                  "#...#",
                  ".####"})},
        {"16-bit working surface over a 24-bit source: the same", picture(nearKey, F24), {5, 3}, {0, 0, 5, 3}, F16,
         shapeOf({"....#",
                  "#...#",
                  ".####"})},
    };
    // Each case is checked twice, against the shape drawn by hand and against the literal step, so
    // an error in literalShape would show up here too. EXPECT lets the remaining cases run after a
    // failure.
    for (const Case& c : cases) {
        Region got = core::buildControlShape(c.source, c.client, c.dest, c.working);
        EXPECT_EQ(got, c.expected) << c.name << "\n" << draw(got, c.client);
        EXPECT_EQ(got, literalShape(c.source, c.client, c.dest, c.working, Key)) << c.name << " (literal)";
    }
}

TEST(ShapeBuilder, TheClockControlsMarginsNeverCount) {
    // Whatever the picture shows, nothing right of column 154 or below row 240.
    std::mt19937 rng(5);
    Surface s(154, 240);
    // About two pixels in three are white. The bottom-left one may come out as either colour, and
    // the checks below hold for both.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 154; ++x) s.setPixel(x, y, rng() % 3 ? colourOf('W') : Key);
    Region shape = core::buildControlShape(s, {164, 249}, core::destinationRect(154, 240, 164, 249, false, false, false),
                                           PixelFormat::Rgb24);
    // An empty shape would pass the two margin checks without proving anything.
    EXPECT_FALSE(shape.empty());
    EXPECT_TRUE(shape.intersected(Region(Rect{154, 0, 164, 249})).empty());
    EXPECT_TRUE(shape.intersected(Region(Rect{0, 240, 164, 249})).empty());
    // Filling the working surface with white leaves the margins off the key whenever the key is
    // Key, so only the cut to dest keeps them out.
    EXPECT_EQ(shape, literalShape(s, {164, 249}, {0, 0, 154, 240}, PixelFormat::Rgb24, colourOf('W')));
}

TEST(ShapeBuilder, MatchesTheLiteralStepOnRandomPictures) {
    // Random pictures, controls, destinations (scaled either way, offset, cut)
    // and formats; the working surface's own content never matters.
    std::mt19937 rng(2718);
    // Draws from lo up to but not including hi, so hi must be greater than lo; pick(0, 2) serves
    // as a coin toss. Adding or removing a draw shifts all the later ones, and with them the
    // counts checked at the end.
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo)); };
    // K fills 4 of the 11 places so that holes are common; r, g, b and - are separate from it in
    // 24 bits and merge with it in 5-6-5.
    const std::string palette = "KKKKrgb-RWX";
    const int colours = static_cast<int>(palette.size());
    int nonEmpty = 0, scaled = 0;
    for (int i = 0; i < 1200; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // Small pictures with pixels of any colour, and wider ones made of runs.
        const bool wide = i % 2;
        // Either side can be 0, which brings empty pictures into the comparison.
        const int w = wide ? pick(0, 60) : pick(0, 10), h = pick(0, 10);
        const PixelFormat sf = pick(0, 2) ? PixelFormat::Rgb24 : PixelFormat::Rgb565;
        const PixelFormat wf = pick(0, 2) ? PixelFormat::Rgb24 : PixelFormat::Rgb565;
        Surface src(w, h, sf);
        for (int y = 0; y < h; ++y) {
            Color c = colourOf(palette[pick(0, colours)]);
            for (int x = 0; x < w; ++x) {
                // Small pictures draw a new colour for each pixel. Wide ones do so with a chance
                // of one in eight and otherwise repeat the last colour, which makes runs.
                if (!wide || pick(0, 8) == 0) c = colourOf(palette[pick(0, colours)]);
                src.setPixel(x, y, c);
            }
        }
        const Size client{wide ? pick(0, 70) : pick(0, 14), pick(0, 14)};
        Rect dest;
        if (pick(0, 2)) {
            dest = core::destinationRect(w, h, client.width, client.height, pick(0, 2), pick(0, 2), pick(0, 2));
        } else {
            const int l = pick(-6, 8), t = pick(-6, 8);
            // Width and height range from -2 to 19, so some destinations are empty or inverted,
            // and both sides have to agree on those as well.
            dest = {l, t, l + pick(-2, 20), t + pick(-2, 20)};
        }
        // Only literalShape takes this colour, so a match also shows that the surface's earlier
        // content has no effect.
        const Color initial = colourOf(palette[pick(0, colours)]);
        const Region got = core::buildControlShape(src, client, dest, wf);
        nonEmpty += !got.empty();
        // Counts shapes whose destination differs in size from the picture; empty ones are left
        // out because they say nothing about scaling.
        scaled += !got.empty() && (dest.width() != w || dest.height() != h);
        ASSERT_EQ(got, literalShape(src, client, dest, wf, initial))
            << w << "x" << h << " in " << client.width << "x" << client.height << " at " << dest.left << ","
            << dest.top << "," << dest.right << "," << dest.bottom;
    }
    // These floors keep the test meaningful: if a change to the draws made most shapes empty or
    // unscaled, the comparisons could pass while checking little.
    EXPECT_GT(nonEmpty, 350);
    EXPECT_GT(scaled, 150) << nonEmpty;
}

TEST(DestinationRect, Table) {
    struct Case {
        int w, h, cw, ch;
        bool stretch, proportional, center;
        Rect want;
    };
    // Worked example: 300 x 200 in 150 x 150 becomes 150 wide and 150 * 200 / 300 = 100 high, and
    // centring adds (150 - 100) / 2 = 25 at the top. For 100 x 300 the width is 49, not 50: the
    // double nearest 1/3 lies just below it, and the product is cut, not rounded. Plain double
    // arithmetic would round that product up to 50. Odd negative margins go towards zero, so -9
    // gives -4, not -5.
    const Case cases[] = {
        {154, 240, 164, 249, false, false, false, {0, 0, 154, 240}},   // the clock
        {154, 240, 164, 249, true, false, false, {0, 0, 164, 249}},
        {300, 200, 150, 150, true, true, false, {0, 0, 150, 100}},
        {300, 200, 150, 150, true, true, true, {0, 25, 150, 125}},
        {100, 100, 150, 150, false, true, false, {0, 0, 100, 100}},    // proportional never enlarges
        {200, 100, 150, 150, false, true, false, {0, 0, 150, 75}},
        {200, 200, 150, 100, true, true, false, {0, 0, 100, 100}},     // height first for a square
        {100, 300, 200, 150, true, true, false, {0, 0, 49, 150}},      // 150 x (double)1/3 in extended precision
        {300, 100, 200, 150, true, true, false, {0, 0, 200, 66}},
        {200, 200, 150, 150, false, false, true, {-25, -25, 175, 175}},
        {155, 240, 164, 249, false, false, true, {4, 4, 159, 244}},
        {173, 240, 164, 249, false, false, true, {-4, 4, 169, 244}},   // -9 div 2 = -4
        {300, 400, 164, 249, false, false, true, {-68, -75, 232, 325}},
        {0, 0, 164, 249, false, false, false, {0, 0, 0, 0}},
        {0, 240, 164, 249, false, false, false, {0, 0, 0, 240}},
        {0, 0, 164, 249, false, false, true, {82, 124, 82, 124}},
        {0, 240, 164, 249, true, true, false, {0, 0, 164, 249}},       // no aspect without both sides
        {0, 500, 164, 249, false, true, false, {0, 0, 164, 249}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::destinationRect(c.w, c.h, c.cw, c.ch, c.stretch, c.proportional, c.center), c.want)
            << c.w << "x" << c.h << " in " << c.cw << "x" << c.ch << " s" << c.stretch << " p" << c.proportional
            << " c" << c.center;
}

TEST(ShapeOffset, Table) {
    // In the first row the side frame is (186 - 178) / 2 = 4 and the top is 297 - 270 - 4 = 23,
    // the bottom frame counting as thick as a side. Adding the control's (5, 5) gives (9, 28). The
    // outer rectangle's position drops out; only its size matters.
    const struct { Rect outer; Size client; Point control; Point want; } cases[] = {
        {{192, 114, 378, 411}, {178, 270}, {5, 5}, {9, 28}},     // 186 x 297 around 178 x 270
        {{192, 114, 379, 411}, {178, 270}, {5, 5}, {9, 28}},     // odd width difference: side 4
        {{0, 0, 188, 297}, {178, 270}, {5, 5}, {10, 27}},
        {{-50, -20, 128, 250}, {178, 270}, {5, 5}, {5, 5}},      // no frame
        {{0, 0, 186, 297}, {178, 270}, {0, 0}, {4, 23}},
    };
    for (const auto& c : cases) EXPECT_EQ(core::shapeOffset(c.outer, c.client, c.control), c.want);

    // The shape placed in the window: the control's pixel (0, 0) lands at the offset.
    Region shape = core::buildControlShape(picture({"WW", "KW"}), {2, 2}, {0, 0, 2, 2}, PixelFormat::Rgb24);
    Point o = core::shapeOffset({192, 114, 378, 411}, {178, 270}, {5, 5});
    shape.offset(o.x, o.y);
    // Row 0 is whole and row 1 lacks its key pixel, so the second rectangle starts one column
    // later. The comparison also fixes the order, top row first. The parentheses around the vector
    // keep the macro from splitting it at its commas.
    EXPECT_EQ(shape.rects(), (std::vector<Rect>{{9, 28, 11, 29}, {10, 29, 11, 30}}));
}
