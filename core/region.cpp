/*
 * Does set arithmetic on pixel regions and builds them from rows. The three set operations share
 * one sweep, combine(), which cuts both operands into horizontal pieces, passes the spans of a
 * piece covered by both to the helper for that operation and collects the results through
 * appendBand(). The row builder ends in the same appendBand(), so both routes give the merged form
 * that equality relies on. The builder gathers one row at a time and emits it when a later row
 * starts or finish() is called.
 */
#include "core/region.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstddef>

namespace core {

namespace {

using Span = Region::Span;
using Band = Region::Band;
using Spans = std::vector<Span>;

// Appends a band, merging it into the previous one when it continues it with
// the same spans; this keeps every result canonical without a second pass.
void appendBand(std::vector<Band>& out, int top, int bottom, const Spans& spans) {
    // Rows without pixels are stored as a gap between bands, not as a band without spans; bounds()
    // calls front() and back() on the spans of each band and needs this.
    if (spans.empty()) return;
    if (!out.empty() && out.back().bottom == top && out.back().spans == spans)
        out.back().bottom = bottom;
    else
        out.push_back(Band{top, bottom, spans});
}

// Merges two sorted lists by left edge, so push() only has to compare a span with the last one
// written. [0,3) and [5,8) united with [3,4) give [0,4) and [5,8).
void unionSpans(const Spans& a, const Spans& b, Spans& out) {
    out.clear();
    auto push = [&out](const Span& s) {
        if (!out.empty() && s.left <= out.back().right)  // overlapping or touching
            out.back().right = std::max(out.back().right, s.right);
        else
            out.push_back(s);
    };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) push(a[i].left <= b[j].left ? a[i++] : b[j++]);
    while (i < a.size()) push(a[i++]);
    while (j < b.size()) push(b[j++]);
}

void intersectSpans(const Spans& a, const Spans& b, Spans& out) {
    out.clear();
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        int l = std::max(a[i].left, b[j].left), r = std::min(a[i].right, b[j].right);
        if (l < r) out.push_back({l, r});
        // The span that ends first can meet nothing further in the other list, so only its index
        // advances. When both end together j moves, and what is left of the a span fails the l < r
        // test.
        if (a[i].right < b[j].right) ++i; else ++j;
    }
}

void subtractSpans(const Spans& a, const Spans& b, Spans& out) {
    out.clear();
    // j carries over between spans of a because both lists are sorted. A span of b is passed only
    // once it ends at or before cur, so one that covers several spans of a is met by each of them.
    std::size_t j = 0;
    for (const Span& s : a) {
        int cur = s.left;
        for (;;) {
            while (j < b.size() && b[j].right <= cur) ++j;
            if (j == b.size() || b[j].left >= s.right) {
                out.push_back({cur, s.right});
                break;
            }
            if (b[j].left > cur) out.push_back({cur, b[j].left});
            // Resume behind the hole. For s = [0,10) and b = [2,4), [6,12) the pieces are [0,2)
            // and [4,6); cur then becomes 12 and the span is finished.
            cur = b[j].right;
            if (cur >= s.right) break;
        }
    }
}

enum class Op { Or, And, Diff };

// The band sweep: walks both band lists top to bottom, cutting y at every band
// edge of either operand, and combines the spans of each piece. Each output
// band costs the spans of the two input bands it comes from.
std::vector<Band> combine(const std::vector<Band>& A, const std::vector<Band>& B, Op op) {
    static const Spans none;
    std::vector<Band> out;
    Spans tmp;
    std::size_t i = 0, j = 0;
    int y = INT_MIN;  // rows above y are done
    while (i < A.size() || j < B.size()) {
        if (i == A.size() && op != Op::Or) break;
        if (j == B.size() && op == Op::And) break;
        const Band* a = i < A.size() ? &A[i] : nullptr;
        const Band* b = j < B.size() ? &B[j] : nullptr;
        // Taking the maximum with y clips a partly handled band to its remaining rows; INT_MAX
        // keeps a used-up operand from setting y0.
        int at = a ? std::max(a->top, y) : INT_MAX;
        int bt = b ? std::max(b->top, y) : INT_MAX;
        int y0 = std::min(at, bt);
        bool inA = a && at == y0, inB = b && bt == y0;
        // The piece ends at the nearest band edge below y0. With A = [0,10) and B = [4,6) the
        // pieces are [0,4) from A alone, [4,6) from both and [6,10) from A alone.
        int y1 = inA ? a->bottom : b->bottom;
        if (inA && b) y1 = std::min(y1, inB ? b->bottom : bt);
        if (inB && a) y1 = std::min(y1, inA ? a->bottom : at);

        const Spans& sa = inA ? a->spans : none;
        const Spans& sb = inB ? b->spans : none;
        if (inA && inB) {
            if (op == Op::Or) unionSpans(sa, sb, tmp);
            else if (op == Op::And) intersectSpans(sa, sb, tmp);
            else subtractSpans(sa, sb, tmp);
            appendBand(out, y0, y1, tmp);
        } else if (inA) {
            if (op != Op::And) appendBand(out, y0, y1, sa);
        } else if (op == Op::Or) {
            appendBand(out, y0, y1, sb);
        }
        y = y1;
        if (a && a->bottom <= y) ++i;
        if (b && b->bottom <= y) ++j;
    }
    return out;
}

bool boundsOverlap(const Rect& a, const Rect& b) { return !intersect(a, b).empty(); }

}  // namespace

Region::Region(const Rect& r) {
    if (!r.empty()) bands_.push_back(Band{r.top, r.bottom, {Span{r.left, r.right}}});
}

Rect Region::bounds() const {
    if (bands_.empty()) return {};
    Rect r{INT_MAX, bands_.front().top, INT_MIN, bands_.back().bottom};
    // The outer bands give top and bottom, but the leftmost and rightmost pixels may lie in any
    // band.
    for (const Band& b : bands_) {
        r.left = std::min(r.left, b.spans.front().left);
        r.right = std::max(r.right, b.spans.back().right);
    }
    return r;
}

bool Region::contains(Point p) const {
    auto band = std::upper_bound(bands_.begin(), bands_.end(), p.y,
                                 [](int y, const Band& b) { return y < b.bottom; });
    // The search finds the first band ending below p.y, which may also start below it: with bands
    // [0,2) and [5,7), y = 2 finds the second and the answer is false.
    if (band == bands_.end() || band->top > p.y) return false;
    auto span = std::upper_bound(band->spans.begin(), band->spans.end(), p.x,
                                 [](int x, const Span& s) { return x < s.right; });
    return span != band->spans.end() && span->left <= p.x;
}

long long Region::area() const {
    long long n = 0;
    for (const Band& b : bands_) {
        long long w = 0;
        for (const Span& s : b.spans) w += static_cast<long long>(s.right) - s.left;
        n += w * (static_cast<long long>(b.bottom) - b.top);
    }
    return n;
}

Region Region::united(const Region& o) const {
    if (o.empty()) return *this;
    if (empty()) return o;
    Region r;
    r.bands_ = combine(bands_, o.bands_, Op::Or);
    return r;
}

Region Region::intersected(const Region& o) const {
    Region r;
    if (!empty() && !o.empty() && boundsOverlap(bounds(), o.bounds()))
        r.bands_ = combine(bands_, o.bands_, Op::And);
    return r;
}

Region Region::subtracted(const Region& o) const {
    if (empty() || o.empty() || !boundsOverlap(bounds(), o.bounds())) return *this;
    Region r;
    r.bands_ = combine(bands_, o.bands_, Op::Diff);
    return r;
}

// A uniform shift keeps the order and the gaps, so nothing has to be merged again; the shifted
// edges must fit in an int.
void Region::offset(int dx, int dy) {
    for (Band& b : bands_) {
        b.top += dy;
        b.bottom += dy;
        for (Span& s : b.spans) {
            s.left += dx;
            s.right += dx;
        }
    }
}

std::vector<Rect> Region::rects() const {
    std::size_t n = 0;
    for (const Band& b : bands_) n += b.spans.size();
    std::vector<Rect> out;
    out.reserve(n);
    for (const Band& b : bands_)
        for (const Span& s : b.spans) out.push_back({s.left, b.top, s.right, b.bottom});
    return out;
}

void Region::Builder::addRunSlow(int y, int x0, int x1) {
    // An empty run returns before the row changes, so it neither starts nor flushes a row.
    if (x0 >= x1) return;
    if (!haveRow_ || y != row_) {
        assert((!haveRow_ || y > row_) && "Region::Builder takes rows in increasing y");
        // Must run before row_ changes, since the collected spans are written out under the old
        // row number.
        flushRow();
        row_ = y;
        haveRow_ = true;
    }
    if (!cur_.empty() && x0 <= cur_.back().right) {  // touching or overlapping: one span
        assert(x0 >= cur_.back().left && "Region::Builder takes runs of a row in increasing x");
        cur_.back().right = std::max(cur_.back().right, x1);
    } else {
        assert((cur_.empty() || x0 > cur_.back().left) && "Region::Builder takes runs of a row in increasing x");
        cur_.push_back({x0, x1});
    }
}

void Region::Builder::flushRow() {
    if (cur_.empty()) return;
    appendBand(bands_, row_, row_ + 1, cur_);  // copies, so cur_ keeps its capacity
    cur_.clear();
}

Region Region::Builder::finish() {
    // The last row has no successor to flush it. Clearing haveRow_ afterwards lets the next region
    // start at any y.
    flushRow();
    haveRow_ = false;
    Region r;
    r.bands_ = std::move(bands_);
    bands_.clear();
    return r;
}

}  // namespace core
