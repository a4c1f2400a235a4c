// Fills and text on one drawable; see x11_draw.h.
#include "platform/x11/x11_draw.h"

#include "platform/x11/x11_context.h"

namespace platform::x11 {

void Drawing::clip(const core::Rect* r) {
    Display* d = context().dpy;
    if (!r) {
        XSetClipMask(d, gc_, None);
        text_.setClip(nullptr);
        return;
    }
    // The GC and text_ each keep a clip, so both change together. A zero-sized r shuts out the
    // GC's drawing, whereas nullptr lifts the limit.
    XRectangle x{static_cast<short>(r->left), static_cast<short>(r->top), static_cast<unsigned short>(r->width()),
                 static_cast<unsigned short>(r->height())};
    XSetClipRectangles(d, gc_, 0, 0, &x, 1, YXBanded);
    text_.setClip(&x);
}

// The colour stays in the shared GC only until the next ink() or fill().
GC Drawing::ink(core::Color c) {
    Context& cx = context();
    XSetForeground(cx.dpy, gc_, cx.pixel(c, format_));
    return gc_;
}

void Drawing::fill(const core::Rect& r, core::Color c) {
    // XFillRectangle takes unsigned sizes: a width of -1 would become a huge one.
    if (r.empty()) return;
    XFillRectangle(context().dpy, drawable_, ink(c), r.left, r.top, r.width(), r.height());
}

void Drawing::text(const Font& f, int x, int y, std::string_view utf8, core::Color c) { text_.draw(f, x, y, utf8, c); }

}  // namespace platform::x11
