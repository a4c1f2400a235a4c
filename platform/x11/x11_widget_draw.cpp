// Shared drawing of the menu and the message box; see x11_widget_draw.h.
#include "platform/x11/x11_widget_draw.h"

#include <cstdlib>
#include <vector>

namespace platform::x11::widget {

Canvas::Canvas(Context& cx, ::Window w, core::Size size) : cx_(cx), window_(w), size_(size) {
    pixmap_ = XCreatePixmap(cx.dpy, w, size.width, size.height, cx.depth);
    gc_ = XCreateGC(cx.dpy, pixmap_, 0, nullptr);
    xft_ = XftDrawCreate(cx.dpy, pixmap_, cx.visual, cx.colormap);
}

Canvas::~Canvas() {
    if (xft_) XftDrawDestroy(xft_);
    if (gc_) XFreeGC(cx_.dpy, gc_);
    if (pixmap_) XFreePixmap(cx_.dpy, pixmap_);
}

void Canvas::fill(const core::Rect& r, core::Color c) {
    if (r.empty()) return;
    XSetForeground(cx_.dpy, gc_, cx_.pixel(c));
    XFillRectangle(cx_.dpy, pixmap_, gc_, r.left, r.top, r.width(), r.height());
}

void Canvas::bevel(const core::Rect& r, core::Color tl, core::Color br) {
    fill({r.left, r.top, r.right - 1, r.top + 1}, tl);
    fill({r.left, r.top + 1, r.left + 1, r.bottom - 1}, tl);
    fill({r.left, r.bottom - 1, r.right, r.bottom}, br);
    fill({r.right - 1, r.top, r.right, r.bottom - 1}, br);
}

void Canvas::raisedEdge(const core::Rect& r, core::Color outerTl, core::Color innerTl) {
    bevel(r, outerTl, DarkShadow);
    bevel({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, innerTl, Shadow);
}

void Canvas::etchedLine(int left, int right, int y) {
    fill({left, y, right, y + 1}, Shadow);
    fill({left, y + 1, right, y + 2}, Light);
}

void Canvas::dottedFrame(const core::Rect& r, core::Color c) {
    // Every other pixel along the edges, starting at the corner, like a focus rectangle.
    std::vector<XPoint> pts;
    for (int x = r.left; x < r.right; x += 2) {
        pts.push_back({short(x), short(r.top)});
        pts.push_back({short(x), short(r.bottom - 1)});
    }
    for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
        pts.push_back({short(r.left), short(y)});
        pts.push_back({short(r.right - 1), short(y)});
    }
    points(pts.data(), int(pts.size()), c);
}

void Canvas::points(const XPoint* pts, int n, core::Color c) {
    XSetForeground(cx_.dpy, gc_, cx_.pixel(c));
    XDrawPoints(cx_.dpy, pixmap_, gc_, const_cast<XPoint*>(pts), n, CoordModeOrigin);
}

void Canvas::disc(const core::Rect& r, core::Color c) {
    XSetForeground(cx_.dpy, gc_, cx_.pixel(c));
    XFillArc(cx_.dpy, pixmap_, gc_, r.left, r.top, r.width(), r.height(), 0, 360 * 64);
}

void Canvas::ring(const core::Rect& r, core::Color c) {
    XSetForeground(cx_.dpy, gc_, cx_.pixel(c));
    XDrawArc(cx_.dpy, pixmap_, gc_, r.left, r.top, r.width() - 1, r.height() - 1, 0, 360 * 64);
}

void Canvas::line(int x0, int y0, int x1, int y1, int width, core::Color c) {
    XSetForeground(cx_.dpy, gc_, cx_.pixel(c));
    XSetLineAttributes(cx_.dpy, gc_, width, LineSolid, CapButt, JoinMiter);
    XDrawLine(cx_.dpy, pixmap_, gc_, x0, y0, x1, y1);
    XSetLineAttributes(cx_.dpy, gc_, 0, LineSolid, CapButt, JoinMiter);
}

void Canvas::text(XftFont* f, int x, int baseline, std::string_view utf8, core::Color c) {
    if (!f || utf8.empty()) return;
    XftDrawStringUtf8(xft_, &cx_.xftColor(c), f, x, baseline, reinterpret_cast<const FcChar8*>(utf8.data()),
                      int(utf8.size()));
}

void Canvas::embossedText(XftFont* f, int x, int baseline, std::string_view utf8) {
    text(f, x + 1, baseline + 1, utf8, Light);
    text(f, x, baseline, utf8, Shadow);
}

void Canvas::show() {
    XCopyArea(cx_.dpy, pixmap_, window_, gc_, 0, 0, size_.width, size_.height, 0, 0);
}

int textWidth(Context& cx, XftFont* f, std::string_view utf8) {
    if (!f || utf8.empty()) return 0;
    XGlyphInfo gi;
    XftTextExtentsUtf8(cx.dpy, f, reinterpret_cast<const FcChar8*>(utf8.data()), int(utf8.size()), &gi);
    return gi.xOff;
}

}  // namespace platform::x11::widget
