// Text on the Wayland backend, drawn into a window's picture by our own
// code: the seam between the windows and whatever renders the characters.
// The readout's glyph strips (core/glyph_strip) serve the text they cover;
// the rest goes to the text renderer of wayland_text_renderer.cpp.
#pragma once
#include <string_view>

#include "core/geometry.h"
#include "core/surface.h"
#include "platform/platform.h"

namespace platform::wayland {

// The advances of utf8 and the font's height at the density factor.
core::Size measureText(const Font& f, std::string_view utf8, int density);
// utf8 with its cell's top-left at (x, y), only inside clip.
void drawText(core::Surface& target, const core::Rect& clip, const Font& f, int x, int y, std::string_view utf8,
              core::Color c, int density);

// The renderer for text the readout's strip does not cover
// (wayland_text_renderer.cpp); the same contract as above.
core::Size measureOtherText(const Font& f, std::string_view utf8, int density);
void drawOtherText(core::Surface& target, const core::Rect& clip, const Font& f, int x, int y, std::string_view utf8,
                   core::Color c, int density);

}  // namespace platform::wayland
