// What the Wayland menu and message box share: the classic desktop palette
// (core/classic_look, as the X11 backend's) and a canvas over an ARGB
// buffer with 3D edges and text.
// Implements: solid fills, bevels, etched lines, dotted focus frames, discs,
// rings and wide lines by pixel centres, text with the disabled emboss; on an
// output of s times the density edges, lines and dots are s pixels thick.
// Lacks: themes, antialiased shapes (text alone is antialiased).
#pragma once
#include <string_view>

#include "core/classic_look.h"
#include "core/color.h"
#include "core/geometry.h"
#include "core/widget_shapes.h"
#include "platform/platform.h"
#include "platform/wayland/wayland_pixels.h"

namespace platform::wayland::widget {

using core::classic::Face, core::classic::Light, core::classic::Shadow, core::classic::DarkShadow,
    core::classic::Text, core::classic::Highlight, core::classic::HighlightText;

class Canvas {
public:
    Canvas(const PixelBuffer& b, int unit) : b_(b), unit_(unit < 1 ? 1 : unit) {}

    void fill(const core::Rect& r, core::Color c) { fillRect(b_, r, c); }
    void fillAll(const core::classic::shapes::Fills& fills);
    // The shapes of core/widget_shapes at this canvas's unit.
    void bevel(const core::Rect& r, core::Color tl, core::Color br);
    // Raised 3D edge two units deep, as window and menu borders have.
    void raisedEdge(const core::Rect& r, core::Color outerTl, core::Color innerTl);
    // A grey line over a white one, each a unit high: the etched groove of a separator.
    void etchedLine(int left, int right, int y);
    // Dots of a unit square, a unit apart, along the edges.
    void dottedFrame(const core::Rect& r, core::Color c);
    void disc(const core::Rect& r, core::Color c);  // filled ellipse in r
    void ring(const core::Rect& r, core::Color c);  // its outline, a unit thick
    void line(int x0, int y0, int x1, int y1, int width, core::Color c);
    // Text with its cell's top-left at (x, y).
    void text(const Font& f, int x, int y, std::string_view utf8, core::Color c);
    // Grey text with a white copy a unit down-right, the look of a disabled item.
    void embossedText(const Font& f, int x, int y, std::string_view utf8);

private:
    PixelBuffer b_;
    int unit_;
};

}  // namespace platform::wayland::widget
