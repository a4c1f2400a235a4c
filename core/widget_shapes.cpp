// The classic look's edges as rectangles; see widget_shapes.h.
#include "core/widget_shapes.h"

#include <algorithm>

#include "core/classic_look.h"

namespace core::classic::shapes {

namespace {

void addBevel(Fills& out, const Rect& r, Color tl, Color br, int unit) {
    // A thicker frame is one-pixel frames nested, so its corners meet on the diagonal.
    for (int i = 0; i < std::max(1, unit); ++i) {
        Rect f{r.left + i, r.top + i, r.right - i, r.bottom - i};
        out.push_back({{f.left, f.top, f.right - 1, f.top + 1}, tl});
        out.push_back({{f.left, f.top + 1, f.left + 1, f.bottom - 1}, tl});
        out.push_back({{f.left, f.bottom - 1, f.right, f.bottom}, br});
        out.push_back({{f.right - 1, f.top, f.right, f.bottom - 1}, br});
    }
}

}  // namespace

Fills bevel(const Rect& r, Color tl, Color br, int unit) {
    Fills out;
    addBevel(out, r, tl, br, unit);
    return out;
}

Fills raisedEdge(const Rect& r, Color outerTl, Color innerTl, int unit) {
    const int u = std::max(1, unit);
    Fills out;
    addBevel(out, r, outerTl, DarkShadow, u);
    addBevel(out, {r.left + u, r.top + u, r.right - u, r.bottom - u}, innerTl, Shadow, u);
    return out;
}

Fills etchedLine(int left, int right, int y, int unit) {
    const int u = std::max(1, unit);
    return {{{left, y, right, y + u}, Shadow}, {{left, y + u, right, y + 2 * u}, Light}};
}

Fills dottedFrame(const Rect& r, Color c, int unit) {
    Fills out;
    // Every other dot along the edges, starting at the corner, like a focus rectangle.
    const int u = std::max(1, unit);
    auto dot = [&](int x, int y) {
        Rect d{x, y, std::min(x + u, r.right), std::min(y + u, r.bottom)};
        if (!d.empty()) out.push_back({d, c});
    };
    for (int x = r.left; x < r.right; x += 2 * u) {
        dot(x, r.top);
        dot(x, r.bottom - u);
    }
    for (int y = r.top + 2 * u; y < r.bottom - u; y += 2 * u) {
        dot(r.left, y);
        dot(r.right - u, y);
    }
    return out;
}

}  // namespace core::classic::shapes
