/* Renders a font's glyphs once, so the clock can draw text without loading
 * a font library. By default the readout's: the characters a readout is
 * made of (printable ASCII: the digits, the separators locales use, the
 * blank, the Latin AM/PM designators; and the Latin-1 and Latin Extended-A
 * letters of designators such as Turkish "ÖÖ") in the readout's font. With
 * --chars, the menu's and the message box's: printable ASCII, Latin-1 and
 * every character of the file (the shipped catalogs' text), each from the
 * font the backend's font stack would draw it with (the first font, or the
 * nearest installed font that has it, as x11_font_stack.cpp falls back).
 * Matched and rendered the way the X11 backend's Xft text is: the same
 * fontconfig pattern and defaults, the same FreeType load flags, one bit per
 * pixel. A character no font has, or whose font the strip cannot reproduce,
 * is left out (said on stderr): the backend draws it through the font stack.
 *
 * usage: readout_glyphs [--scale N] [--height H --chars FILE] OUT.bin
 *   --scale N: the glyphs for a screen of N times the density, at N times the
 *   font's pixel height (the form's font heights are multiplied by N there).
 *   --height H: the font's pixel height at 1x (11, the readout's, by default).
 *   --chars FILE: UTF-8 text whose characters are rendered besides printable
 *   ASCII and Latin-1, with fallback fonts.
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
static int basePixelHeight = 11;
static int pixelHeight = 11;
static const int kBold = 0;

struct Range { unsigned first, last; };
static const struct Range kReadoutRanges[] = {{0x20, 0x7E}, {0xA0, 0x17F}};
static const struct Range kTextRanges[] = {{0x20, 0x7E}, {0xA0, 0xFF}};

/* The strip's width stays inside an X pixmap's (the backend's stipple). */
enum { kMaxGlyphs = 4096, kMaxStripWidth = 32760, kMaxStripHeight = 128, kMaxScale = 4, kMaxFaces = 8 };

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

/* The pattern the backend's font stack asks for: the families, the height,
 * the weight, no antialiasing; with `needed`, a font that has that character
 * (fontconfig weighs the character set above the family). */
static FcPattern *matchFont(unsigned needed) {
    FcPattern *p = FcPatternCreate();
    if (needed) {
        FcCharSet *set = FcCharSetCreate();
        FcCharSetAddChar(set, needed);
        FcPatternAddCharSet(p, FC_CHARSET, set);
        FcCharSetDestroy(set);
    }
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

/* What Xft would do to the glyphs that the strip cannot reproduce; NULL when nothing. */
static const char *unreproducible(FcPattern *m) {
    FcMatrix *matrix;
    if (boolOr(m, FC_ANTIALIAS, FcTrue)) return "antialiased";
    if (boolOr(m, FC_EMBOLDEN, FcFalse)) return "emboldened";
    if (boolOr(m, FC_VERTICAL_LAYOUT, FcFalse)) return "laid out vertically";
    if (intOr(m, FC_SPACING, FC_PROPORTIONAL) >= FC_MONO || intOr(m, FC_CHAR_WIDTH, 0)) return "monospaced";
    if (FcPatternGetMatrix(m, FC_MATRIX, 0, &matrix) == FcResultMatch &&
        (matrix->xx != 1 || matrix->yy != 1 || matrix->xy != 0 || matrix->yx != 0))
        return "transformed";
    return NULL;
}

/* Xft's glyph load flags for an unantialiased, untransformed font. */
static FT_Int32 loadFlags(FcPattern *m) {
    FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_COLOR | FT_LOAD_TARGET_MONO;
    if (!boolOr(m, FC_HINTING, FcTrue) || intOr(m, FC_HINT_STYLE, FC_HINT_FULL) == FC_HINT_NONE)
        flags |= FT_LOAD_NO_HINTING;
    if (boolOr(m, FC_AUTOHINT, FcFalse)) flags |= FT_LOAD_FORCE_AUTOHINT;
    if (!boolOr(m, FC_GLOBAL_ADVANCE, FcTrue)) flags |= FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
    return flags;
}

/* A matched font, opened and sized as Xft opens it. */
struct Face {
    FcPattern *match;
    FcCharSet *charset;
    FT_Face face;
    FT_Int32 flags;
};

static FT_Library library;
static struct Face faces[kMaxFaces];
static int faceCount;
/* The character sets of fonts found but refused: their characters are not asked for again. */
static FcCharSet *refused[kMaxFaces];
static int refusedCount;

/* Opens m as faces[faceCount]; NULL (saying why) when the strip cannot hold its glyphs. */
static struct Face *openFace(FcPattern *m) {
    FcChar8 *file;
    double size, aspect;
    const char *why = unreproducible(m);
    struct Face *f = &faces[faceCount];
    if (FcPatternGetString(m, FC_FILE, 0, &file) != FcResultMatch) die("the match names no file");
    if (why) {
        fprintf(stderr, "readout_glyphs: %s is %s: its characters are left to the font stack\n", file, why);
        return NULL;
    }
    if (faceCount == kMaxFaces) die("more than %d fonts", kMaxFaces);
    if (FcPatternGetDouble(m, FC_PIXEL_SIZE, 0, &size) != FcResultMatch) die("the match has no pixel size");
    if (FcPatternGetDouble(m, FC_ASPECT, 0, &aspect) != FcResultMatch) aspect = 1.0;
    if (FcPatternGetCharSet(m, FC_CHARSET, 0, &f->charset) != FcResultMatch) die("the match has no character set");
    if (FT_New_Face(library, (const char *)file, intOr(m, FC_INDEX, 0), &f->face)) die("cannot open %s", file);
    if (!FT_IS_SCALABLE(f->face) || FT_HAS_COLOR(f->face)) die("%s is not a scalable outline font", file);
    if (FT_Set_Char_Size(f->face, (FT_F26Dot6)(size * aspect * 64.0), (FT_F26Dot6)(size * 64.0), 0, 0))
        die("cannot size %s", file);
    f->match = m;
    f->flags = loadFlags(m);
    ++faceCount;
    return f;
}

/* The face that draws c: the first font when it has it, else a fallback
 * found before that has it, else the nearest font that has it; NULL when no
 * font the strip can hold has it. */
static struct Face *faceFor(unsigned c, int fallback) {
    for (int i = 0; i < faceCount; ++i)
        if (FcCharSetHasChar(faces[i].charset, c)) return &faces[i];
    for (int i = 0; i < refusedCount; ++i)
        if (FcCharSetHasChar(refused[i], c)) return NULL;
    if (!fallback) return NULL;
    FcPattern *m = matchFont(c);
    FcCharSet *set;
    if (!m || FcPatternGetCharSet(m, FC_CHARSET, 0, &set) != FcResultMatch || !FcCharSetHasChar(set, c)) {
        fprintf(stderr, "readout_glyphs: no font has U+%04X: it is left to the font stack\n", c);
        if (m) FcPatternDestroy(m);
        return NULL;
    }
    struct Face *f = openFace(m);
    if (!f) {
        if (refusedCount == kMaxFaces) die("more than %d fonts refused", kMaxFaces);
        refused[refusedCount++] = FcCharSetCopy(set);
        FcPatternDestroy(m);
    }
    return f;
}

static void addGlyph(const struct Face *f, unsigned code) {
    FT_Face face = f->face;
    if (FT_Load_Glyph(face, FcFreeTypeCharIndex(face, code), f->flags)) die("U+%04X does not load", code);
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO))
        die("U+%04X does not render", code);
    const FT_Bitmap *bm = &slot->bitmap;
    if (bm->rows && bm->pixel_mode != FT_PIXEL_MODE_MONO) die("U+%04X is not one bit per pixel", code);
    if (glyphCount == kMaxGlyphs) die("more than %d glyphs", kMaxGlyphs);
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

/* The characters to render, by rising code point, without repeats. */
static unsigned codes[0x110000 / 32];
static void want(unsigned c) { if (c >= 0x20 && c < 0x110000) codes[c / 32] |= 1u << (c % 32); }
static int wanted(unsigned c) { return (codes[c / 32] >> (c % 32)) & 1; }

/* Every character of a UTF-8 file; a malformed byte stops the generator. */
static void wantCharsOf(const char *path) {
    FILE *f = fopen(path, "rb");
    if (!f) die("cannot read %s", path);
    int b;
    while ((b = fgetc(f)) != EOF) {
        int n = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (n < 0) die("%s is not UTF-8", path);
        unsigned c = n == 0 ? (unsigned)b : (unsigned)b & (0x3Fu >> n);
        for (int k = 0; k < n; ++k) {
            int next = fgetc(f);
            if (next == EOF || (next & 0xC0) != 0x80) die("%s is not UTF-8", path);
            c = c << 6 | ((unsigned)next & 0x3F);
        }
        want(c);
    }
    fclose(f);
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
    const char *chars = NULL;
    for (; argc > 3 && strncmp(argv[1], "--", 2) == 0; argv += 2, argc -= 2) {
        if (strcmp(argv[1], "--scale") == 0) {
            scale = atoi(argv[2]);
            if (scale < 1 || scale > kMaxScale) die("--scale: 1 to %d", kMaxScale);
        } else if (strcmp(argv[1], "--height") == 0) {
            basePixelHeight = atoi(argv[2]);
            if (basePixelHeight < 4 || basePixelHeight > 40) die("--height: 4 to 40");
        } else if (strcmp(argv[1], "--chars") == 0) {
            chars = argv[2];
        } else {
            die("unknown option %s", argv[1]);
        }
    }
    if (argc != 2) die("usage: readout_glyphs [--scale N] [--height H --chars FILE] OUT.bin");
    pixelHeight = basePixelHeight * scale;
    if (FT_Init_FreeType(&library)) die("cannot start FreeType");
    FcPattern *m = matchFont(0);
    if (!m) die("no font matches %s", kFamilies[0]);
    const char *why = unreproducible(m);
    if (why) die("the font is %s", why);
    const struct Face *first = openFace(m);
    /* Arithmetic shifts, as the backend's font metrics are computed. */
    int ascent = (int)(first->face->size->metrics.ascender >> 6);
    int descent = -(int)(first->face->size->metrics.descender >> 6);

    const struct Range *ranges = chars ? kTextRanges : kReadoutRanges;
    size_t rangeCount = chars ? sizeof kTextRanges / sizeof *kTextRanges : sizeof kReadoutRanges / sizeof *kReadoutRanges;
    for (size_t r = 0; r < rangeCount; ++r)
        for (unsigned c = ranges[r].first; c <= ranges[r].last; ++c)
            if (FcCharSetHasChar(first->charset, c)) want(c);
    if (chars) wantCharsOf(chars);
    for (unsigned c = 0x20; c < 0x110000; ++c) {
        if (!wanted(c)) continue;
        const struct Face *f = faceFor(c, chars != NULL);
        if (f) addGlyph(f, c);
    }
    writeStrip(argv[1], ascent, descent);
    for (int i = 0; i < faceCount; ++i) {
        FT_Done_Face(faces[i].face);
        FcPatternDestroy(faces[i].match);
    }
    for (int i = 0; i < refusedCount; ++i) FcCharSetDestroy(refused[i]);
    FT_Done_FreeType(library);
    return 0;
}
