// The drawing primitives of the backend, one set for the program's paints
// (X11Painter) and for the backend's own menu and message box
// (widget::Canvas): fills in allocated pixels and text placed by the
// top-left of its cell, on one drawable through one GC and its clip, in the
// drawable's pixel format (the screen's, or a blended window's ARGB).
#pragma once
#include <X11/Xlib.h>

#include <string_view>

#include "core/color.h"
#include "core/geometry.h"
#include "platform/x11/x11_context.h"
#include "platform/x11/x11_text.h"

namespace platform::x11 {

class Drawing {
public:
    Drawing(Drawable d, GC gc, const PixelFormat& format = context().format())
        : drawable_(d), gc_(gc), format_(format), text_(d, gc, format_) {}
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    // Everything drawn from now on stays inside r; nullptr lifts the clip.
    void clip(const core::Rect* r);
    void fill(const core::Rect& r, core::Color c);
    void text(const Font& f, int x, int y, std::string_view utf8, core::Color c);
    // The GC with c as its foreground, for the X primitives drawn beside these.
    GC ink(core::Color c);
    GC gc() const { return gc_; }
    Drawable drawable() const { return drawable_; }
    const PixelFormat& format() const { return format_; }
    // Frees what text drawing made, before the drawable goes.
    void release() { text_.release(); }

private:
    Drawable drawable_;
    GC gc_;
    PixelFormat format_;
    TextTarget text_;
};

}  // namespace platform::x11
