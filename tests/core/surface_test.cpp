// Surfaces: colours as the screen's format keeps them, reads outside, copies.
#include "core/surface.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using core::Color;
using core::kNoColor;
using core::PixelFormat;
using core::Rect;
using core::rgb;
using core::Surface;

namespace {

// A surface whose every pixel has its own colour: rgb(x, y, tag).
Surface numbered(int w, int h, unsigned tag = 0) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.setPixel(x, y, rgb(x, y, tag));
    return s;
}

}  // namespace

// A 5-6-5 pixel keeps the top 5, 6 and 5 bits of red, green and blue, and reading it back fills
// the low bits with a copy of the high ones. So 0x80 in red becomes step 16, then 16 << 3 | 16 >>
// 2 = 132, while in green it becomes step 32, then 32 << 2 | 32 >> 4 = 130. Shifting alone would
// turn white into (248, 252, 248).
TEST(Surface, QuantizeTable) {
    const struct { Color in; PixelFormat f; Color out; } cases[] = {
        {rgb(0x80, 0x80, 0x80), PixelFormat::Rgb565, rgb(132, 130, 132)},
        {rgb(0, 0, 0), PixelFormat::Rgb565, rgb(0, 0, 0)},
        {rgb(255, 255, 255), PixelFormat::Rgb565, rgb(255, 255, 255)},
        {rgb(7, 3, 7), PixelFormat::Rgb565, rgb(0, 0, 0)},          // below one step
        {rgb(8, 4, 8), PixelFormat::Rgb565, rgb(8, 4, 8)},          // one step: 1 -> 8 / 4
        {rgb(0xF8, 0xFC, 0xF8), PixelFormat::Rgb565, rgb(255, 255, 255)},  // top step repeats its high bits
        {rgb(51, 102, 153), PixelFormat::Rgb565, rgb(49, 101, 156)},
        {rgb(255, 0, 0), PixelFormat::Rgb565, rgb(255, 0, 0)},
        {rgb(0, 130, 0), PixelFormat::Rgb565, rgb(0, 130, 0)},
        {rgb(0x80, 0x80, 0x80), PixelFormat::Rgb24, rgb(0x80, 0x80, 0x80)},
        {rgb(1, 2, 3), PixelFormat::Rgb24, rgb(1, 2, 3)},
        {0xFF123456u, PixelFormat::Rgb24, 0x00123456u},   // only 24 bits are stored
        {kNoColor, PixelFormat::Rgb565, rgb(255, 255, 255)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::quantize(c.in, c.f), c.out) << std::hex << c.in;
        // 132 has the same top five bits as 128, so a second pass gives 132 again. Copies between
        // surfaces rely on this: a colour must not drift each time it is read and stored.
        EXPECT_EQ(core::quantize(c.out, c.f), c.out) << "storing a stored colour changes nothing";
    }
}

TEST(Surface, Every565ColourRoundTrips) {
    // All 65536 colours a 5-6-5 pixel holds are distinct and stored unchanged.
    std::set<Color> seen;
    for (unsigned r5 = 0; r5 < 32; ++r5)
        for (unsigned g6 = 0; g6 < 64; ++g6)
            for (unsigned b5 = 0; b5 < 32; ++b5) {
                // The shifts put each step into the top bits of its channel and leave the low ones
                // zero, so quantize has to fill them: r5 = 31 goes in as 248 and comes out as 255.
                Color c = core::quantize(rgb(r5 << 3, g6 << 2, b5 << 3), PixelFormat::Rgb565);
                // ASSERT ends the test at the first bad colour instead of reporting thousands of
                // them.
                ASSERT_EQ(core::quantize(c, PixelFormat::Rgb565), c);
                seen.insert(c);
            }
    // 32 * 64 * 32 combinations; two steps that came out alike would leave the set smaller.
    EXPECT_EQ(seen.size(), 65536u);
}

TEST(Surface, ComparesColoursAsTheFormatStoresThem) {
    // a and b differ only in bits that 5-6-5 drops: 0x80 and 0x87 are both red step 16, 0x80 and
    // 0x83 both green step 32. c has red 0x88, which is step 17.
    const Color a = rgb(0x80, 0x80, 0x80), b = rgb(0x87, 0x83, 0x87), c = rgb(0x88, 0x80, 0x80);
    Surface s16(3, 1, PixelFormat::Rgb565), s24(3, 1, PixelFormat::Rgb24);
    for (Surface* s : {&s16, &s24}) {
        s->setPixel(0, 0, a);
        s->setPixel(1, 0, b);
        s->setPixel(2, 0, c);
    }
    EXPECT_EQ(s16.pixel(0, 0), s16.pixel(1, 0)) << "one 5-6-5 value";
    EXPECT_NE(s16.pixel(0, 0), s16.pixel(2, 0)) << "the next red step";
    EXPECT_NE(s24.pixel(0, 0), s24.pixel(1, 0));
    EXPECT_EQ(s24.pixel(1, 0), b);
    // Masking with significantBits tells whether two colours share a stored value without
    // quantising either.
    EXPECT_EQ(core::significantBits(PixelFormat::Rgb565) & a, core::significantBits(PixelFormat::Rgb565) & b);
}

TEST(Surface, ConstructionFillsAndReadsOutsideAreInvalid) {
    Surface s(4, 3, PixelFormat::Rgb565, rgb(0x80, 0x80, 0x80));
    EXPECT_EQ(s.width(), 4);
    EXPECT_EQ(s.height(), 3);
    EXPECT_EQ(s.bounds(), (Rect{0, 0, 4, 3}));
    // The fill colour is rounded like a written pixel; (3, 2) is the last pixel inside.
    EXPECT_EQ(s.pixel(3, 2), rgb(132, 130, 132));
    // A bounds check on the array index alone would not do: the data lies row by row, so (4, 0)
    // would come out as pixel (0, 1). Each coordinate has to be checked against its own edge.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {4, 3}, {-100000, 5}})
        EXPECT_EQ(s.pixel(x, y), kNoColor) << x << "," << y;
    EXPECT_EQ(Surface().pixel(0, 0), kNoColor);
    EXPECT_EQ(Surface(0, 5).pixel(0, 0), kNoColor);
    // A negative width counts as zero; it must not reach the pixel count as a huge unsigned
    // number.
    EXPECT_EQ(Surface(-3, 5).width(), 0);
    // No stored colour equals kNoColor, whatever is written.
    s.setPixel(0, 0, kNoColor);
    // Reads use kNoColor to say that there is no pixel, so a stored one would be mistaken for a
    // read outside. Here it is stored as white; in the 24-bit surface below it loses the bits
    // above the colour.
    EXPECT_NE(s.pixel(0, 0), kNoColor);
    Surface t(1, 1);
    t.setPixel(0, 0, kNoColor);
    EXPECT_NE(t.pixel(0, 0), kNoColor);
}

// A decoder's rows taken whole: in place, quantised as setPixel stores them.
TEST(Surface, MadeFromRowsStoresThemAsSetPixelWould) {
    // Six pixels, row by row, for a 3 x 2 surface. The kNoColor at index 2 lands on (2, 0), the
    // pixel read at the end of the loop. The list is const, so both formats start from the same
    // values.
    const std::vector<Color> rows = {rgb(1, 2, 3), rgb(0x80, 0x80, 0x80), kNoColor, rgb(9, 8, 7), rgb(4, 5, 6), 0};
    for (PixelFormat f : {PixelFormat::Rgb24, PixelFormat::Rgb565}) {
        SCOPED_TRACE(int(f));
        Surface made(3, 2, rows, f), set(3, 2, f);
        for (int i = 0; i < 6; ++i) set.setPixel(i % 3, i / 3, rows[std::size_t(i)]);
        EXPECT_EQ(made.data(), set.data());
        EXPECT_EQ(made.format(), f);
        EXPECT_NE(made.pixel(2, 0), kNoColor);
    }
    // One colour for four pixels: the data still gets width * height entries, which indexing by x
    // and y needs, and the missing ones are black.
    Surface shortOfPixels(2, 2, std::vector<Color>{rgb(1, 1, 1)});
    EXPECT_EQ(shortOfPixels.data().size(), 4u);
    EXPECT_EQ(shortOfPixels.pixel(1, 1), rgb(0, 0, 0));
}

// The Rgb24Pixels tag picks the constructor for pixels that already are plain 24-bit colours. No
// value in these rows has bits above those 24, so the untagged constructor, which quantises, must
// arrive at equal data.
TEST(Surface, MadeFrom24BitPixelsTakesThemAsTheyAre) {
    const std::vector<Color> rows = {rgb(1, 2, 3), rgb(0xFF, 0xFF, 0xFF), 0, rgb(9, 8, 7), rgb(4, 5, 6), rgb(0, 0x80, 0)};
    Surface taken(3, 2, rows, Surface::Rgb24Pixels{}), checked(3, 2, rows);
    EXPECT_EQ(taken.data(), rows);
    EXPECT_EQ(taken.data(), checked.data());
    EXPECT_EQ(taken.format(), PixelFormat::Rgb24);
    EXPECT_EQ(taken.bounds(), (Rect{0, 0, 3, 2}));
    EXPECT_EQ(taken.pixel(2, 1), rgb(0, 0x80, 0));
    EXPECT_NE(taken.id(), checked.id());
}

// Rectangles are left, top, right, bottom, with the right column and bottom row outside. A write
// that touches no pixel must leave the generation alone, since a changed generation tells holders
// of a copy that theirs is out of date.
TEST(Surface, WritesCountAsChangesAndAreClipped) {
    Surface s(4, 4);
    auto g = s.generation();
    s.setPixel(4, 0, rgb(1, 1, 1));
    s.fill({10, 10, 20, 20}, rgb(1, 1, 1));
    EXPECT_EQ(s.generation(), g) << "nothing written outside";
    s.setPixel(1, 1, rgb(9, 9, 9));
    EXPECT_GT(s.generation(), g);
    g = s.generation();
    // Clipped to the surface this is x 0..1 and y 2..3, so the pixel at (1, 1), just above, keeps
    // its colour.
    s.fill({-2, 2, 2, 10}, rgb(5, 6, 7));
    EXPECT_GT(s.generation(), g);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            Color want = (x < 2 && y >= 2) ? rgb(5, 6, 7) : (x == 1 && y == 1) ? rgb(9, 9, 9) : 0;
            EXPECT_EQ(s.pixel(x, y), want) << x << "," << y;
        }
    g = s.generation();
    s.stretchFrom(numbered(2, 2), {0, 0, 2, 2}, {0, 0, 2, 2});
    EXPECT_GT(s.generation(), g);
}

TEST(Surface, IdsAreUniqueAlsoAcrossThreadsAndCopies) {
    Surface a(1, 1), b(1, 1);
    EXPECT_NE(a.id(), b.id());
    Surface c(a);
    EXPECT_NE(c.id(), a.id()) << "a copy is a surface of its own";
    auto id = b.id(), g = b.generation();
    // Whoever knows b by its id can notice the new content only by the generation, so that has to
    // grow although the id stays.
    b = a;
    EXPECT_EQ(b.id(), id) << "assignment keeps the target's identity";
    EXPECT_GT(b.generation(), g) << "and counts as a change";
    // The moved-from surface is left empty but remains usable, with an id that differs from the
    // new one's.
    Surface d(std::move(c));
    EXPECT_EQ(c.width(), 0);
    EXPECT_NE(d.id(), c.id());

    // The four lists exist before the first thread starts and each thread appends only to its own,
    // so no lock is needed and no captured reference goes stale.
    std::vector<std::vector<std::uint64_t>> ids(4);
    std::vector<std::thread> threads;
    for (auto& v : ids)
        threads.emplace_back([&v] {
            // Each surface is gone at the end of the statement; its id must still not be handed
            // out a second time.
            for (int i = 0; i < 2000; ++i) v.push_back(Surface().id());
        });
    for (auto& t : threads) t.join();
    std::set<std::uint64_t> all;
    for (auto& v : ids) all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), 8000u);
}

TEST(Surface, PlainCopyWhenSizesAgree) {
    Surface src = numbered(5, 4, 7);
    Surface dst(6, 6, PixelFormat::Rgb24, rgb(1, 2, 3));
    dst.stretchFrom(src, {1, 1, 4, 3}, {2, 3, 5, 5});  // 3 x 2 from (1,1) to (2,3)
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // Destination (2, 3) takes source (1, 1), so the offset is (x - 1, y - 2) and the last
            // copied pixel, (4, 4), takes (3, 2).
            bool in = x >= 2 && x < 5 && y >= 3 && y < 5;
            EXPECT_EQ(dst.pixel(x, y), in ? rgb(x - 1, y - 2, 7) : rgb(1, 2, 3)) << x << "," << y;
        }
}

TEST(Surface, StretchTakesNearestSourcePixel) {
    // Which source index each destination index samples: the pixel under its centre.
    const struct { int src, dst; std::vector<int> picks; } cases[] = {
        {2, 4, {0, 0, 1, 1}},
        {4, 2, {1, 3}},
        {3, 2, {0, 2}},
        {2, 3, {0, 1, 1}},
        {3, 5, {0, 0, 1, 2, 2}},
        {5, 5, {0, 1, 2, 3, 4}},
        {1, 3, {0, 0, 0}},
        {5, 1, {2}},
    };
    // The pick for index i is (2i + 1) * src / (2 * dst), rounded down. For 3 to 5, i = 1 gives 9
    // / 10 = 0 and i = 2 gives 15 / 10 = 1. For 4 to 2, i = 0 gives 4 / 4 = 1: a centre on the
    // border of two pixels takes the later one.
    for (const auto& c : cases) {
        Surface src = numbered(c.src, c.src);
        Surface dst(c.dst, c.dst);
        dst.stretchFrom(src, src.bounds(), dst.bounds());
        for (int y = 0; y < c.dst; ++y)
            for (int x = 0; x < c.dst; ++x)
                ASSERT_EQ(dst.pixel(x, y), rgb(c.picks[x], c.picks[y], 0)) << c.src << "->" << c.dst;
        // The helper has to agree with stretchFrom, or code sampling through it would show other
        // pixels than a stretch does.
        for (int i = 0; i < c.dst; ++i) EXPECT_EQ(core::nearestSourceIndex(i, c.src, c.dst), c.picks[i]);
    }
}

TEST(Surface, StretchIsClippedToTheDestinationSurface) {
    Surface src = numbered(4, 4);
    // Plain copy hanging over every edge: (-1,-1)..(5,5) on a 3 x 3 surface.
    Surface plain(3, 3, PixelFormat::Rgb24, rgb(9, 9, 9));
    plain.stretchFrom(src, {0, 0, 4, 4}, {-1, -1, 3, 3});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(plain.pixel(x, y), rgb(x + 1, y + 1, 0));
    // Scaled 2x, starting left of and above the surface: the clipped part keeps
    // the scale of the whole destination rectangle.
    Surface scaled(4, 4);
    // Source 4 x 4 onto 8 x 8. Column 0 of the surface is the third of the eight and samples
    // source column 1; clipping first and scaling afterwards would make it sample column 0.
    scaled.stretchFrom(src, {0, 0, 4, 4}, {-2, -2, 6, 6});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(scaled.pixel(x, y), rgb((x + 2) / 2, (y + 2) / 2, 0));
    // Entirely outside: nothing changes.
    Surface none(2, 2, PixelFormat::Rgb24, rgb(4, 4, 4));
    auto g = none.generation();
    // The left edge, 2, equals the surface's width, so the two share no column.
    none.stretchFrom(src, {0, 0, 4, 4}, {2, 0, 6, 4});
    EXPECT_EQ(none.generation(), g);
    EXPECT_EQ(none.pixel(1, 1), rgb(4, 4, 4));
}

TEST(Surface, SourcePixelsOutsideTheSourceLeaveTheDestination) {
    Surface src = numbered(3, 3, 1);
    for (bool scaled : {false, true}) {
        Surface dst(6, 6, PixelFormat::Rgb24, rgb(200, 200, 200));
        // Source rectangle (-1,-1)..(4,4): a one-pixel frame around the source.
        Rect to = scaled ? Rect{-2, -2, 8, 8} : Rect{0, 0, 5, 5};
        dst.stretchFrom(src, {-1, -1, 4, 4}, to);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                // Undoes the mapping. Plain, x = 0 gives -1, outside the source, and keeps its
                // grey; scaled, x = 5 gives 7 / 2 - 1 = 2. Adding 2 before dividing keeps the
                // dividend from going negative, where / would round towards zero.
                int sx = scaled ? (x + 2) / 2 - 1 : x - 1, sy = scaled ? (y + 2) / 2 - 1 : y - 1;
                bool inDst = scaled || (x < 5 && y < 5);
                bool inSrc = sx >= 0 && sx < 3 && sy >= 0 && sy < 3;
                Color want = inDst && inSrc ? rgb(sx, sy, 1) : rgb(200, 200, 200);
                EXPECT_EQ(dst.pixel(x, y), want) << (scaled ? "scaled " : "plain ") << x << "," << y;
            }
    }
}

TEST(Surface, CopyIntoA565SurfaceStoresAsItDoes) {
    Surface src(2, 1);
    src.setPixel(0, 0, rgb(0x80, 0x80, 0x80));
    src.setPixel(1, 0, rgb(51, 102, 153));
    Surface dst(2, 1, PixelFormat::Rgb565);
    dst.stretchFrom(src, src.bounds(), dst.bounds());
    EXPECT_EQ(dst.pixel(0, 0), rgb(132, 130, 132));
    EXPECT_EQ(dst.pixel(1, 0), rgb(49, 101, 156));
    Surface back(2, 1);
    back.stretchFrom(dst, dst.bounds(), back.bounds());
    EXPECT_EQ(back.pixel(0, 0), rgb(132, 130, 132)) << "565 colours are 24-bit colours as they are";
}

TEST(Surface, CopyWithinOneSurface) {
    Surface s = numbered(4, 1);
    // Copying left to right in place would spread pixel 0 over the whole row, so a source pixel
    // must be read before it is overwritten.
    s.stretchFrom(s, {0, 0, 3, 1}, {1, 0, 4, 1});  // shift right by one, overlapping
    EXPECT_EQ(s.pixel(0, 0), rgb(0, 0, 0));
    EXPECT_EQ(s.pixel(1, 0), rgb(0, 0, 0));
    EXPECT_EQ(s.pixel(2, 0), rgb(1, 0, 0));
    EXPECT_EQ(s.pixel(3, 0), rgb(2, 0, 0));
}

// Three ways to be empty: a source rectangle of no width, a destination whose left edge lies right
// of its right edge, and a source surface without pixels.
TEST(Surface, EmptyRectanglesCopyNothing) {
    Surface src = numbered(3, 3);
    Surface dst(3, 3, PixelFormat::Rgb24, rgb(5, 5, 5));
    dst.stretchFrom(src, {0, 0, 0, 3}, dst.bounds());
    dst.stretchFrom(src, src.bounds(), {3, 0, 0, 3});  // no mirroring
    dst.stretchFrom(Surface(), {0, 0, 3, 3}, dst.bounds());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.pixel(x, y), rgb(5, 5, 5));
}

namespace {

TEST(SurfaceClip, AClippedCopyWritesOnlyInsideTheClip) {
    core::Surface src(4, 4, core::PixelFormat::Rgb24, core::rgb(9, 9, 9));
    core::Surface dst(6, 6, core::PixelFormat::Rgb24, core::rgb(1, 1, 1));
    // The last rectangle is the clip, in destination coordinates. The source has one colour, so
    // this checks where pixels land, not which ones are sampled.
    dst.stretchFrom(src, src.bounds(), {0, 0, 6, 6}, {2, 1, 4, 3});
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            bool inside = x >= 2 && x < 4 && y >= 1 && y < 3;
            EXPECT_EQ(dst.pixel(x, y), inside ? core::rgb(9, 9, 9) : core::rgb(1, 1, 1)) << x << "," << y;
        }
    core::Surface same(6, 6, core::PixelFormat::Rgb24, core::rgb(1, 1, 1));
    same.stretchFrom(src, src.bounds(), {0, 0, 6, 6}, {10, 10, 20, 20});
    // The comparison works because construction leaves the same generation whatever the fill
    // colour.
    EXPECT_EQ(same.generation(), core::Surface(6, 6).generation()) << "a clip outside writes nothing";
}

}  // namespace

TEST(Surface, ReleasedPixelsKeepTheIdentityAndComeBackFromTheSameSource) {
    core::Surface s(4, 3, core::PixelFormat::Rgb24, core::rgb(1, 2, 3));
    s.setPixel(2, 1, core::rgb(200, 100, 50));
    const auto id = s.id(), generation = s.generation();
    // A copy, taken before the release empties the surface's own data.
    const std::vector<core::Color> pixels = s.data();
    s.releasePixels();
    EXPECT_TRUE(s.released());
    EXPECT_EQ(s.width(), 4);
    EXPECT_EQ(s.height(), 3);
    EXPECT_EQ(s.id(), id);
    EXPECT_EQ(s.generation(), generation);
    EXPECT_TRUE(s.data().empty());
    EXPECT_EQ(s.pixel(2, 1), core::kNoColor);
    s.setPixel(0, 0, 0);  // nothing to write into, nothing changes
    s.fill({0, 0, 4, 3}, 0);
    core::Surface other(4, 3);
    other.stretchFrom(s, s.bounds(), other.bounds());
    EXPECT_EQ(other.pixel(2, 1), core::rgb(0, 0, 0)) << "a released surface copies nothing";
    EXPECT_EQ(s.generation(), generation);

    core::Surface wrongSize(3, 3);
    // The refused pixels must leave the surface released and untouched, so that a later restore
    // can still succeed.
    s.restorePixels(std::move(wrongSize));
    EXPECT_TRUE(s.released()) << "only pixels of the same size and format come back";
    // Built by the same steps as s, so the content is equal. That is what allows the generation to
    // stay: had the pixels differed, a copy kept under this id and generation would be wrong
    // without notice.
    core::Surface same(4, 3, core::PixelFormat::Rgb24, core::rgb(1, 2, 3));
    same.setPixel(2, 1, core::rgb(200, 100, 50));
    s.restorePixels(std::move(same));
    EXPECT_FALSE(s.released());
    EXPECT_EQ(s.data(), pixels);
    EXPECT_EQ(s.id(), id);
    EXPECT_EQ(s.generation(), generation) << "the same content: a backend's copy still stands";
    EXPECT_FALSE(core::Surface().released()) << "an empty surface has nothing to give back";
}
