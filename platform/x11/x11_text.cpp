// Text through the glyph strip, the font stack or the core fonts; see x11_text.h.
// Implements: the choice per text (the strip of the display's density when
// it covers the font and every character, else the font stack, else the X
// server's core font), extents and metrics from the one that draws, the
// stack's text cut into runs by the font that has each character, Xft draws
// made on demand with the GC's clip.
#include "platform/x11/x11_text.h"

#include <vector>

#include "platform/x11/x11_context.h"
#include "platform/x11/x11_core_font.h"
#include "platform/x11/x11_font_stack.h"
#include "platform/x11/x11_glyph_strip.h"

namespace platform::x11 {

namespace {
// The strip for the display's density, read when the display was opened.
GlyphStrip& strip() { return readoutGlyphs(context().scale); }

struct Run {
    XftFont* font;
    std::string_view text;
};

// utf8 in runs of one font each: f's own, or the fallback of a character it
// lacks. A malformed byte stays with the run before it (Xft skips it).
std::vector<Run> runs(const Font& f, XftFont* first, std::string_view utf8) {
    std::vector<Run> out;
    std::size_t start = 0;
    XftFont* current = first;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t at = i;
        char32_t c = 0;
        XftFont* font = current;
        if (nextCodePoint(utf8, i, c)) font = stackFontFor(f, c);
        else ++i;
        if (font != current && at > start) out.push_back({current, utf8.substr(start, at - start)}), start = at;
        current = font;
    }
    if (start < utf8.size()) out.push_back({current, utf8.substr(start)});
    return out;
}

int runWidth(const Run& r) {
    XGlyphInfo gi{};
    fontStack()->textExtentsUtf8(context().dpy, r.font, reinterpret_cast<const FcChar8*>(r.text.data()),
                                 static_cast<int>(r.text.size()), &gi);
    return gi.xOff;
}
}  // namespace

FontMetrics fontMetrics(const Font& f) {
    if (strip().covers(f, "")) {
        core::Size s = strip().extent("");
        return {strip().ascent(), s.height - strip().ascent()};
    }
    if (XftFont* font = stackFont(f)) return {font->ascent, font->descent};
    XFontStruct* core = coreFont(f);
    return core ? FontMetrics{core->ascent, core->descent} : FontMetrics{};
}

core::Size textExtent(const Font& f, std::string_view utf8) {
    if (strip().covers(f, utf8)) return strip().extent(utf8);
    XftFont* font = stackFont(f);
    if (!font) {
        XFontStruct* core = coreFont(f);
        return core ? core::Size{coreTextWidth(core, utf8), core->ascent + core->descent} : core::Size{};
    }
    int width = 0;
    for (const Run& r : runs(f, font, utf8)) width += runWidth(r);
    return {width, font->ascent + font->descent};
}

TextTarget::~TextTarget() { release(); }

void TextTarget::release() {
    if (xft_) fontStack()->drawDestroy(xft_);
    xft_ = nullptr;
}

void TextTarget::setClip(const XRectangle* r) {
    if (r) clip_ = *r;
    else clip_.reset();
    if (!xft_) return;
    if (clip_) fontStack()->drawSetClipRectangles(xft_, 0, 0, &*clip_, 1);
    else fontStack()->drawSetClip(xft_, nullptr);  // no rectangles at all would clip everything
}

void TextTarget::draw(const Font& f, int x, int y, std::string_view utf8, core::Color c) {
    if (utf8.empty()) return;
    Context& cx = context();
    if (strip().covers(f, utf8)) return strip().draw(cx.dpy, drawable_, gc_, x, y, utf8, cx.pixel(c, format_));
    XftFont* font = stackFont(f);
    const XftColor* color = font ? stackColor(c) : nullptr;
    if (!font || !color) {
        if (XFontStruct* core = coreFont(f)) {
            XSetForeground(cx.dpy, gc_, cx.pixel(c, format_));
            coreDraw(cx.dpy, drawable_, gc_, core, x, y, utf8);
        }
        return;
    }
    if (!xft_) {
        // Xft draws through RENDER in the drawable's visual: on an ARGB one its
        // glyphs are blended over opaque pixels and stay opaque
        xft_ = fontStack()->drawCreate(cx.dpy, drawable_, format_.visual, format_.colormap);
        setClip(clip_ ? &*clip_ : nullptr);
    }
    // One baseline, the first font's: a fallback's glyphs sit on it.
    for (const Run& r : runs(f, font, utf8)) {
        fontStack()->drawStringUtf8(xft_, color, r.font, x, y + font->ascent,
                                    reinterpret_cast<const FcChar8*>(r.text.data()), static_cast<int>(r.text.size()));
        x += runWidth(r);
    }
}

}  // namespace platform::x11
