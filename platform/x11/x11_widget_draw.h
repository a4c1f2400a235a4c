// What the popup menu and the message box share: the classic desktop palette
// and an off-screen canvas with 3D edges and text.
// Implements: solid fills, 1-pixel bevels, etched lines, dotted focus frames,
// Xft text with the disabled emboss.
// Lacks: themes, scaling for high-density screens.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xft/Xft.h>

#include <string_view>

#include "core/color.h"
#include "core/geometry.h"
#include "platform/x11/x11_context.h"

namespace platform::x11::widget {

// The classic grey desktop.
constexpr core::Color Face = core::rgb(0xD4, 0xD0, 0xC8);       // button face, menu background
constexpr core::Color Light = core::rgb(0xFF, 0xFF, 0xFF);      // lit edge
constexpr core::Color Shadow = core::rgb(0x80, 0x80, 0x80);     // inner shaded edge, grey text
constexpr core::Color DarkShadow = core::rgb(0x40, 0x40, 0x40); // outer shaded edge
constexpr core::Color Text = core::rgb(0, 0, 0);
constexpr core::Color Highlight = core::rgb(0x0A, 0x24, 0x6A);  // selected menu item
constexpr core::Color HighlightText = core::rgb(0xFF, 0xFF, 0xFF);
// All of them: on a colour-mapped screen they are allocated before any picture
// can fill the map, so menus and boxes keep their exact colours.
constexpr core::Color Palette[] = {Face, Light, Shadow, DarkShadow, Text, Highlight, HighlightText};

// A back buffer the size of one window: everything is drawn here, then copied
// in one request so the window never shows a half-painted state.
class Canvas {
public:
    Canvas(Context& cx, ::Window w, core::Size size);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void fill(const core::Rect& r, core::Color c);
    // A 1-pixel frame: top and left edges in tl, bottom and right in br.
    void bevel(const core::Rect& r, core::Color tl, core::Color br);
    // Raised 3D edge two pixels deep, as window and menu borders have.
    void raisedEdge(const core::Rect& r, core::Color outerTl, core::Color innerTl);
    // A grey line over a white one, the etched groove of a separator.
    void etchedLine(int left, int right, int y);
    void dottedFrame(const core::Rect& r, core::Color c);
    void points(const XPoint* pts, int n, core::Color c);
    void disc(const core::Rect& r, core::Color c);  // filled ellipse in r
    void ring(const core::Rect& r, core::Color c);  // its 1-pixel outline
    void line(int x0, int y0, int x1, int y1, int width, core::Color c);
    void text(XftFont* f, int x, int baseline, std::string_view utf8, core::Color c);
    // Grey text with a white copy one pixel down-right, the look of a disabled item.
    void embossedText(XftFont* f, int x, int baseline, std::string_view utf8);
    GC gc() const { return gc_; }
    Drawable drawable() const { return pixmap_; }
    void show();  // copies the buffer to the window

private:
    Context& cx_;
    ::Window window_;
    core::Size size_;
    Pixmap pixmap_ = 0;
    GC gc_ = nullptr;
    XftDraw* xft_ = nullptr;
};

int textWidth(Context& cx, XftFont* f, std::string_view utf8);

}  // namespace platform::x11::widget
