// Text for every drawing of the backend, the program's paints and its own
// menu and message box alike: placed by the top-left of its cell, measured
// by what draws it. The readout's glyph strip serves the text it covers; the
// font stack, loaded at the first text that needs it, serves the rest; when
// the stack cannot be loaded, the X server's core fonts do.
#pragma once
#include <X11/Xlib.h>

#include <optional>
#include <string_view>

#include "platform/platform.h"
#include "platform/x11/x11_context.h"

struct _XftDraw;  // Xft's; made only for text the strip does not cover

namespace platform::x11 {

struct FontMetrics {
    int ascent = 0, descent = 0;
    int height() const { return ascent + descent; }
};

FontMetrics fontMetrics(const Font& f);
// The advances of utf8 and the font's height; zero width when nothing can draw it.
core::Size textExtent(const Font& f, std::string_view utf8);

// Text on one drawable through one GC, clipped as the GC is, in the
// drawable's pixel format.
class TextTarget {
public:
    TextTarget(Drawable d, GC gc, const PixelFormat& format = context().format())
        : drawable_(d), gc_(gc), format_(format) {}
    ~TextTarget();
    TextTarget(const TextTarget&) = delete;
    TextTarget& operator=(const TextTarget&) = delete;

    // The clip just given to the GC (nullptr: none), for text drawn by Xft
    // (the strip and the core fonts draw through the GC itself).
    void setClip(const XRectangle* r);
    void draw(const Font& f, int x, int y, std::string_view utf8, core::Color c);
    // Frees what drawing made, before the drawable goes.
    void release();

private:
    Drawable drawable_;
    GC gc_;
    PixelFormat format_;
    _XftDraw* xft_ = nullptr;
    std::optional<XRectangle> clip_;
};

}  // namespace platform::x11
