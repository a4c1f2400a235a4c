// The renderer of text the readout's strip does not cover: the font stack
// (wayland_font_stack), the font at the density's size. Text drawn here
// outside a menu or box keeps the stack loaded until the next one closes.
#include <algorithm>

#include "platform/wayland/wayland_font_stack.h"
#include "platform/wayland/wayland_text.h"

namespace platform::wayland {

namespace {

Font atDensity(const Font& f, int density) {
    return {f.family, (f.pixelHeight > 0 ? f.pixelHeight : 11) * std::max(1, density), f.bold};
}

}  // namespace

core::Size measureOtherText(const Font& f, std::string_view utf8, int density) {
    return stackMeasure(atDensity(f, density), utf8);
}

void drawOtherText(core::Surface& target, const core::Rect& clip, const Font& f, int x, int y, std::string_view utf8,
                   core::Color c, int density) {
    stackDraw(target, x, y, atDensity(f, density), utf8, c, clip);
}

}  // namespace platform::wayland
