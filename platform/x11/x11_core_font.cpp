// The X server's core fonts; see x11_core_font.h.
// Implements: the choice among the server's ISO 10646 fonts (misc-fixed
// first, any foundry next, the other weight last, "fixed" at the end), UTF-8
// to 16-bit characters with the missing ones replaced, measuring and drawing.
// Lacks: right-to-left text, combining characters (each is a cell of its own).
#include "platform/x11/x11_core_font.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>

#include "platform/x11/x11_context.h"
#include "platform/x11/x11_glyph_strip.h"

namespace platform::x11 {

namespace {

// The fields of an XLFD name, [0] empty: -foundry-family-weight-slant-setwidth-
// style-pixels-points-resx-resy-spacing-average-registry-encoding.
enum Field { Foundry = 1, Family, Weight, Slant, Setwidth, Style, Pixels, Points, ResX, ResY, Spacing, Average, Registry,
             Encoding, FieldCount };

std::vector<std::string> fields(const std::string& name) {
    std::vector<std::string> f;
    if (name.empty() || name[0] != '-') return f;
    std::size_t start = 0;
    for (;;) {
        std::size_t dash = name.find('-', start);
        f.push_back(name.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos) return f;
        start = dash + 1;
    }
}

int number(const std::string& s) { return s.empty() || s.find_first_not_of("0123456789") != std::string::npos ? -1 : std::atoi(s.c_str()); }

// Two names of one face, whatever their size.
bool sameFace(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (int i : {Foundry, Family, Weight, Slant, Setwidth, Style, Spacing, Registry, Encoding})
        if (a[i] != b[i]) return false;
    return true;
}

// The face of f at `want` pixels, scaled by the server.
std::string scaledName(const std::vector<std::string>& f, int want) {
    std::string name;
    for (int i = Foundry; i < FieldCount; ++i) {
        name += '-';
        if (i == Pixels) name += std::to_string(want);
        else if (i == Points || i == ResX || i == ResY || i == Average) name += '*';
        else name += f[i];
    }
    return name;
}

// Whether fs has a glyph for code c (a cell whose metrics are all zero does not exist).
bool hasGlyph(const XFontStruct* fs, unsigned c) {
    unsigned row = c >> 8, col = c & 0xFF;
    if (row < fs->min_byte1 || row > fs->max_byte1 || col < fs->min_char_or_byte2 || col > fs->max_char_or_byte2)
        return false;
    if (!fs->per_char) return true;
    unsigned cols = fs->max_char_or_byte2 - fs->min_char_or_byte2 + 1;
    const XCharStruct& cs = fs->per_char[(row - fs->min_byte1) * cols + (col - fs->min_char_or_byte2)];
    return cs.width || cs.ascent || cs.descent || cs.lbearing || cs.rbearing;
}

XFontStruct* openCore(Display* d, int pixelHeight, bool bold) {
    const int want = corePixelSize(pixelHeight);
    const char* weight = bold ? "bold" : "medium";
    char patterns[3][64];
    std::snprintf(patterns[0], sizeof patterns[0], "-misc-fixed-%s-r-*--*-*-*-*-*-*-iso10646-1", weight);
    std::snprintf(patterns[1], sizeof patterns[1], "-*-*-%s-r-*--*-*-*-*-*-*-iso10646-1", weight);
    std::snprintf(patterns[2], sizeof patterns[2], "-*-*-*-r-*--*-*-*-*-*-*-iso10646-1");
    for (const char* pattern : patterns) {
        int n = 0;
        char** list = XListFonts(d, pattern, 4000, &n);
        std::vector<std::string> names(list, list + n);
        if (list) XFreeFontNames(list);
        std::string pick = pickCoreFont(names, want);
        if (pick.empty()) continue;
        if (XFontStruct* fs = XLoadQueryFont(d, pick.c_str())) return fs;
    }
    return XLoadQueryFont(d, "fixed");
}

}  // namespace

int corePixelSize(int pixelHeight) {
    const int h = pixelHeight > 0 ? pixelHeight : 11;  // the font stack's height when none is given
    return h + h / 8;
}

std::string pickCoreFont(const std::vector<std::string>& names, int want) {
    const std::vector<std::string>* best = nullptr;
    std::vector<std::vector<std::string>> parsed;
    parsed.reserve(names.size());
    for (const std::string& n : names) parsed.push_back(fields(n));
    // Nearer in size, then of normal width, then narrower, then listed first.
    auto rank = [&](const std::vector<std::string>& f) {
        int size = number(f[Pixels]);
        return std::make_tuple(std::abs(size - want), f[Setwidth] == "normal" ? 0 : 1, number(f[Average]));
    };
    for (const auto& f : parsed) {
        if (f.size() != FieldCount || !f[Style].empty()) continue;
        if (number(f[Pixels]) <= 0 || number(f[Average]) <= 0) continue;  // scalable, or an instance scaled from it
        if (!best || rank(f) < rank(*best)) best = &f;
    }
    if (!best) return {};
    if (3 * number((*best)[Pixels]) < 2 * want)
        for (const auto& f : parsed)
            if (f.size() == FieldCount && sameFace(f, *best) && number(f[Pixels]) == 0 && number(f[Average]) == 0)
                return scaledName(f, want);
    return names[best - parsed.data()];
}

XFontStruct* coreFont(const Font& f) {
    static std::map<std::pair<int, bool>, XFontStruct*> fonts;
    auto key = std::make_pair(f.pixelHeight, f.bold);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    XFontStruct* fs = openCore(context().dpy, f.pixelHeight, f.bold);
    static bool said = false;
    if (!fs && !said) {
        std::fprintf(stderr, "velmora: the X server has no core font either (not even \"fixed\"): text is not drawn\n");
        said = true;
    }
    return fonts.emplace(key, fs).first->second;
}

std::vector<XChar2b> coreChars(const XFontStruct* fs, std::string_view utf8) {
    const unsigned fallback = hasGlyph(fs, fs->default_char) ? fs->default_char : '?';
    std::vector<XChar2b> out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        if (!nextCodePoint(utf8, i, c)) {
            c = 0x110000;  // a malformed byte: one missing character, then on
            ++i;
        }
        unsigned code = c <= 0xFFFF && hasGlyph(fs, c) ? unsigned(c) : fallback;
        out.push_back({static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF)});
    }
    return out;
}

int coreTextWidth(XFontStruct* fs, std::string_view utf8) {
    std::vector<XChar2b> chars = coreChars(fs, utf8);
    return XTextWidth16(fs, chars.data(), static_cast<int>(chars.size()));
}

void coreDraw(Display* d, Drawable to, GC gc, XFontStruct* fs, int x, int y, std::string_view utf8) {
    std::vector<XChar2b> chars = coreChars(fs, utf8);
    XSetFont(d, gc, fs->fid);
    XDrawString16(d, to, gc, x, y + fs->ascent, chars.data(), static_cast<int>(chars.size()));
}

}  // namespace platform::x11
