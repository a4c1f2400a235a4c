// Drawing into a window's back buffer, and the server copies of surfaces.
#pragma once
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/x11/x11_draw.h"

namespace platform::x11 {

class X11Painter final : public Painter {
public:
    // Draws with `draw`, already clipped to the damage.
    explicit X11Painter(Drawing& draw) : draw_(draw) {}

    void fillRect(const core::Rect& r, core::Color c) override;
    void drawImage(const core::Surface& src, const core::Rect& dst) override;
    bool keepsImage(const core::Surface& src, core::Size size) override;
    void drawText(const Font& f, int x, int y, std::string_view utf8, core::Color c) override;

    const std::vector<std::string>& texts() const { return texts_; }  // drawn in this paint, in order

private:
    Drawing& draw_;
    std::vector<std::string> texts_;
};

// A server pixmap holding src scaled (nearest pixel) to `size` in format f,
// made once per surface identity, generation, size and depth; None for a
// released surface that has no copy at that size.
Pixmap surfacePixmap(const core::Surface& src, core::Size size, const PixelFormat& f);
// Whether that pixmap exists; it then stays while the surface is as it is.
bool keepSurfacePixmap(const core::Surface& src, core::Size size, const PixelFormat& f);

}  // namespace platform::x11
