// Shared drawing of the Wayland menu and message box; see wayland_widget_draw.h.
#include "platform/wayland/wayland_widget_draw.h"

#include <algorithm>

#include "platform/wayland/wayland_font_stack.h"

namespace platform::wayland::widget {

namespace shapes = core::classic::shapes;
namespace {

// Whether the centre of pixel (x, y) lies inside the ellipse inscribed in r.
bool insideEllipse(const core::Rect& r, int x, int y) {
    // Offsets are divided by the radii, so the test is against a unit circle. In a 4 by 4
    // rectangle at the origin, pixel (0, 0) gives 0.5625 + 0.5625 = 1.125, outside; pixel (1, 0)
    // gives 0.0625 + 0.5625 = 0.625, inside.
    double rx = r.width() / 2.0, ry = r.height() / 2.0;
    // Keeps the divisions below from a zero radius. ring() also meets this when its inner
    // rectangle shrinks to nothing, and then fills the whole ellipse.
    if (rx <= 0 || ry <= 0) return false;
    double dx = (x + 0.5 - r.left - rx) / rx, dy = (y + 0.5 - r.top - ry) / ry;
    return dx * dx + dy * dy <= 1.0;
}

}  // namespace

void Canvas::fillAll(const shapes::Fills& fills) {
    for (const auto& f : fills) fill(f.rect, f.color);
}

void Canvas::bevel(const core::Rect& r, core::Color tl, core::Color br) { fillAll(shapes::bevel(r, tl, br, unit_)); }
void Canvas::raisedEdge(const core::Rect& r, core::Color outerTl, core::Color innerTl) {
    fillAll(shapes::raisedEdge(r, outerTl, innerTl, unit_));
}
void Canvas::etchedLine(int left, int right, int y) { fillAll(shapes::etchedLine(left, right, y, unit_)); }
void Canvas::dottedFrame(const core::Rect& r, core::Color c) { fillAll(shapes::dottedFrame(r, c, unit_)); }

void Canvas::disc(const core::Rect& r, core::Color c) {
    // Only the loop is clipped, which keeps the row writes inside the buffer; the test still takes
    // the full r, so a disc cut by the edge keeps its shape.
    core::Rect in = core::intersect(r, b_.bounds());
    const std::uint32_t p = opaque(c);
    for (int y = in.top; y < in.bottom; ++y)
        for (int x = in.left; x < in.right; ++x)
            if (insideEllipse(r, x, y)) b_.row(y)[x] = p;
}

void Canvas::ring(const core::Rect& r, core::Color c) {
    const core::Rect inner{r.left + unit_, r.top + unit_, r.right - unit_, r.bottom - unit_};
    core::Rect in = core::intersect(r, b_.bounds());
    const std::uint32_t p = opaque(c);
    for (int y = in.top; y < in.bottom; ++y)
        for (int x = in.left; x < in.right; ++x)
            if (insideEllipse(r, x, y) && !insideEllipse(inner, x, y)) b_.row(y)[x] = p;
}

void Canvas::line(int x0, int y0, int x1, int y1, int width, core::Color c) {
    // The pixels whose centres lie within half the width of the segment, ends
    // cut square: compared squared, so the program needs no maths library.
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    // With no length, along and across are 0 for every pixel, and the test below would paint the
    // whole padded box.
    if (len2 == 0) return;
    const double half2 = width * width / 4.0;
    const int pad = width;
    core::Rect box{std::min(x0, x1) - pad, std::min(y0, y1) - pad, std::max(x0, x1) + pad, std::max(y0, y1) + pad};
    core::Rect in = core::intersect(box, b_.bounds());
    const std::uint32_t p = opaque(c);
    for (int y = in.top; y < in.bottom; ++y)
        for (int x = in.left; x < in.right; ++x) {
            double px = x + 0.5 - x0, py = y + 0.5 - y0;
            double along = px * dx + py * dy, across = px * dy - py * dx;  // both times the length
            // From (0, 0) to (4, 0) at width 2, pixel (1, 0) has across -2, and 4 <= 16 paints it;
            // pixel (1, 1) has -6, and 36 is too far.
            if (along >= 0 && along <= len2 && across * across <= half2 * len2) b_.row(y)[x] = p;
        }
}

void Canvas::text(const Font& f, int x, int y, std::string_view utf8, core::Color c) {
    // unit_ does not enlarge the font: f.pixelHeight must already be at the output's density.
    stackDraw(b_, x, y, f, utf8, c, b_.bounds());
}

void Canvas::embossedText(const Font& f, int x, int y, std::string_view utf8) {
    // The light copy goes first, so that the grey text lies over it where they overlap.
    text(f, x + unit_, y + unit_, utf8, Light);
    text(f, x, y, utf8, Shadow);
}

}  // namespace platform::wayland::widget
