// The renderer of text the readout's strip does not cover: for now the
// strip's own glyphs whatever the font asked for, so menus and boxes show
// the digits and letters it has.
// Implements: measuring and drawing with the density's readout strip,
// characters it lacks skipped. Lacks: a font library (every other character,
// other faces and sizes): the text renderer of the menu and the boxes
// replaces this file.
#include <algorithm>
#include <memory>
#include <string>

#include "core/glyph_strip.h"
#include "platform/posix/posix_resources.h"
#include "platform/wayland/wayland_text.h"

namespace platform::wayland {

namespace {

const core::GlyphStrip& anyStrip() {
    static core::GlyphStrip strip(posix::findResource("RCDATA", "READOUT_GLYPHS"));
    return strip;
}

}  // namespace

core::Size measureOtherText(const Font&, std::string_view utf8, int) { return anyStrip().extent(utf8); }

void drawOtherText(core::Surface& target, const core::Rect& clip, const Font&, int x, int y, std::string_view utf8,
                   core::Color c, int) {
    anyStrip().draw(target, clip, x, y, utf8, c);
}

}  // namespace platform::wayland
