// The classic look's 3D edges, grooves and focus dots as filled rectangles at
// a unit (the density factor), so every backend that draws its own menus and
// boxes (X11, Wayland) has one shape of each and only fills rectangles.
#pragma once
#include <vector>

#include "core/color.h"
#include "core/geometry.h"

namespace core::classic::shapes {

struct Fill {
    Rect rect;
    Color color;
    bool operator==(const Fill&) const = default;
};
using Fills = std::vector<Fill>;

// A frame one unit thick: top and left edges in tl, bottom and right in br.
Fills bevel(const Rect& r, Color tl, Color br, int unit);
// Raised 3D edge two units deep, as window and menu borders have.
Fills raisedEdge(const Rect& r, Color outerTl, Color innerTl, int unit);
// A grey line over a white one, each a unit high: the etched groove of a separator.
Fills etchedLine(int left, int right, int y, int unit);
// Dots of a unit square, a unit apart, along the edges; all in c, none empty.
Fills dottedFrame(const Rect& r, Color c, int unit);

}  // namespace core::classic::shapes
