/* The floor of the side-by-side measurement: a bare Xlib + SHAPE program that
 * does the clock's visible work and nothing else. It shows the watch picture
 * in a window cut to the watch (pixels of the bottom-left pixel's colour cut
 * out), and on every whole and half second of the wall clock it draws the
 * readout, " HH:MM:SS " as a 48 x 13 image, white on grey, rereading the time
 * zone each time. The picture lives only on the server once it is shown.
 *
 * floor WATCH.bmp GLYPHS.bin   the readout from the pre-rendered glyph strip
 * floor_xft WATCH.bmp          the readout through Xft (built with -DFLOOR_XFT):
 *                              what the font stack alone costs
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#ifdef FLOOR_XFT
#include <X11/Xft/Xft.h>
#endif
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { TextW = 48, TextH = 13, TextX = 53, TextY = 129 };  /* the readout on the watch's display */
static const unsigned long Grey = 0x808080, White = 0xFFFFFF;

static unsigned char *readFile(const char *path, long *size) {
    FILE *f = fopen(path, "rb");
    if (!f) { perror(path); exit(1); }
    fseek(f, 0, SEEK_END);
    *size = ftell(f);
    rewind(f);
    unsigned char *b = malloc((size_t)*size);
    if (fread(b, 1, (size_t)*size, f) != (size_t)*size) { perror(path); exit(1); }
    fclose(f);
    return b;
}

static unsigned u16(const unsigned char *p) { return p[0] | p[1] << 8; }
static unsigned u32(const unsigned char *p) { return u16(p) | u16(p + 2) << 16; }

/* A 24-bit bottom-up BMP as 0xRRGGBB pixels, top row first. */
static uint32_t *readBmp(const char *path, int *w, int *h) {
    long size;
    unsigned char *b = readFile(path, &size);
    *w = (int)u32(b + 18);
    *h = (int)u32(b + 22);
    int stride = (*w * 3 + 3) & ~3;
    uint32_t *px = malloc(sizeof *px * (size_t)(*w * *h));
    for (int y = 0; y < *h; ++y) {
        const unsigned char *row = b + u32(b + 10) + (size_t)(*h - 1 - y) * stride;
        for (int x = 0; x < *w; ++x) px[y * *w + x] = row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
    }
    free(b);
    return px;
}

/* The watch's outline: runs of pixels that are not the key colour. */
static void shape(Display *d, Window win, const uint32_t *px, int w, int h) {
    uint32_t key = px[(h - 1) * w];
    XRectangle *r = malloc(sizeof *r * (size_t)(w * h / 2 + h));
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w;) {
            while (x < w && px[y * w + x] == key) ++x;
            int start = x;
            while (x < w && px[y * w + x] != key) ++x;
            if (x > start) r[n++] = (XRectangle){(short)start, (short)y, (unsigned short)(x - start), 1};
        }
    XShapeCombineRectangles(d, win, ShapeBounding, 0, 0, r, n, ShapeSet, YXBanded);
    XShapeCombineRectangles(d, win, ShapeInput, 0, 0, r, n, ShapeSet, YXBanded);
    free(r);
}

static Pixmap upload(Display *d, Window win, uint32_t *px, int w, int h) {
    int s = DefaultScreen(d);
    XImage *img = XCreateImage(d, DefaultVisual(d, s), DefaultDepth(d, s), ZPixmap, 0, (char *)px, w, h, 32, 0);
    Pixmap pm = XCreatePixmap(d, win, w, h, DefaultDepth(d, s));
    XPutImage(d, pm, DefaultGC(d, s), img, 0, 0, 0, 0, w, h);
    XDestroyImage(img);  /* frees px: the picture lives on the server from here */
    return pm;
}

static void timeText(char *out) {
    struct timespec now;
    struct tm t;
    tzset();
    clock_gettime(CLOCK_REALTIME, &now);
    localtime_r(&now.tv_sec, &t);
    snprintf(out, 12, " %02d:%02d:%02d ", t.tm_hour, t.tm_min, t.tm_sec);
}

#ifdef FLOOR_XFT
static XftFont *font;
static XftDraw *xftDraw;
static XftColor white;

static void setupText(Display *d, Window win, const char *glyphs) {
    (void)glyphs;
    int s = DefaultScreen(d);
    font = XftFontOpen(d, s, XFT_FAMILY, XftTypeString, "Liberation Sans", XFT_PIXEL_SIZE, XftTypeDouble, 11.0,
                       XFT_ANTIALIAS, XftTypeBool, False, NULL);
    xftDraw = XftDrawCreate(d, win, DefaultVisual(d, s), DefaultColormap(d, s));
    XRenderColor c = {0xffff, 0xffff, 0xffff, 0xffff};
    XftColorAllocValue(d, DefaultVisual(d, s), DefaultColormap(d, s), &c, &white);
}

static void drawText(Display *d, Window win, GC gc, const char *text) {
    XSetForeground(d, gc, Grey);
    XFillRectangle(d, win, gc, TextX, TextY, TextW, TextH);
    XftDrawStringUtf8(xftDraw, &white, font, TextX, TextY + font->ascent, (const FcChar8 *)text, (int)strlen(text));
}
#else
/* The strip of resources/readout_glyphs.bin (its layout is described in
 * resources/gen/readout_glyphs.c). */
static const unsigned char *strip, *records, *bits;
static int ascent, count, rowBytes;
static XImage *textImage;

static void setupText(Display *d, Window win, const char *glyphs) {
    (void)win;
    long size;
    strip = readFile(glyphs, &size);
    const unsigned char *p = strip + 8 + strip[7];
    ascent = (int)(int16_t)u16(p);
    count = (int)u16(p + 4);
    rowBytes = ((int)u16(p + 6) + 7) / 8;
    records = p + 10;
    bits = records + 12 * count;
    int s = DefaultScreen(d);
    textImage = XCreateImage(d, DefaultVisual(d, s), DefaultDepth(d, s), ZPixmap, 0, NULL, TextW, TextH, 32, 0);
    textImage->data = malloc((size_t)textImage->bytes_per_line * TextH);
}

static void drawText(Display *d, Window win, GC gc, const char *text) {
    for (int y = 0; y < TextH; ++y)
        for (int x = 0; x < TextW; ++x) XPutPixel(textImage, x, y, Grey);
    int pen = 0;
    for (const char *c = text; *c; ++c) {
        const unsigned char *g = records;
        while (g < bits && u32(g) != (unsigned char)*c) g += 12;
        if (g == bits) continue;
        int sx = (int)u16(g + 4), w = g[6], h = g[7], left = (int8_t)g[8], top = (int8_t)g[9];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int tx = pen + left + x, ty = ascent - top + y;
                if (tx >= 0 && tx < TextW && ty >= 0 && ty < TextH &&
                    bits[y * rowBytes + ((sx + x) >> 3)] & (0x80 >> ((sx + x) & 7)))
                    XPutPixel(textImage, tx, ty, White);
            }
        pen += g[10];
    }
    XPutImage(d, win, gc, textImage, 0, 0, TextX, TextY, TextW, TextH);
}
#endif

static void paint(Display *d, Window win, GC gc, Pixmap picture, int w, int h) {
    char text[12];
    XCopyArea(d, picture, win, gc, 0, 0, w, h, 0, 0);
    timeText(text);
    drawText(d, win, gc, text);
}

/* Time to the next whole or half second of the wall clock. */
static struct timespec untilNextHalfSecond(void) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long ns = 500000000L - now.tv_nsec % 500000000L;
    return (struct timespec){0, ns};
}

int main(int argc, char **argv) {
    if (argc < 2) { fprintf(stderr, "usage: %s WATCH.bmp [GLYPHS.bin]\n", argv[0]); return 2; }
    Display *d = XOpenDisplay(NULL);
    if (!d) { fprintf(stderr, "floor: no display\n"); return 1; }
    int w, h;
    uint32_t *px = readBmp(argv[1], &w, &h);
    Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), 100, 100, w, h, 0, 0, 0);
    XStoreName(d, win, "floor");
    XSelectInput(d, win, ExposureMask);
    shape(d, win, px, w, h);
    Pixmap picture = upload(d, win, px, w, h);
    GC gc = XCreateGC(d, win, 0, NULL);
    setupText(d, win, argc > 2 ? argv[2] : NULL);
    XMapWindow(d, win);
    XFlush(d);
    struct pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
    for (;;) {
        struct timespec wait = untilNextHalfSecond();
        int ready = ppoll(&pfd, 1, &wait, NULL);
        if (ready > 0) {  /* events only when the socket says so: no empty reads */
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == Expose && e.xexpose.count == 0) paint(d, win, gc, picture, w, h);
            }
        } else if (ready == 0) {
            char text[12];
            timeText(text);
            drawText(d, win, gc, text);
        }
        XFlush(d);
    }
}
