// A set of pixels held as y-bands of sorted, disjoint x-spans; adjacent bands
// with equal spans are merged, so two equal sets have one representation.
#pragma once
#include <vector>

#include "core/geometry.h"

namespace core {

class Region {
public:
    struct Span { int left, right; friend bool operator==(const Span&, const Span&) = default; };
    struct Band {
        int top, bottom;            // rows [top, bottom)
        std::vector<Span> spans;    // sorted, disjoint, not touching
        friend bool operator==(const Band&, const Band&) = default;
    };

    Region() = default;                       // empty
    explicit Region(const Rect& r);           // an empty rectangle gives the empty region

    bool empty() const { return bands_.empty(); }
    Rect bounds() const;                      // {} when empty
    bool contains(Point p) const;
    long long area() const;                   // number of pixels

    Region united(const Region& o) const;     // RGN_OR
    Region intersected(const Region& o) const;  // RGN_AND
    Region subtracted(const Region& o) const;   // RGN_DIFF
    void offset(int dx, int dy);

    const std::vector<Band>& bands() const { return bands_; }
    // One rectangle per span of each band, top to bottom, left to right
    // (the YX-banded list the X SHAPE extension and HRGNs take).
    std::vector<Rect> rects() const;

    friend bool operator==(const Region&, const Region&) = default;  // as pixel sets

    // Builds a region row by row from horizontal runs in O(pixels + runs).
    // Rows must come in increasing y; runs within a row in increasing x.
    // Touching runs become one span; a row whose spans equal those of the row
    // just above joins its band. finish() gives the region and starts over.
    class Builder {
    public:
        void addRun(int y, int x0, int x1) {  // pixels [x0, x1) of row y; empty runs ignored
            // Inline for the common case: a later, separate run of the same row.
            if (x0 < x1 && y == row_ && !cur_.empty() && x0 > cur_.back().right)
                cur_.push_back({x0, x1});
            else
                addRunSlow(y, x0, x1);
        }
        Region finish();
    private:
        std::vector<Band> bands_;
        int row_ = 0;
        bool haveRow_ = false;
        std::vector<Span> cur_;             // spans of row_ so far
        void addRunSlow(int y, int x0, int x1);
        void flushRow();
    };

private:
    std::vector<Band> bands_;
    friend class Builder;
};

}  // namespace core
