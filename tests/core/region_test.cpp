// Region algebra checked against a plain bitmap of the same pixels.
#include "core/region.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using core::Point;
using core::Rect;
using core::Region;

namespace {

// Pixels of the square [Lo, Lo + N) x [Lo, Lo + N); everything outside is off.
struct Bitmap {
    // Covers -8 to 47 on both axes. randomRect reaches from -6 to an exclusive 40 (29 + 11), and
    // its pixels start at -4, so a shift of up to 4 either way stays within -8 to 44 and drops
    // nothing.
    static constexpr int Lo = -8, N = 56;
    // Row by row from the top, one byte a pixel. The bytes stay 0 or 1, as count() simply adds
    // them up.
    std::vector<char> bits = std::vector<char>(N * N, 0);

    static bool inside(int x, int y) { return x >= Lo && y >= Lo && x < Lo + N && y < Lo + N; }
    // The bounds test comes first and guards the index, so callers may probe beyond the square and
    // read "off". Pixel (0, 0) is at 8 * 56 + 8 = 456.
    bool get(int x, int y) const { return inside(x, y) && bits[(y - Lo) * N + (x - Lo)]; }
    // A pixel outside is dropped silently. A case that strays over the edge would therefore differ
    // from its Region, which has no such edge.
    void set(int x, int y, bool v = true) {
        if (inside(x, y)) bits[(y - Lo) * N + (x - Lo)] = v;
    }
    // An empty or inverted rectangle sets nothing because the loops never start: {5, 5, 2, 9}
    // would run x from 5 while x < 2.
    void fill(const Rect& r) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) set(x, y);
    }
    long long count() const {
        long long n = 0;
        for (char b : bits) n += b;
        return n;
    }
    template <class F>
    static Bitmap combine(const Bitmap& a, const Bitmap& b, F f) {
        Bitmap r;
        for (int i = 0; i < N * N; ++i) r.bits[i] = f(a.bits[i] != 0, b.bits[i] != 0);
        return r;
    }
    // Writes into a fresh bitmap, so a moved pixel can't be read again as a source.
    Bitmap shifted(int dx, int dy) const {
        Bitmap r;
        for (int y = Lo; y < Lo + N; ++y)
            for (int x = Lo; x < Lo + N; ++x)
                if (get(x, y)) r.set(x + dx, y + dy);
        return r;
    }
};

// The standard fixes the numbers mt19937 gives for a seed, and the range is taken with a plain
// remainder instead of a library distribution, whose results may vary. A failing "case N" can thus
// be repeated on another platform.
struct Rng {
    std::mt19937 gen;
    explicit Rng(unsigned seed) : gen(seed) {}
    // hi must be greater than lo: equal bounds would divide by zero.
    int operator()(int lo, int hi) { return lo + static_cast<int>(gen() % static_cast<unsigned>(hi - lo)); }  // [lo, hi)
};

// Rectangles well inside the bitmap, so that offsets by a few pixels stay in it;
// about one in ten is empty or inverted.
Rect randomRect(Rng& rng) {
    int l = rng(-4, 30), t = rng(-4, 30);
    // The right edge is l, l - 1 or l - 2, so the width is never positive, whatever height is
    // drawn. Braced initialisers are evaluated left to right, which keeps the sequence of draws
    // fixed.
    if (rng(0, 10) == 0) return {l, t, l - rng(0, 3), t + rng(0, 5)};
    return {l, t, l + rng(1, 12), t + rng(1, 12)};
}

Bitmap randomBitmap(Rng& rng) {
    Bitmap m;
    switch (rng(0, 3)) {
    case 0:  // noise of random density: many bands and spans
        for (int y = -4; y < 32; ++y)
            for (int x = -4; x < 32; ++x) m.set(x, y, rng(0, 100) < 50);
        break;
    case 1: {  // sparse noise
        // Drawn once for the whole bitmap: 1 to 19 percent of the pixels.
        int density = rng(1, 20);
        for (int y = -4; y < 32; ++y)
            for (int x = -4; x < 32; ++x) m.set(x, y, rng(0, 100) < density);
        break;
    }
    default:  // a few rectangles: tall bands that must coalesce
        // Zero to five rectangles. Zero leaves the bitmap empty, so the operations also meet empty
        // operands.
        for (int k = rng(0, 6); k > 0; --k) m.fill(randomRect(rng));
    }
    return m;
}

// Turns a bitmap into a Region through the builder alone, without the set operations, which makes
// it an independent reference for them. Rows go in from top to bottom and runs from left to right.
Region regionOf(const Bitmap& m) {
    Region::Builder b;
    for (int y = Bitmap::Lo; y < Bitmap::Lo + Bitmap::N; ++y)
        for (int x = Bitmap::Lo; x < Bitmap::Lo + Bitmap::N;) {
            while (x < Bitmap::Lo + Bitmap::N && !m.get(x, y)) ++x;
            int x0 = x;
            while (x < Bitmap::Lo + Bitmap::N && m.get(x, y)) ++x;
            // Runs are half-open. A row that ends in "off" pixels hands over an empty run at the
            // right edge, addRun(y, 48, 48) for a blank row, and the builder must ignore it.
            b.addRun(y, x0, x);
        }
    return b.finish();
}

// The representation is the canonical one: bands in order, non-empty, spans
// sorted, disjoint and not touching, and no two adjacent bands alike.
void expectCanonical(const Region& r) {
    // An ASSERT_ here returns from this function only; the test that called it goes on unless it
    // checks for a fatal failure.
    const auto& bands = r.bands();
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const auto& b = bands[i];
        ASSERT_LT(b.top, b.bottom);
        ASSERT_FALSE(b.spans.empty());
        for (std::size_t k = 0; k < b.spans.size(); ++k) {
            ASSERT_LT(b.spans[k].left, b.spans[k].right);
            if (k > 0) {
                // Strictly less, since right is exclusive: spans ending at 4 and starting at 4
                // touch and must have been joined into one.
                ASSERT_LT(b.spans[k - 1].right, b.spans[k].left) << "spans touch or overlap";
            }
        }
        if (i > 0) {
            ASSERT_LE(bands[i - 1].bottom, b.top);
            // Equal spans are wrong only in bands that meet. With an empty row between them, two
            // like bands have to stay separate.
            if (bands[i - 1].bottom == b.top) {
                ASSERT_NE(bands[i - 1].spans, b.spans) << "bands not merged";
            }
        }
    }
}

// rects() is YX-banded: by rows of equal top and bottom, left to right within a
// row, rows not overlapping; and it covers each pixel of the region once.
void expectRectsCover(const Region& r, const Bitmap& m) {
    std::vector<Rect> rects = r.rects();
    std::vector<int> cover(Bitmap::N * Bitmap::N, 0);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& q = rects[i];
        ASSERT_FALSE(q.empty());
        if (i > 0) {
            const Rect& p = rects[i - 1];
            // The gap must be real here too: rectangles of one row that touched would be a single
            // rectangle.
            bool sameRow = p.top == q.top && p.bottom == q.bottom && p.right < q.left;
            ASSERT_TRUE(sameRow || q.top >= p.bottom) << "rects not YX-banded at " << i;
        }
        for (int y = q.top; y < q.bottom; ++y)
            for (int x = q.left; x < q.right; ++x) {
                // Must precede the count below, whose index is valid only inside the square.
                ASSERT_TRUE(Bitmap::inside(x, y));
                ++cover[(y - Bitmap::Lo) * Bitmap::N + (x - Bitmap::Lo)];
            }
    }
    // Comparing counts, not flags, catches a pixel covered twice as well as one missed or added.
    for (int i = 0; i < Bitmap::N * Bitmap::N; ++i) ASSERT_EQ(cover[i], m.bits[i] ? 1 : 0);
}

// Compares every public view of the region with the bitmap: structure, area, emptiness,
// membership, bounds, rectangles and equality. Use it inside ASSERT_NO_FATAL_FAILURE, or the
// calling test carries on after a mismatch.
void expectSame(const Region& r, const Bitmap& m) {
    expectCanonical(r);
    ASSERT_EQ(r.area(), m.count());
    ASSERT_EQ(r.empty(), m.count() == 0);
    // Stays all zero when no pixel is on, which is what bounds() has to return for an empty
    // region.
    Rect box{};
    bool any = false;
    // Goes two pixels beyond the bitmap on each side, where contains() must say no.
    for (int y = Bitmap::Lo - 2; y < Bitmap::Lo + Bitmap::N + 2; ++y)
        for (int x = Bitmap::Lo - 2; x < Bitmap::Lo + Bitmap::N + 2; ++x) {
            ASSERT_EQ(r.contains({x, y}), m.get(x, y)) << "at " << x << "," << y;
            if (!m.get(x, y)) continue;
            // The first pixel replaces the zero box instead of growing it. Otherwise a lone pixel
            // (5, 6) would give {0, 0, 6, 7}, not {5, 6, 6, 7}.
            if (!any) box = {x, y, x + 1, y + 1};
            any = true;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                   std::max(box.bottom, y + 1)};
        }
    ASSERT_EQ(r.bounds(), box);
    expectRectsCover(r, m);
    ASSERT_EQ(r, regionOf(m)) << "same pixels, other representation";
}

bool orOp(bool a, bool b) { return a || b; }
bool andOp(bool a, bool b) { return a && b; }
bool diffOp(bool a, bool b) { return a && !b; }

}  // namespace

TEST(Region, RectangleConstructor) {
    struct Case { Rect r; long long area; std::vector<Rect> rects; };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0, {}},
        {{3, 3, 3, 9}, 0, {}},     // no width
        {{3, 3, 9, 3}, 0, {}},     // no height
        {{5, 5, 2, 9}, 0, {}},     // inverted
        {{0, 0, 1, 1}, 1, {{0, 0, 1, 1}}},
        {{-5, -7, 5, 3}, 100, {{-5, -7, 5, 3}}},
    };
    for (const Case& c : cases) {
        Region r(c.r);
        EXPECT_EQ(r.area(), c.area);
        EXPECT_EQ(r.rects(), c.rects);
        EXPECT_EQ(r.empty(), c.rects.empty());
        // A rectangle without pixels leaves no trace of its place: {5, 5, 2, 9} gives the zero
        // Rect, not its own corners.
        EXPECT_EQ(r.bounds(), c.rects.empty() ? Rect{} : c.r);
    }
    EXPECT_EQ(Region(Rect{4, 4, 4, 8}), Region());
}

TEST(Region, HandPickedCombinations) {
    struct Case {
        const char* name;
        Region got;
        std::vector<Rect> rects;
    };
    const Region a(Rect{0, 0, 4, 4});
    // The expected lists are exact, order included. Rows are cut wherever the spans change: the
    // hole splits 0 to 5 into rows 0-2, 2-3 and 3-5, the middle one with two rectangles. In the
    // strap case, row 40-60 is just 20 to 166, because the strap's 48 to 138 lies within it.
    const Case cases[] = {
        {"side by side touching merge", a.united(Region(Rect{4, 0, 8, 4})), {{0, 0, 8, 4}}},
        {"stacked touching merge", a.united(Region(Rect{0, 4, 4, 9})), {{0, 0, 4, 9}}},
        {"gap of one column stays", a.united(Region(Rect{5, 0, 8, 4})), {{0, 0, 4, 4}, {5, 0, 8, 4}}},
        {"diagonal neighbours", a.united(Region(Rect{4, 4, 6, 6})), {{0, 0, 4, 4}, {4, 4, 6, 6}}},
        {"hole in the middle", Region(Rect{0, 0, 5, 5}).subtracted(Region(Rect{2, 2, 3, 3})),
         {{0, 0, 5, 2}, {0, 2, 2, 3}, {3, 2, 5, 3}, {0, 3, 5, 5}}},
        {"subtract everything", a.subtracted(Region(Rect{-1, -1, 9, 9})), {}},
        {"subtract disjoint", a.subtracted(Region(Rect{10, 10, 12, 12})), {{0, 0, 4, 4}}},
        {"intersect overlap", a.intersected(Region(Rect{2, -3, 9, 2})), {{2, 0, 4, 2}}},
        {"intersect touching is empty", a.intersected(Region(Rect{4, 0, 6, 4})), {}},
        {"union with empty", a.united(Region()), {{0, 0, 4, 4}}},
        {"empty with union", Region().united(a), {{0, 0, 4, 4}}},
        // The X server's own YX-banded answer for three overlapping rectangles.
        {"strap, disc and rim",
         Region(Rect{48, 0, 138, 297}).united(Region(Rect{0, 60, 186, 240})).united(Region(Rect{20, 40, 166, 260})),
         {{48, 0, 138, 40}, {20, 40, 166, 60}, {0, 60, 186, 240}, {20, 240, 166, 260}, {48, 260, 138, 297}}},
        {"four tiles",
         Region(Rect{0, 0, 93, 150}).united(Region(Rect{93, 0, 186, 150}))
             .united(Region(Rect{0, 150, 93, 297})).united(Region(Rect{93, 150, 186, 297})),
         {{0, 0, 186, 297}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.rects(), c.rects) << c.name;
        expectCanonical(c.got);
    }
}

TEST(Region, RandomRectanglesAgainstBitmap) {
    Rng rng(20240611);
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        Rect ra = randomRect(rng), rb = randomRect(rng);
        Bitmap ma, mb;
        ma.fill(ra);
        mb.fill(rb);
        // Built by the rectangle constructor, not regionOf, so the constructor is checked as well,
        // degenerate rectangles included.
        Region a(ra), b(rb);
        ASSERT_NO_FATAL_FAILURE(expectSame(a, ma));
        ASSERT_NO_FATAL_FAILURE(expectSame(a.united(b), Bitmap::combine(ma, mb, orOp)));
        ASSERT_NO_FATAL_FAILURE(expectSame(a.intersected(b), Bitmap::combine(ma, mb, andOp)));
        ASSERT_NO_FATAL_FAILURE(expectSame(a.subtracted(b), Bitmap::combine(ma, mb, diffOp)));
        // Subtraction depends on the order of its operands, so it is tried both ways.
        ASSERT_NO_FATAL_FAILURE(expectSame(b.subtracted(a), Bitmap::combine(mb, ma, diffOp)));
    }
}

TEST(Region, RandomBitmapsAgainstBitmap) {
    Rng rng(7);
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        Bitmap ma = randomBitmap(rng), mb = randomBitmap(rng), mc = randomBitmap(rng);
        Region a = regionOf(ma), b = regionOf(mb), c = regionOf(mc);
        ASSERT_NO_FATAL_FAILURE(expectSame(a, ma));
        Bitmap aOrB = Bitmap::combine(ma, mb, orOp);
        ASSERT_NO_FATAL_FAILURE(expectSame(a.united(b), aOrB));
        ASSERT_NO_FATAL_FAILURE(expectSame(b.united(a), aOrB));
        ASSERT_NO_FATAL_FAILURE(expectSame(a.intersected(b), Bitmap::combine(ma, mb, andOp)));
        ASSERT_NO_FATAL_FAILURE(expectSame(a.subtracted(b), Bitmap::combine(ma, mb, diffOp)));
        ASSERT_NO_FATAL_FAILURE(expectSame(a.united(b).subtracted(c), Bitmap::combine(aOrB, mc, diffOp)));
        // Takes a where c is on and b where it is off. The two parts never overlap but can touch
        // along c's edges, where the union has to join their spans.
        ASSERT_NO_FATAL_FAILURE(expectSame(a.intersected(c).united(b.subtracted(c)),
                                           Bitmap::combine(Bitmap::combine(ma, mc, andOp),
                                                           Bitmap::combine(mb, mc, diffOp), orOp)));
        // Identities that canonical form turns into plain ==.
        ASSERT_EQ(a.united(a), a);
        ASSERT_EQ(a.intersected(a), a);
        ASSERT_TRUE(a.subtracted(a).empty());
        // The two parts split a without overlap, so their union must give a back with no seam left
        // in its bands.
        ASSERT_EQ(a.subtracted(b).united(a.intersected(b)), a);
    }
}

TEST(Region, OffsetAgainstBitmap) {
    Rng rng(99);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        Bitmap m = randomBitmap(rng);
        int dx = rng(-4, 5), dy = rng(-4, 5);
        Region r = regionOf(m);
        // Moves the region in place, so the return trip below starts from the moved one.
        r.offset(dx, dy);
        ASSERT_NO_FATAL_FAILURE(expectSame(r, m.shifted(dx, dy)));
        r.offset(-dx, -dy);
        ASSERT_EQ(r, regionOf(m));
    }
}

TEST(Region, EqualityIsPixelSetEquality) {
    Rng rng(31337);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // The same pixels as a union of rectangles, in two orders, and row by row.
        std::vector<Rect> rs;
        for (int k = rng(1, 8); k > 0; --k) rs.push_back(randomRect(rng));
        Bitmap m;
        Region forward, backward;
        for (const Rect& r : rs) {
            m.fill(r);
            forward = forward.united(Region(r));
        }
        // Changes the grouping: for r1, r2, r3, forward is (r1 + r2) + r3, while this builds r1 +
        // (r2 + r3).
        for (auto it = rs.rbegin(); it != rs.rend(); ++it) backward = Region(*it).united(backward);
        ASSERT_EQ(forward, backward);
        ASSERT_EQ(forward, regionOf(m));
        // Compares the stored bands directly, so the result doesn't rest on Region's own == alone.
        ASSERT_EQ(forward.bands(), regionOf(m).bands());
        // One pixel more or less is another region.
        int x = rng(-4, 32), y = rng(-4, 32);
        // The pixel lies within -4 to 31, inside the bitmap. Outside it, set() would change
        // nothing and the inequality below would fail.
        m.set(x, y, !m.get(x, y));
        ASSERT_NE(forward, regionOf(m));
    }
}

TEST(Region, BuilderFromRandomRunsEqualsUnionOfRows) {
    Rng rng(4242);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        Region::Builder builder;
        Region unionOfRuns;
        Bitmap m;
        std::vector<std::pair<int, int>> prevRow;
        // Steps by one or two, so neighbouring rows either meet or leave one blank row between
        // them.
        for (int y = -4; y < 30; y += rng(1, 3)) {  // rows with gaps between some of them
            std::vector<std::pair<int, int>> row;
            if (rng(0, 3) == 0) {
                row = prevRow;  // repeat the row above: must coalesce (when adjacent)
            } else {
                // The body moves x to the end of the run, then this adds a gap of 0 to 3. A gap of
                // 0 makes the next run touch, as with 2-5 and 5-7, which must become one span.
                for (int x = rng(-4, 6); x < 32; x += rng(0, 4)) {  // touching runs, empty runs
                    int x1 = std::min(32, x + rng(0, 6));
                    row.push_back({x, x1});
                    x = x1;
                }
            }
            // Each run goes to the builder, the union and the bitmap alike, so the three must end
            // with the same pixels.
            for (auto [x0, x1] : row) {
                builder.addRun(y, x0, x1);
                unionOfRuns = unionOfRuns.united(Region(Rect{x0, y, x1, y + 1}));
                m.fill({x0, y, x1, y + 1});
            }
            // Kept for copied rows too, so a pattern can repeat over several rows.
            prevRow = row;
        }
        Region built = builder.finish();
        ASSERT_EQ(built, unionOfRuns);
        ASSERT_NO_FATAL_FAILURE(expectSame(built, m));
    }
}

TEST(Region, BuilderCoalescesOnlyAdjacentEqualRows) {
    Region::Builder b;
    b.addRun(0, 0, 3);
    b.addRun(0, 3, 5);  // touches: one span
    b.addRun(1, 0, 5);  // same as row 0: one band
    b.addRun(2, 7, 7);  // empty run: row 2 stays empty
    b.addRun(3, 0, 5);  // same spans, but row 2 lies between
    b.addRun(4, 0, 2);
    b.addRun(4, 3, 5);
    Region r = b.finish();
    // Rows 0-1, row 3 and row 4. The last has two spans, hence four rectangles from three bands.
    ASSERT_EQ(r.bands().size(), 3u);
    EXPECT_EQ(r.rects(), (std::vector<Rect>{{0, 0, 5, 2}, {0, 3, 5, 4}, {0, 4, 2, 5}, {3, 4, 5, 5}}));
    EXPECT_TRUE(b.finish().empty()) << "a finished builder starts over";
    // Row -3 is above the rows added earlier, which is fine only because finish() cleared them.
    b.addRun(-3, 1, 2);
    EXPECT_EQ(b.finish(), Region(Rect{1, -3, 2, -2}));
}

TEST(Region, ContainsAtEdges) {
    Region r = Region(Rect{0, 0, 10, 10}).subtracted(Region(Rect{3, 3, 7, 7}));
    // Probes both sides of each kind of edge. Right and bottom are exclusive, so the hole takes in
    // 3 to 6: (6, 6) is out, while (7, 6) and (6, 7) are in.
    const struct { Point p; bool in; } cases[] = {
        {{0, 0}, true},   {{9, 9}, true},   {{10, 0}, false}, {{0, 10}, false}, {{-1, 5}, false},
        {{2, 3}, true},   {{3, 3}, false},  {{6, 6}, false},  {{7, 6}, true},   {{6, 7}, true},
        {{5, -1}, false}, {{5, 2}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(r.contains(c.p), c.in) << c.p.x << "," << c.p.y;
    EXPECT_EQ(r.area(), 100 - 16);
    // The hole doesn't shrink the bounds, as it reaches no outer edge.
    EXPECT_EQ(r.bounds(), (Rect{0, 0, 10, 10}));
}
