// Text: the readout's strip where it covers, the other renderer elsewhere.
// Implements: the strip for each density factor the program carries
// (READOUT_GLYPHS, READOUT_GLYPHS@n), read at its first use; the choice
// between it and the other renderer. Lacks: nothing of its own.
#include "platform/wayland/wayland_text.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "core/display_scale.h"
#include "core/glyph_strip.h"
#include "platform/posix/posix_resources.h"

namespace platform::wayland {

namespace {

const core::GlyphStrip& readoutStrip(int density) {
    static std::array<std::unique_ptr<core::GlyphStrip>, core::kMaxDisplayScale + 1> strips;
    density = std::clamp(density, 1, core::kMaxDisplayScale);
    auto& s = strips[std::size_t(density)];
    if (!s) {
        std::string name = density == 1 ? "READOUT_GLYPHS" : "READOUT_GLYPHS@" + std::to_string(density);
        s = std::make_unique<core::GlyphStrip>(posix::findResource("RCDATA", name));
    }
    return *s;
}

bool stripCovers(const Font& f, std::string_view utf8, int density) {
    return readoutStrip(density).covers(f.family, f.pixelHeight, f.bold, utf8);
}

}  // namespace

core::Size measureText(const Font& f, std::string_view utf8, int density) {
    if (stripCovers(f, utf8, density)) return readoutStrip(density).extent(utf8);
    return measureOtherText(f, utf8, density);
}

void drawText(core::Surface& target, const core::Rect& clip, const Font& f, int x, int y, std::string_view utf8,
              core::Color c, int density) {
    if (stripCovers(f, utf8, density)) return readoutStrip(density).draw(target, clip, x, y, utf8, c);
    drawOtherText(target, clip, f, x, y, utf8, c, density);
}

}  // namespace platform::wayland
