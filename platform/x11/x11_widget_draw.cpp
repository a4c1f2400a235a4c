// Shared drawing of the menu and the message box; see x11_widget_draw.h.
#include "platform/x11/x11_widget_draw.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform::x11::widget {

Canvas::Canvas(Context& cx, ::Window w, core::Size size)
    : cx_(cx), window_(w), size_(size), unit_(std::max(1, cx.scale)),
      pixmap_(XCreatePixmap(cx.dpy, w, size.width, size.height, cx.depth)), gc_(XCreateGC(cx.dpy, pixmap_, 0, nullptr)),
      draw_(pixmap_, gc_) {}

Canvas::~Canvas() {
    draw_.release();
    if (gc_) XFreeGC(cx_.dpy, gc_);
    if (pixmap_) XFreePixmap(cx_.dpy, pixmap_);
}

void Canvas::fill(const core::Rect& r, core::Color c) { draw_.fill(r, c); }

void Canvas::bevel(const core::Rect& r, core::Color tl, core::Color br) {
    // A thicker frame is one-pixel frames nested, so its corners meet on the diagonal.
    for (int i = 0; i < unit_; ++i) {
        core::Rect f{r.left + i, r.top + i, r.right - i, r.bottom - i};
        fill({f.left, f.top, f.right - 1, f.top + 1}, tl);
        fill({f.left, f.top + 1, f.left + 1, f.bottom - 1}, tl);
        fill({f.left, f.bottom - 1, f.right, f.bottom}, br);
        fill({f.right - 1, f.top, f.right, f.bottom - 1}, br);
    }
}

void Canvas::raisedEdge(const core::Rect& r, core::Color outerTl, core::Color innerTl) {
    bevel(r, outerTl, DarkShadow);
    bevel({r.left + unit_, r.top + unit_, r.right - unit_, r.bottom - unit_}, innerTl, Shadow);
}

void Canvas::etchedLine(int left, int right, int y) {
    fill({left, y, right, y + unit_}, Shadow);
    fill({left, y + unit_, right, y + 2 * unit_}, Light);
}

void Canvas::dottedFrame(const core::Rect& r, core::Color c) {
    // Every other dot along the edges, starting at the corner, like a focus rectangle.
    const int u = unit_;
    std::vector<XRectangle> dots;
    auto dot = [&](int x, int y) {
        int w = std::min(u, r.right - x), h = std::min(u, r.bottom - y);
        if (w > 0 && h > 0) dots.push_back({short(x), short(y), static_cast<unsigned short>(w), static_cast<unsigned short>(h)});
    };
    for (int x = r.left; x < r.right; x += 2 * u) {
        dot(x, r.top);
        dot(x, r.bottom - u);
    }
    for (int y = r.top + 2 * u; y < r.bottom - u; y += 2 * u) {
        dot(r.left, y);
        dot(r.right - u, y);
    }
    XFillRectangles(cx_.dpy, pixmap_, draw_.ink(c), dots.data(), int(dots.size()));
}

void Canvas::points(const XPoint* pts, int n, core::Color c) {
    XDrawPoints(cx_.dpy, pixmap_, draw_.ink(c), const_cast<XPoint*>(pts), n, CoordModeOrigin);
}

void Canvas::disc(const core::Rect& r, core::Color c) {
    XFillArc(cx_.dpy, pixmap_, draw_.ink(c), r.left, r.top, r.width(), r.height(), 0, 360 * 64);
}

void Canvas::ring(const core::Rect& r, core::Color c) {
    if (unit_ == 1) {
        XDrawArc(cx_.dpy, pixmap_, draw_.ink(c), r.left, r.top, r.width() - 1, r.height() - 1, 0, 360 * 64);
        return;
    }
    // A wide line lies half on each side of its path: the path half a unit inside r.
    const int u = unit_;
    XSetLineAttributes(cx_.dpy, gc_, u, LineSolid, CapButt, JoinMiter);
    XDrawArc(cx_.dpy, pixmap_, draw_.ink(c), r.left + u / 2, r.top + u / 2, r.width() - u, r.height() - u, 0, 360 * 64);
    XSetLineAttributes(cx_.dpy, gc_, 0, LineSolid, CapButt, JoinMiter);
}

void Canvas::line(int x0, int y0, int x1, int y1, int width, core::Color c) {
    XSetLineAttributes(cx_.dpy, gc_, width, LineSolid, CapButt, JoinMiter);
    XDrawLine(cx_.dpy, pixmap_, draw_.ink(c), x0, y0, x1, y1);
    XSetLineAttributes(cx_.dpy, gc_, 0, LineSolid, CapButt, JoinMiter);
}

void Canvas::text(const Font& f, int x, int y, std::string_view utf8, core::Color c) { draw_.text(f, x, y, utf8, c); }

void Canvas::embossedText(const Font& f, int x, int y, std::string_view utf8) {
    text(f, x + unit_, y + unit_, utf8, Light);
    text(f, x, y, utf8, Shadow);
}

void Canvas::show() {
    XCopyArea(cx_.dpy, pixmap_, window_, gc_, 0, 0, size_.width, size_.height, 0, 0);
}

}  // namespace platform::x11::widget
