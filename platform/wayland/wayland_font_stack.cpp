// Text by FreeType and fontconfig, loaded on demand; see wayland_font_stack.h.
// Implements: the function table resolved by dlopen, a fontconfig
// configuration of our own (destroyed at the unload, with every face and
// glyph), the face of a font's families matched once, per character a
// fallback face found by its character set (as the X11 backend's stack does:
// a Japanese menu takes its kana from a font that has them), antialiased
// glyphs rendered once and kept, blended into the buffer in the text's colour.
// Lacks: kerning, shaping of complex scripts (each character is one glyph).
#include "platform/wayland/wayland_font_stack.h"

#include <dlfcn.h>
#include <malloc.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/posix/posix_loaded_symbol.h"

namespace platform::wayland {
namespace {

using posix::resolve;

struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<unsigned char> coverage;  // width x rows
};

using FontKey = std::tuple<std::string, int, bool>;

struct Faces {
    FT_Face first = nullptr;
    std::vector<FT_Face> fallbacks;  // found so far, in order
    std::set<char32_t> missing;      // characters no installed font has
};

// Everything the libraries gave, released together at the unload.
struct Stack {
    void* ftLib = nullptr;
    void* fcLib = nullptr;
    decltype(&FT_Init_FreeType) initFreeType = nullptr;
    decltype(&FT_Done_FreeType) doneFreeType = nullptr;
    decltype(&FT_New_Face) newFace = nullptr;
    decltype(&FT_Done_Face) doneFace = nullptr;
    decltype(&FT_Set_Pixel_Sizes) setPixelSizes = nullptr;
    decltype(&FT_Get_Char_Index) charIndex = nullptr;
    decltype(&FT_Load_Glyph) loadGlyph = nullptr;
    decltype(&FcInitLoadConfigAndFonts) loadConfig = nullptr;
    decltype(&FcConfigDestroy) configDestroy = nullptr;
    decltype(&FcFini) fini = nullptr;
    decltype(&FcConfigSubstitute) substitute = nullptr;
    decltype(&FcDefaultSubstitute) defaultSubstitute = nullptr;
    decltype(&FcFontMatch) fontMatch = nullptr;
    decltype(&FcPatternCreate) patternCreate = nullptr;
    decltype(&FcPatternDestroy) patternDestroy = nullptr;
    decltype(&FcPatternAddString) addString = nullptr;
    decltype(&FcPatternAddDouble) addDouble = nullptr;
    decltype(&FcPatternAddInteger) addInteger = nullptr;
    decltype(&FcPatternAddCharSet) addCharSet = nullptr;
    decltype(&FcPatternGetString) getString = nullptr;
    decltype(&FcPatternGetInteger) getInteger = nullptr;
    decltype(&FcCharSetCreate) charSetCreate = nullptr;
    decltype(&FcCharSetAddChar) charSetAddChar = nullptr;
    decltype(&FcCharSetDestroy) charSetDestroy = nullptr;

    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    std::vector<FT_Face> opened;
    std::map<FontKey, Faces> fonts;
    std::map<std::pair<FT_Face, char32_t>, Glyph> glyphs;

    ~Stack() {
        for (FT_Face f : opened) doneFace(f);
        if (library) doneFreeType(library);
        if (config) configDestroy(config);
        // Its caches of default languages, object names and paths, which
        // would stay behind the unloaded library.
        if (fini) fini();
        if (fcLib) dlclose(fcLib);
        if (ftLib) dlclose(ftLib);
    }

    bool resolveAll() {
        return resolve(ftLib, "FT_Init_FreeType", initFreeType) && resolve(ftLib, "FT_Done_FreeType", doneFreeType) &&
               resolve(ftLib, "FT_New_Face", newFace) && resolve(ftLib, "FT_Done_Face", doneFace) &&
               resolve(ftLib, "FT_Set_Pixel_Sizes", setPixelSizes) && resolve(ftLib, "FT_Get_Char_Index", charIndex) &&
               resolve(ftLib, "FT_Load_Glyph", loadGlyph) &&
               resolve(fcLib, "FcInitLoadConfigAndFonts", loadConfig) &&
               resolve(fcLib, "FcConfigDestroy", configDestroy) && resolve(fcLib, "FcFini", fini) &&
               resolve(fcLib, "FcConfigSubstitute", substitute) &&
               resolve(fcLib, "FcDefaultSubstitute", defaultSubstitute) && resolve(fcLib, "FcFontMatch", fontMatch) &&
               resolve(fcLib, "FcPatternCreate", patternCreate) && resolve(fcLib, "FcPatternDestroy", patternDestroy) &&
               resolve(fcLib, "FcPatternAddString", addString) && resolve(fcLib, "FcPatternAddDouble", addDouble) &&
               resolve(fcLib, "FcPatternAddInteger", addInteger) &&
               resolve(fcLib, "FcPatternAddCharSet", addCharSet) && resolve(fcLib, "FcPatternGetString", getString) &&
               resolve(fcLib, "FcPatternGetInteger", getInteger) &&
               resolve(fcLib, "FcCharSetCreate", charSetCreate) &&
               resolve(fcLib, "FcCharSetAddChar", charSetAddChar) &&
               resolve(fcLib, "FcCharSetDestroy", charSetDestroy);
    }

    // Empty when loaded, else why not.
    std::string load() {
        ftLib = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
        fcLib = ftLib ? dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (!fcLib || !resolveAll()) {
            const char* e = dlerror();
            return e ? e : "a library was not found";
        }
        if (initFreeType(&library) != 0) return "FreeType cannot start";
        config = loadConfig();
        return config ? "" : "fontconfig's configuration cannot be read";
    }
};

int uses = 0;
std::unique_ptr<Stack> stack;
bool failed = false;  // said once; not tried again

Stack* loaded() {
    if (stack || failed) return stack.get();
    auto s = std::make_unique<Stack>();
    std::string why = s->load();
    if (!why.empty()) {
        std::fprintf(stderr, "velmora: cannot load the font libraries (%s): the menu shows no text\n", why.c_str());
        failed = true;
        return nullptr;
    }
    stack = std::move(s);
    return stack.get();
}

int pixelSize(const Font& f) { return f.pixelHeight > 0 ? f.pixelHeight : 11; }

// The face fontconfig matches for f's families (both fallbacks cover
// Cyrillic); with `needed`, the nearest one that has that character.
FT_Face openFace(Stack& s, const Font& f, char32_t needed) {
    FcPattern* p = s.patternCreate();
    for (const char* family : {f.family.c_str(), "Liberation Sans", "DejaVu Sans"})
        if (*family) s.addString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    s.addDouble(p, FC_PIXEL_SIZE, pixelSize(f));
    s.addInteger(p, FC_WEIGHT, f.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    if (needed) {
        FcCharSet* set = s.charSetCreate();
        s.charSetAddChar(set, needed);
        s.addCharSet(p, FC_CHARSET, set);
        s.charSetDestroy(set);
    }
    s.substitute(s.config, p, FcMatchPattern);
    s.defaultSubstitute(p);
    FcResult result;
    FcPattern* match = s.fontMatch(s.config, p, &result);
    s.patternDestroy(p);
    FcChar8* file = nullptr;
    int index = 0;
    FT_Face face = nullptr;
    if (match && s.getString(match, FC_FILE, 0, &file) == FcResultMatch) {
        s.getInteger(match, FC_INDEX, 0, &index);
        if (s.newFace(s.library, reinterpret_cast<const char*>(file), index, &face) != 0) face = nullptr;
    }
    if (match) s.patternDestroy(match);
    if (!face) return nullptr;
    s.opened.push_back(face);
    s.setPixelSizes(face, 0, pixelSize(f));
    return face;
}

Faces* facesFor(Stack& s, const Font& f) {
    Faces& fc = s.fonts[FontKey{f.family, f.pixelHeight, f.bold}];
    if (!fc.first) fc.first = openFace(s, f, 0);
    return fc.first ? &fc : nullptr;
}

// The face that draws c: the font's own, a fallback found before, or one
// matched for c; the font's own (its missing glyph) when none has it.
FT_Face faceFor(Stack& s, const Font& f, Faces& fc, char32_t c) {
    if (s.charIndex(fc.first, c)) return fc.first;
    for (FT_Face face : fc.fallbacks)
        if (s.charIndex(face, c)) return face;
    if (fc.missing.count(c)) return fc.first;
    FT_Face face = openFace(s, f, c);
    if (!face || !s.charIndex(face, c)) {
        fc.missing.insert(c);
        return fc.first;
    }
    fc.fallbacks.push_back(face);
    return face;
}

const Glyph& glyphOf(Stack& s, FT_Face face, char32_t c) {
    auto key = std::make_pair(face, c);
    auto it = s.glyphs.find(key);
    if (it != s.glyphs.end()) return it->second;
    Glyph g;
    if (s.loadGlyph(face, s.charIndex(face, c), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.advance = int((slot->advance.x + 32) >> 6);
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            g.width = int(bm.width);
            g.rows = int(bm.rows);
            g.coverage.resize(std::size_t(g.width) * g.rows);
            for (int y = 0; y < g.rows; ++y)
                std::copy_n(bm.buffer + y * bm.pitch, g.width, g.coverage.begin() + std::size_t(y) * g.width);
        }
    }
    return s.glyphs.emplace(key, std::move(g)).first->second;
}

// One code point from i on; a malformed byte gives U+FFFD and is skipped.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    unsigned char b = s[i];
    if (b < 0x80) { ++i; return b; }
    int n = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (n == 0 || i + n >= s.size()) { ++i; return 0xFFFD; }
    char32_t c = b & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        unsigned char t = s[i + k];
        if ((t & 0xC0) != 0x80) { ++i; return 0xFFFD; }
        c = (c << 6) | (t & 0x3F);
    }
    i += n + 1;
    return c;
}

template <class Each>
void forEachGlyph(Stack& s, const Font& f, std::string_view utf8, Each each) {
    Faces* fc = facesFor(s, f);
    if (!fc) return;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = nextCodePoint(utf8, i);
        each(glyphOf(s, faceFor(s, f, *fc, c), c));
    }
}

// Each pixel of g's coverage at pen (x, baseline y) inside `in`: put(px, py, coverage).
template <class Put>
void blit(int x, int y, const Glyph& g, const core::Rect& in, Put put) {
    core::Rect at{x + g.left, y - g.top, x + g.left + g.width, y - g.top + g.rows};
    core::Rect r = core::intersect(at, in);
    for (int py = r.top; py < r.bottom; ++py) {
        const unsigned char* src = g.coverage.data() + std::size_t(py - at.top) * g.width - at.left;
        for (int px = r.left; px < r.right; ++px)
            if (unsigned a = src[px]) put(px, py, a);
    }
}

template <class Put>
void drawGlyphs(int x, int y, const Font& f, std::string_view utf8, const core::Rect& in, Put put) {
    Stack* s = loaded();
    if (!s) return;
    const int baseline = y + stackMetrics(f).ascent;
    forEachGlyph(*s, f, utf8, [&](const Glyph& g) {
        blit(x, baseline, g, in, put);
        x += g.advance;
    });
}

// c over d to coverage a, per channel (core's colours: no alpha).
core::Color mix(core::Color d, core::Color c, unsigned a) {
    auto ch = [&](unsigned dc, unsigned cc) { return (cc * a + dc * (255 - a) + 127) / 255; };
    return core::rgb(ch(core::red(d), core::red(c)), ch(core::green(d), core::green(c)), ch(core::blue(d), core::blue(c)));
}

}  // namespace

TextUse::TextUse() { ++uses; }

TextUse::~TextUse() {
    if (--uses != 0 || !stack) return;
    stack.reset();
    // fontconfig's configuration was most of the heap the clock grew by: give it back.
    malloc_trim(0);
}

bool textLoaded() { return stack != nullptr; }

StackMetrics stackMetrics(const Font& f) {
    Stack* s = loaded();
    Faces* fc = s ? facesFor(*s, f) : nullptr;
    if (!fc) return {};
    const FT_Size_Metrics& m = fc->first->size->metrics;
    return {int((m.ascender + 63) >> 6), int((-m.descender + 63) >> 6)};
}

core::Size stackMeasure(const Font& f, std::string_view utf8) {
    Stack* s = loaded();
    if (!s) return {};
    int width = 0;
    forEachGlyph(*s, f, utf8, [&](const Glyph& g) { width += g.advance; });
    return {width, stackMetrics(f).height()};
}

void stackDraw(const PixelBuffer& b, int x, int y, const Font& f, std::string_view utf8, core::Color c,
              const core::Rect& clip) {
    const std::uint32_t colour = opaque(c);
    drawGlyphs(x, y, f, utf8, core::intersect(clip, b.bounds()), [&](int px, int py, unsigned a) {
        std::uint32_t& d = b.row(py)[px];
        d = a == 255 ? colour : blend(d, colour, a);
    });
}

void stackDraw(core::Surface& target, int x, int y, const Font& f, std::string_view utf8, core::Color c,
              const core::Rect& clip) {
    drawGlyphs(x, y, f, utf8, core::intersect(clip, target.bounds()), [&](int px, int py, unsigned a) {
        target.setPixel(px, py, a == 255 ? c : mix(target.pixel(px, py), c, a));
    });
}

}  // namespace platform::wayland
