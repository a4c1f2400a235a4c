// Drawing into a window's back buffer, and the server copies of surfaces.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xft/Xft.h>


#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::x11 {

class PainterX11 final : public Painter {
public:
    // Draws on `target` through gc and xft, both already clipped to the damage.
    PainterX11(Drawable target, GC gc, XftDraw* xft) : target_(target), gc_(gc), xft_(xft) {}

    void fillRect(const core::Rect& r, core::Color c) override;
    void drawImage(const core::Surface& src, const core::Rect& dst) override;
    void drawText(const Font& f, int x, int y, std::string_view utf8, core::Color c) override;
    void dashedFrame(const core::Rect& r, core::Color c) override;

    const std::vector<std::string>& texts() const { return texts_; }  // drawn in this paint, in order

private:
    Drawable target_;
    GC gc_;
    XftDraw* xft_;
    std::vector<std::string> texts_;
};

// A server pixmap holding src scaled (nearest pixel) to `size`, made once
// per surface identity, generation and size.
Pixmap surfacePixmap(const core::Surface& src, core::Size size);

}  // namespace platform::x11
