// Text of the Wayland backend's menu and boxes, drawn by our own code into
// ARGB buffers: FreeType renders antialiased glyphs of the font fontconfig
// matches. Both libraries are loaded (dlopen) at the first text and unloaded
// when the last TextUse ends, so a clock that only ticks never maps them.
#pragma once
#include <string_view>

#include "core/surface.h"
#include "platform/platform.h"
#include "platform/wayland/wayland_pixels.h"

namespace platform::wayland {

// Keeps the libraries loaded while it lives: a menu or box holds one for as
// long as it is open; when the last one ends they are unloaded. Text measured
// or drawn with none alive loads them until the next TextUse ends.
class TextUse {
public:
    TextUse();
    ~TextUse();
    TextUse(const TextUse&) = delete;
    TextUse& operator=(const TextUse&) = delete;
};

struct StackMetrics {
    int ascent = 0, descent = 0;
    int height() const { return ascent + descent; }
};

// f's family first, then a sans with Cyrillic; 11 pixels when f gives none.
// All zero when the libraries cannot be loaded (said once on stderr).
StackMetrics stackMetrics(const Font& f);
// The advances of utf8 and the font's height.
core::Size stackMeasure(const Font& f, std::string_view utf8);
// utf8 with its cell's top-left at (x, y), in colour c, inside clip only.
void stackDraw(const PixelBuffer& b, int x, int y, const Font& f, std::string_view utf8, core::Color c,
              const core::Rect& clip);
// The same into a window's picture (its colours have no alpha).
void stackDraw(core::Surface& target, int x, int y, const Font& f, std::string_view utf8, core::Color c,
              const core::Rect& clip);

// Whether the libraries are mapped now (for the tests of loading and unloading).
bool textLoaded();

}  // namespace platform::wayland
