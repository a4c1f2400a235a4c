// What the popup menu and the message box share: the classic desktop palette
// and an off-screen canvas with 3D edges and text.
// Implements: solid fills, bevels, etched lines, dotted focus frames,
// text with the disabled emboss; on a screen of s times the density edges,
// lines and dots are s pixels thick.
// Lacks: themes.
#pragma once
#include <X11/Xlib.h>

#include <string_view>

#include "core/classic_look.h"
#include "core/color.h"
#include "core/geometry.h"
#include "core/widget_shapes.h"
#include "platform/x11/x11_context.h"
#include "platform/x11/x11_draw.h"

namespace platform::x11::widget {

// The classic grey desktop (core/classic_look).
using core::classic::Face, core::classic::Light, core::classic::Shadow, core::classic::DarkShadow,
    core::classic::Text, core::classic::Highlight, core::classic::HighlightText;
// All of them: on a colour-mapped screen they are allocated before any picture
// can fill the map, so menus and boxes keep their exact colours.
constexpr core::Color Palette[] = {Face, Light, Shadow, DarkShadow, Text, Highlight, HighlightText};

// A back buffer the size of one window: everything is drawn here, then copied
// in one request so the window never shows a half-painted state. Coordinates
// are screen pixels; the thickness of edges, lines and dots is the display's
// density factor (Context::scale), so a layout scaled by its caller keeps its look.
class Canvas {
public:
    Canvas(Context& cx, ::Window w, core::Size size);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void fill(const core::Rect& r, core::Color c);
    void fillAll(const core::classic::shapes::Fills& fills);
    // The shapes of core/widget_shapes at this canvas's unit.
    void bevel(const core::Rect& r, core::Color tl, core::Color br);
    // Raised 3D edge two units deep, as window and menu borders have.
    void raisedEdge(const core::Rect& r, core::Color outerTl, core::Color innerTl);
    // A grey line over a white one, each a unit high: the etched groove of a separator.
    void etchedLine(int left, int right, int y);
    // Dots of a unit square, a unit apart, along the edges.
    void dottedFrame(const core::Rect& r, core::Color c);
    void points(const XPoint* pts, int n, core::Color c);
    void disc(const core::Rect& r, core::Color c);  // filled ellipse in r
    void ring(const core::Rect& r, core::Color c);  // its outline, a unit thick
    void line(int x0, int y0, int x1, int y1, int width, core::Color c);
    // Text with its cell's top-left at (x, y), as paints place it.
    void text(const Font& f, int x, int y, std::string_view utf8, core::Color c);
    // Grey text with a white copy a unit down-right, the look of a disabled item.
    void embossedText(const Font& f, int x, int y, std::string_view utf8);
    void show();  // copies the buffer to the window

private:
    Context& cx_;
    ::Window window_;
    core::Size size_;
    int unit_;
    Pixmap pixmap_ = 0;
    GC gc_ = nullptr;
    Drawing draw_;  // the primitives paints draw with
};

}  // namespace platform::x11::widget
