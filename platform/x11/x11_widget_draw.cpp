// Shared drawing of the menu and the message box; see x11_widget_draw.h.
#include "platform/x11/x11_widget_draw.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace platform::x11::widget {

Canvas::Canvas(Context& cx, ::Window w, core::Size size) : cx_(cx), window_(w), size_(size), unit_(std::max(1, cx.scale)) {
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
    XSetForeground(cx_.dpy, gc_, cx_.pixel(c));
    XFillRectangles(cx_.dpy, pixmap_, gc_, dots.data(), int(dots.size()));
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
    if (unit_ == 1) {
        XDrawArc(cx_.dpy, pixmap_, gc_, r.left, r.top, r.width() - 1, r.height() - 1, 0, 360 * 64);
        return;
    }
    // A wide line lies half on each side of its path: the path half a unit inside r.
    const int u = unit_;
    XSetLineAttributes(cx_.dpy, gc_, u, LineSolid, CapButt, JoinMiter);
    XDrawArc(cx_.dpy, pixmap_, gc_, r.left + u / 2, r.top + u / 2, r.width() - u, r.height() - u, 0, 360 * 64);
    XSetLineAttributes(cx_.dpy, gc_, 0, LineSolid, CapButt, JoinMiter);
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
    text(f, x + unit_, baseline + unit_, utf8, Light);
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

namespace {

long distanceTo(const core::Rect& r, core::Point p) {
    long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

}  // namespace

core::Rect monitorAt(Context& cx, core::Point p) {
    core::Rect screen{0, 0, DisplayWidth(cx.dpy, cx.screen), DisplayHeight(cx.dpy, cx.screen)};
    int evBase, errBase, n = 0;
    if (!XRRQueryExtension(cx.dpy, &evBase, &errBase)) return screen;
    XRRMonitorInfo* mons = XRRGetMonitors(cx.dpy, cx.root, True, &n);
    core::Rect best = screen;
    long bestDist = LONG_MAX;
    for (int i = 0; i < n; ++i) {
        core::Rect r{mons[i].x, mons[i].y, mons[i].x + mons[i].width, mons[i].y + mons[i].height};
        long d = distanceTo(r, p);
        if (!r.empty() && d < bestDist) { best = r; bestDist = d; }
    }
    if (mons) XRRFreeMonitors(mons);
    return best;
}

core::Point pointerPos(Context& cx) {
    ::Window rootRet, child;
    int rx = 0, ry = 0, wx, wy;
    unsigned mask;
    XQueryPointer(cx.dpy, cx.root, &rootRet, &child, &rx, &ry, &wx, &wy, &mask);
    return {rx, ry};
}

}  // namespace platform::x11::widget
