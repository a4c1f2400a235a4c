// Shared drawing of the menu and the message box; see x11_widget_draw.h.
#include "platform/x11/x11_widget_draw.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform::x11::widget {

namespace shapes = core::classic::shapes;

// The unit is at least 1, so edges never vanish. The pixmap has to exist before the GC, and both
// before draw_, which is declared last. Width and height must be above zero, as X refuses an empty
// pixmap.
Canvas::Canvas(Context& cx, ::Window w, core::Size size)
    : cx_(cx), window_(w), size_(size), unit_(std::max(1, cx.scale)),
      pixmap_(XCreatePixmap(cx.dpy, w, size.width, size.height, cx.depth)), gc_(XCreateGC(cx.dpy, pixmap_, 0, nullptr)),
      draw_(pixmap_, gc_) {}

Canvas::~Canvas() {
    // Must come before the frees: draw_ itself is destroyed only after this body, when the pixmap
    // and GC are already gone.
    draw_.release();
    if (gc_) XFreeGC(cx_.dpy, gc_);
    if (pixmap_) XFreePixmap(cx_.dpy, pixmap_);
}

void Canvas::fill(const core::Rect& r, core::Color c) { draw_.fill(r, c); }

void Canvas::fillAll(const shapes::Fills& fills) {
    // Runs of one colour go in one request (a dotted frame is all one colour).
    std::vector<XRectangle> run;
    for (std::size_t i = 0; i < fills.size(); ++i) {
        const core::Rect& r = fills[i].rect;
        if (!r.empty())
            run.push_back({short(r.left), short(r.top), static_cast<unsigned short>(r.width()),
                           static_cast<unsigned short>(r.height())});
        // Tested even after an empty rectangle was skipped, so a run is sent when its colour ends
        // or the list does. Colours A, A, B give one request with two rectangles at i = 1 and
        // another with one at i = 2.
        if (!run.empty() && (i + 1 == fills.size() || fills[i + 1].color != fills[i].color)) {
            XFillRectangles(cx_.dpy, pixmap_, draw_.ink(fills[i].color), run.data(), int(run.size()));
            run.clear();
        }
    }
}

void Canvas::bevel(const core::Rect& r, core::Color tl, core::Color br) { fillAll(shapes::bevel(r, tl, br, unit_)); }
void Canvas::raisedEdge(const core::Rect& r, core::Color outerTl, core::Color innerTl) {
    fillAll(shapes::raisedEdge(r, outerTl, innerTl, unit_));
}
void Canvas::etchedLine(int left, int right, int y) { fillAll(shapes::etchedLine(left, right, y, unit_)); }
void Canvas::dottedFrame(const core::Rect& r, core::Color c) { fillAll(shapes::dottedFrame(r, c, unit_)); }

void Canvas::points(const XPoint* pts, int n, core::Color c) {
    // CoordModeOrigin takes each point from the pixmap's corner, not from the point before it.
    XDrawPoints(cx_.dpy, pixmap_, draw_.ink(c), const_cast<XPoint*>(pts), n, CoordModeOrigin);
}

void Canvas::disc(const core::Rect& r, core::Color c) {
    // X counts angles in 64ths of a degree, so 360 * 64 is the full ellipse.
    XFillArc(cx_.dpy, pixmap_, draw_.ink(c), r.left, r.top, r.width(), r.height(), 0, 360 * 64);
}

void Canvas::ring(const core::Rect& r, core::Color c) {
    if (unit_ == 1) {
        // An arc's outline reaches one pixel past its given width and height, hence the - 1 to
        // stay inside r.
        XDrawArc(cx_.dpy, pixmap_, draw_.ink(c), r.left, r.top, r.width() - 1, r.height() - 1, 0, 360 * 64);
        return;
    }
    // A wide line lies half on each side of its path: the path half a unit inside r.
    const int u = unit_;
    XSetLineAttributes(cx_.dpy, gc_, u, LineSolid, CapButt, JoinMiter);
    // With u = 2, left 10 and width 20, the path runs from 11 to 29 and the stroke covers 10 to
    // 30, just r.
    XDrawArc(cx_.dpy, pixmap_, draw_.ink(c), r.left + u / 2, r.top + u / 2, r.width() - u, r.height() - u, 0, 360 * 64);
    // Back to width 0, a new GC's default, which the one-unit ring relies on.
    XSetLineAttributes(cx_.dpy, gc_, 0, LineSolid, CapButt, JoinMiter);
}

void Canvas::line(int x0, int y0, int x1, int y1, int width, core::Color c) {
    XSetLineAttributes(cx_.dpy, gc_, width, LineSolid, CapButt, JoinMiter);
    XDrawLine(cx_.dpy, pixmap_, draw_.ink(c), x0, y0, x1, y1);
    XSetLineAttributes(cx_.dpy, gc_, 0, LineSolid, CapButt, JoinMiter);
}

void Canvas::text(const Font& f, int x, int y, std::string_view utf8, core::Color c) { draw_.text(f, x, y, utf8, c); }

void Canvas::embossedText(const Font& f, int x, int y, std::string_view utf8) {
    // The light copy goes first so that the grey text lies over it where they overlap.
    text(f, x + unit_, y + unit_, utf8, Light);
    text(f, x, y, utf8, Shadow);
}

void Canvas::show() {
    XCopyArea(cx_.dpy, pixmap_, window_, gc_, 0, 0, size_.width, size_.height, 0, 0);
}

}  // namespace platform::x11::widget
