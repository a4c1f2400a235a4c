// The font stack (Xft, fontconfig, FreeType), loaded only when text outside
// the glyph strips the program carries is needed (a character they lack: a
// path in the message box, a script not pre-rendered), and unloaded when the
// menu or box that loaded it closes. A clock that only ticks never maps it.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xft/Xft.h>

#include "platform/platform.h"

namespace platform::x11 {

// The entry points used, resolved from libXft and libfontconfig.
struct FontStack {
    decltype(&FcInit) init = nullptr;
    decltype(&FcPatternCreate) patternCreate = nullptr;
    decltype(&FcPatternAddString) patternAddString = nullptr;
    decltype(&FcPatternAddDouble) patternAddDouble = nullptr;
    decltype(&FcPatternAddInteger) patternAddInteger = nullptr;
    decltype(&FcPatternAddBool) patternAddBool = nullptr;
    decltype(&FcPatternDestroy) patternDestroy = nullptr;
    decltype(&FcPatternAddCharSet) patternAddCharSet = nullptr;
    decltype(&FcCharSetCreate) charSetCreate = nullptr;
    decltype(&FcCharSetAddChar) charSetAddChar = nullptr;
    decltype(&FcCharSetDestroy) charSetDestroy = nullptr;
    decltype(&XftCharExists) charExists = nullptr;
    decltype(&XftFontMatch) fontMatch = nullptr;
    decltype(&XftFontOpenPattern) fontOpenPattern = nullptr;
    decltype(&XftFontOpen) fontOpen = nullptr;
    decltype(&XftTextExtentsUtf8) textExtentsUtf8 = nullptr;
    decltype(&XftColorAllocValue) colorAllocValue = nullptr;
    decltype(&XftDrawCreate) drawCreate = nullptr;
    decltype(&XftDrawDestroy) drawDestroy = nullptr;
    decltype(&XftDrawSetClipRectangles) drawSetClipRectangles = nullptr;
    decltype(&XftDrawSetClip) drawSetClip = nullptr;
    decltype(&XftDrawStringUtf8) drawStringUtf8 = nullptr;
    decltype(&XftFontClose) fontClose = nullptr;
    decltype(&XftColorFree) colorFree = nullptr;
    decltype(&XftLockFace) lockFace = nullptr;
    decltype(&XftUnlockFace) unlockFace = nullptr;
    decltype(&FcFini) fini = nullptr;
};

// Starts loading the stack beside the event loop (at a right-button press:
// the menu opens at the release), unless it is loaded or loading already or
// the menu's glyphs are carried (its captions need no stack then).
void prefetchFontStack();
// The stack, loaded (or waited for) on first use; nullptr when it cannot be
// loaded, which is said once on stderr, with why: text outside the strip is
// then drawn in the X server's core fonts (x11_core_font.h).
const FontStack* fontStack();

// The font for f: its family first, then a sans that covers Cyrillic, 11
// pixels when f gives no height, unantialiased (cached); nullptr without the stack.
XftFont* stackFont(const Font& f);
// The font that draws c in f's place: stackFont(f) when it has the glyph,
// else a fallback found before that has it, else the one fontconfig matches
// for f's families with c in its character set (Liberation Sans has no CJK:
// a Japanese, Chinese or Korean text takes those characters from a font that
// has them); stackFont(f) when no font installed has c (cached); nullptr
// without the stack.
XftFont* stackFontFor(const Font& f, char32_t c);
// An Xft colour for c (cached); nullptr without the stack.
const XftColor* stackColor(core::Color c);
// An Xft draw on d in its visual and colour map, counted: the stack
// is not unloaded while one lives. stackDrawDestroy frees it.
XftDraw* stackDrawCreate(Drawable d, Visual* visual, Colormap colormap);
void stackDrawDestroy(XftDraw* draw);

// True when the stack is loaded (or loading).
bool fontStackLoaded();
// Gives back all the stack holds: its fonts and colours, Xft's state in the
// display, FreeType's library, fontconfig's configuration, the libraries
// themselves (dlclose), then the heap's free pages; the next text that needs
// it loads it again. Nothing when an Xft draw lives or the stack is not loaded.
void unloadFontStack();

// For a menu or message box while it is open: the stack loaded for it (or
// prefetched at the right-click) is unloaded when the last one closes, after
// their own drawings are freed (declare the scope first). A stack that text
// outside them needed (the clock's own) stays for the rest of the run. Then
// what the path touched goes back (x11_rare_paths.h).
class FontStackScope {
public:
    FontStackScope();
    ~FontStackScope();
    FontStackScope(const FontStackScope&) = delete;
    FontStackScope& operator=(const FontStackScope&) = delete;
};

}  // namespace platform::x11
