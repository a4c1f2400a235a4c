/* Renders the readout's glyphs once, so the clock can draw its time without
 * loading a font library: the characters a readout is made of (printable
 * ASCII: the digits, the separators locales use, the blank, the Latin AM/PM
 * designators; and the Latin-1 and Latin Extended-A letters of designators
 * such as Turkish "ÖÖ") in the readout's font, matched and rendered the way
 * the X11 backend's Xft text is: the same fontconfig pattern and defaults,
 * the same FreeType load flags, one bit per pixel.
 *
 * usage: readout_glyphs [--scale N] OUT.bin
 *   --scale N: the glyphs for a screen of N times the density, at N times the
 *   readout's pixel height (the form's font heights are multiplied by N there).
 *
 * OUT.bin, little-endian:
 *   "VGLY", u8 version 1, u8 pixel height, u8 bold, u8 family length, family
 *   s16 ascent, s16 descent, u16 glyph count, u16 strip width, u16 strip height
 *   per glyph, by rising code point (12 bytes):
 *     u32 code point, u16 x in the strip, u8 width, u8 height,
 *     s8 left (origin to the bitmap's left column), s8 top (baseline to its
 *     top row), u8 advance, u8 0
 *   the strip: height rows of (width + 7) / 8 bytes, leftmost pixel in the
 *   high bit; each glyph's bitmap stands at its x, from row 0.
 */
#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The readout's font as the clock's form asks for it; the backend adds the
 * two fallbacks in this order. */
static const char *const kFamilies[] = {"MS Sans Serif", "Liberation Sans", "DejaVu Sans"};
static const int kBasePixelHeight = 11;
static int pixelHeight = 11;
static const int kBold = 0;

static const struct { unsigned first, last; } kRanges[] = {{0x20, 0x7E}, {0xA0, 0x17F}};

enum { kMaxGlyphs = 512, kMaxStripWidth = 16384, kMaxStripHeight = 128, kMaxScale = 4 };

struct Glyph {
    unsigned code;
    int x, width, height, left, top, advance;
};

static struct Glyph glyphs[kMaxGlyphs];
static int glyphCount;
static unsigned char strip[kMaxStripHeight][kMaxStripWidth / 8];
static int stripWidth, stripHeight;

static void die(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fputs("readout_glyphs: ", stderr);
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
    va_end(ap);
    exit(1);
}

/* The values Xft adds to a pattern when neither the configuration nor the X
 * resources give them (an X server that reports no subpixel order). */
static void addXftDefaults(FcPattern *p) {
    FcValue v;
    if (FcPatternGet(p, "render", 0, &v) == FcResultNoMatch) FcPatternAddBool(p, "render", FcTrue);
    if (FcPatternGet(p, FC_ANTIALIAS, 0, &v) == FcResultNoMatch) FcPatternAddBool(p, FC_ANTIALIAS, FcTrue);
    if (FcPatternGet(p, FC_EMBOLDEN, 0, &v) == FcResultNoMatch) FcPatternAddBool(p, FC_EMBOLDEN, FcFalse);
    if (FcPatternGet(p, FC_HINTING, 0, &v) == FcResultNoMatch) FcPatternAddBool(p, FC_HINTING, FcTrue);
    if (FcPatternGet(p, FC_HINT_STYLE, 0, &v) == FcResultNoMatch) FcPatternAddInteger(p, FC_HINT_STYLE, FC_HINT_FULL);
    if (FcPatternGet(p, FC_AUTOHINT, 0, &v) == FcResultNoMatch) FcPatternAddBool(p, FC_AUTOHINT, FcFalse);
    if (FcPatternGet(p, FC_RGBA, 0, &v) == FcResultNoMatch) FcPatternAddInteger(p, FC_RGBA, FC_RGBA_UNKNOWN);
    if (FcPatternGet(p, FC_LCD_FILTER, 0, &v) == FcResultNoMatch) FcPatternAddInteger(p, FC_LCD_FILTER, FC_LCD_DEFAULT);
    if (FcPatternGet(p, FC_MINSPACE, 0, &v) == FcResultNoMatch) FcPatternAddBool(p, FC_MINSPACE, FcFalse);
    if (FcPatternGet(p, FC_SCALE, 0, &v) == FcResultNoMatch) FcPatternAddDouble(p, FC_SCALE, 1.0);
    FcDefaultSubstitute(p);
}

static FcPattern *matchReadoutFont(void) {
    FcPattern *p = FcPatternCreate();
    for (size_t i = 0; i < sizeof kFamilies / sizeof *kFamilies; ++i)
        FcPatternAddString(p, FC_FAMILY, (const FcChar8 *)kFamilies[i]);
    FcPatternAddDouble(p, FC_PIXEL_SIZE, pixelHeight);
    FcPatternAddInteger(p, FC_WEIGHT, kBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(p, FC_ANTIALIAS, FcFalse);
    FcConfigSubstitute(NULL, p, FcMatchPattern);
    addXftDefaults(p);
    FcResult result;
    FcPattern *match = FcFontMatch(NULL, p, &result);
    FcPatternDestroy(p);
    if (!match) die("no font matches %s", kFamilies[0]);
    return match;
}

static FcBool boolOr(FcPattern *p, const char *name, FcBool otherwise) {
    FcBool b;
    return FcPatternGetBool(p, name, 0, &b) == FcResultMatch ? b : otherwise;
}

static int intOr(FcPattern *p, const char *name, int otherwise) {
    int i;
    return FcPatternGetInteger(p, name, 0, &i) == FcResultMatch ? i : otherwise;
}

/* Xft's glyph load flags for an unantialiased, untransformed font; what the
 * strip cannot reproduce stops the generator instead of drifting from it. */
static FT_Int32 loadFlags(FcPattern *m) {
    FcMatrix *matrix;
    if (boolOr(m, FC_ANTIALIAS, FcTrue)) die("the readout font is antialiased");
    if (boolOr(m, FC_EMBOLDEN, FcFalse)) die("the readout font is emboldened");
    if (boolOr(m, FC_VERTICAL_LAYOUT, FcFalse)) die("the readout font is laid out vertically");
    if (intOr(m, FC_SPACING, FC_PROPORTIONAL) >= FC_MONO || intOr(m, FC_CHAR_WIDTH, 0))
        die("the readout font is monospaced");
    if (FcPatternGetMatrix(m, FC_MATRIX, 0, &matrix) == FcResultMatch &&
        (matrix->xx != 1 || matrix->yy != 1 || matrix->xy != 0 || matrix->yx != 0))
        die("the readout font is transformed");
    FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_COLOR | FT_LOAD_TARGET_MONO;
    if (!boolOr(m, FC_HINTING, FcTrue) || intOr(m, FC_HINT_STYLE, FC_HINT_FULL) == FC_HINT_NONE)
        flags |= FT_LOAD_NO_HINTING;
    if (boolOr(m, FC_AUTOHINT, FcFalse)) flags |= FT_LOAD_FORCE_AUTOHINT;
    if (!boolOr(m, FC_GLOBAL_ADVANCE, FcTrue)) flags |= FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
    return flags;
}

static void addGlyph(FT_Face face, FT_Int32 flags, unsigned code) {
    if (FT_Load_Glyph(face, FcFreeTypeCharIndex(face, code), flags)) die("U+%04X does not load", code);
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO))
        die("U+%04X does not render", code);
    const FT_Bitmap *bm = &slot->bitmap;
    if (bm->rows && bm->pixel_mode != FT_PIXEL_MODE_MONO) die("U+%04X is not one bit per pixel", code);
    struct Glyph *g = &glyphs[glyphCount++];
    g->code = code;
    g->x = stripWidth;
    g->width = (int)bm->width;
    g->height = (int)bm->rows;
    g->left = slot->bitmap_left;
    g->top = slot->bitmap_top;
    g->advance = (int)(((slot->advance.x + 32) & -64) >> 6);
    if (g->width > 255 || g->height > kMaxStripHeight || g->advance < 0 || g->advance > 255 || g->left < -128 ||
        g->left > 127 || g->top < -128 || g->top > 127 || stripWidth + g->width > kMaxStripWidth)
        die("U+%04X does not fit the strip", code);
    const unsigned char *row = bm->buffer;
    if (bm->pitch < 0) row -= bm->pitch * (g->height - 1);
    for (int y = 0; y < g->height; ++y, row += bm->pitch)
        for (int x = 0; x < g->width; ++x)
            if (row[x >> 3] & (0x80 >> (x & 7))) strip[y][(g->x + x) >> 3] |= (unsigned char)(0x80 >> ((g->x + x) & 7));
    stripWidth += g->width;
    if (g->height > stripHeight) stripHeight = g->height;
}

static void put8(FILE *f, int v) { fputc(v & 0xFF, f); }
static void put16(FILE *f, int v) { put8(f, v); put8(f, v >> 8); }
static void put32(FILE *f, unsigned v) { put16(f, (int)(v & 0xFFFF)); put16(f, (int)(v >> 16)); }

static void writeStrip(const char *path, int ascent, int descent) {
    FILE *f = fopen(path, "wb");
    if (!f) die("cannot write %s", path);
    fputs("VGLY", f);
    put8(f, 1);
    put8(f, pixelHeight);
    put8(f, kBold);
    put8(f, (int)strlen(kFamilies[0]));
    fputs(kFamilies[0], f);
    put16(f, ascent);
    put16(f, descent);
    put16(f, glyphCount);
    put16(f, stripWidth);
    put16(f, stripHeight);
    for (int i = 0; i < glyphCount; ++i) {
        const struct Glyph *g = &glyphs[i];
        put32(f, g->code);
        put16(f, g->x);
        put8(f, g->width);
        put8(f, g->height);
        put8(f, g->left);
        put8(f, g->top);
        put8(f, g->advance);
        put8(f, 0);
    }
    for (int y = 0; y < stripHeight; ++y) fwrite(strip[y], 1, (size_t)(stripWidth + 7) / 8, f);
    if (fclose(f)) die("cannot write %s", path);
}

int main(int argc, char **argv) {
    int scale = 1;
    if (argc == 4 && strcmp(argv[1], "--scale") == 0) {
        scale = atoi(argv[2]);
        if (scale < 1 || scale > kMaxScale) die("--scale: 1 to %d", kMaxScale);
        argv += 2, argc -= 2;
    }
    if (argc != 2) die("usage: readout_glyphs [--scale N] OUT.bin");
    pixelHeight = kBasePixelHeight * scale;
    FcPattern *m = matchReadoutFont();
    FcChar8 *file;
    int index = intOr(m, FC_INDEX, 0);
    double size, aspect;
    FcCharSet *charset;
    if (FcPatternGetString(m, FC_FILE, 0, &file) != FcResultMatch) die("the match names no file");
    if (FcPatternGetDouble(m, FC_PIXEL_SIZE, 0, &size) != FcResultMatch) die("the match has no pixel size");
    if (FcPatternGetDouble(m, FC_ASPECT, 0, &aspect) != FcResultMatch) aspect = 1.0;
    if (FcPatternGetCharSet(m, FC_CHARSET, 0, &charset) != FcResultMatch) die("the match has no character set");
    FT_Int32 flags = loadFlags(m);

    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, (const char *)file, index, &face)) die("cannot open %s", file);
    if (!FT_IS_SCALABLE(face) || FT_HAS_COLOR(face)) die("%s is not a scalable outline font", file);
    if (FT_Set_Char_Size(face, (FT_F26Dot6)(size * aspect * 64.0), (FT_F26Dot6)(size * 64.0), 0, 0))
        die("cannot size %s", file);
    /* Arithmetic shifts, as the backend's font metrics are computed. */
    int ascent = (int)(face->size->metrics.ascender >> 6);
    int descent = -(int)(face->size->metrics.descender >> 6);

    for (size_t r = 0; r < sizeof kRanges / sizeof *kRanges; ++r)
        for (unsigned c = kRanges[r].first; c <= kRanges[r].last; ++c)
            if (FcCharSetHasChar(charset, c)) addGlyph(face, flags, c);
    writeStrip(argv[1], ascent, descent);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    FcPatternDestroy(m);
    return 0;
}
