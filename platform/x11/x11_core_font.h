// The X server's own (core) fonts: text for the menu, the message box and
// paints when the font stack cannot be loaded. An ISO 10646 bitmap font of
// about the wanted height covers Latin-1 and Cyrillic alike; "fixed", which
// every server has, serves when none does. Characters are sent as 16-bit
// codes, so the locale does not matter.
#pragma once
#include <X11/Xlib.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::x11 {

// The pixel size of a core font whose lines match those of an Xft font of
// pixelHeight: a core font's size is its line's height, an em is less.
int corePixelSize(int pixelHeight);

// Of XLFD names (as XListFonts gives them), the one to open for lines of
// `want` pixels: the bitmap font nearest in size (normal width before narrow
// or wide, then the narrower, then the first listed); when the nearest is
// under two thirds of `want`, that face scaled by the server to `want`, if
// it is listed as scalable. Names that are not 14 fields, with an added style
// (a Japanese or Korean cell) or a size of 0 that is not the face's scalable
// entry are passed over; empty when none is left.
std::string pickCoreFont(const std::vector<std::string>& names, int want);

// The core font for f (cached per size and weight); nullptr only when the
// server has not even "fixed", which is said once on stderr.
XFontStruct* coreFont(const Font& f);

// utf8 as the font's 16-bit characters, one per code point: one the font
// lacks (beyond 16 bits, or a malformed byte) becomes its default character,
// or '?' when the font has no such glyph either, so it shows.
std::vector<XChar2b> coreChars(const XFontStruct* fs, std::string_view utf8);
int coreTextWidth(XFontStruct* fs, std::string_view utf8);
// utf8 with its cell's top-left at (x, y), in the GC's foreground and clip.
void coreDraw(Display* d, Drawable to, GC gc, XFontStruct* fs, int x, int y, std::string_view utf8);

}  // namespace platform::x11
