// Text through the glyph strip, the font stack or the core fonts; see x11_text.h.
// Implements: the choice per text (the strip of the display's density when
// it covers the font and every character, else the font stack, else the X
// server's core font), extents and metrics from the one that draws, Xft
// draws made on demand with the GC's clip.
#include "platform/x11/x11_text.h"

#include "platform/x11/x11_context.h"
#include "platform/x11/x11_core_font.h"
#include "platform/x11/x11_font_stack.h"
#include "platform/x11/x11_glyph_strip.h"

namespace platform::x11 {

namespace {
// The strip for the display's density, read when the display was opened.
GlyphStrip& strip() { return readoutGlyphs(context().scale); }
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
    XGlyphInfo gi{};
    fontStack()->textExtentsUtf8(context().dpy, font, reinterpret_cast<const FcChar8*>(utf8.data()),
                                 static_cast<int>(utf8.size()), &gi);
    return {gi.xOff, font->ascent + font->descent};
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
    if (strip().covers(f, utf8)) return strip().draw(cx.dpy, drawable_, gc_, x, y, utf8, cx.pixel(c));
    XftFont* font = stackFont(f);
    const XftColor* color = font ? stackColor(c) : nullptr;
    if (!font || !color) {
        if (XFontStruct* core = coreFont(f)) {
            XSetForeground(cx.dpy, gc_, cx.pixel(c));
            coreDraw(cx.dpy, drawable_, gc_, core, x, y, utf8);
        }
        return;
    }
    if (!xft_) {
        xft_ = fontStack()->drawCreate(cx.dpy, drawable_, cx.visual, cx.colormap);
        setClip(clip_ ? &*clip_ : nullptr);
    }
    fontStack()->drawStringUtf8(xft_, color, font, x, y + font->ascent, reinterpret_cast<const FcChar8*>(utf8.data()),
                                static_cast<int>(utf8.size()));
}

}  // namespace platform::x11
