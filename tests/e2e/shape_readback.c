/* The clock window's SHAPE as the X server holds it, against the pixel set
 * the watch picture should give.
 *
 *   shape_readback compare WIN BMP OX OY [565]
 *       reads the bounding and the input shape of WIN and compares each, as a
 *       set of pixels, with the non-key pixels of BMP placed at (OX, OY); with
 *       565 the key test is made on colours quantised to 5-6-5, as a 16-bit
 *       screen stores them. Prints one line per kind; exit 0 when both match.
 *   shape_readback samples BMP
 *       prints "hole X Y" for key pixels enclosed by the watch (ink on all four
 *       sides in their row and column) and "ink X Y R G B" for a spread of
 *       watch pixels, in picture coordinates.
 *   shape_readback alpha WIN BMP OX OY
 *       reads WIN's own pixels (a 32-bit ARGB window) and checks them against
 *       the picture at (OX, OY): alpha 0xff on every watch pixel, every other
 *       pixel clear (0: premultiplied, no colour without alpha). Also counts
 *       the watch pixels whose colour is not the picture's (the readout draws
 *       over some). Exit 0 when the alpha is right.
 *   shape_readback screen W H BEFORE.rgb AFTER.rgb BMP X Y
 *       two screenshots (raw 8-bit RGB, W x H) of a compositor, before the
 *       clock ran and with its window at X, Y (the picture at X+5, Y+5 as the
 *       caller gives it): counts the pixels that changed outside the watch's
 *       non-key pixels (the window's rectangle around the watch, trails of
 *       earlier places) and inside them. Exit 0 when nothing changed outside
 *       and most watch pixels (90 %) differ from what was there before.
 *
 * The decoder reads what the product embeds: an uncompressed 24- or 32-bit BMP.
 */
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct { int w, h; unsigned char* rgb; } Picture;

static unsigned rd(const unsigned char* p, int n) {
    unsigned v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

static int loadBmp(const char* path, Picture* pic) {
    FILE* f = fopen(path, "rb");
    if (!f) return 0;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char* b = malloc(n);
    if (fread(b, 1, n, f) != (size_t)n) { fclose(f); return 0; }
    fclose(f);
    if (n < 54 || b[0] != 'B' || b[1] != 'M') return 0;
    unsigned off = rd(b + 10, 4), bpp = rd(b + 28, 2), comp = rd(b + 30, 4);
    int w = (int)rd(b + 18, 4), h = (int)rd(b + 22, 4);
    int topDown = h < 0;
    if (topDown) h = -h;
    if ((bpp != 24 && bpp != 32) || (comp != 0 && comp != 3)) return 0;
    int stride = ((w * (int)bpp + 31) / 32) * 4;
    if (off + (long)stride * h > n) return 0;
    pic->w = w;
    pic->h = h;
    pic->rgb = malloc((size_t)w * h * 3);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = b + off + (long)stride * (topDown ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = row + x * (bpp / 8);
            unsigned char* q = pic->rgb + ((size_t)y * w + x) * 3;
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
    }
    free(b);
    return 1;
}

static const unsigned char* at(const Picture* p, int x, int y) { return p->rgb + ((size_t)y * p->w + x) * 3; }

static int same(const unsigned char* a, const unsigned char* b, int q565) {
    if (!q565) return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    return (a[0] >> 3) == (b[0] >> 3) && (a[1] >> 2) == (b[1] >> 2) && (a[2] >> 3) == (b[2] >> 3);
}

static int ink(const Picture* p, int x, int y, int q565) { return !same(at(p, x, y), at(p, 0, p->h - 1), q565); }

static int compareKind(Display* d, Window w, int kind, const Picture* pic, int ox, int oy, int q565) {
    Window root;
    int gx, gy;
    unsigned ww, wh, bw, depth;
    XGetGeometry(d, w, &root, &gx, &gy, &ww, &wh, &bw, &depth);
    unsigned char* got = calloc((size_t)ww * wh, 1);
    int count = 0, ordering = 0;
    long outside = 0, differ = 0, pixels = 0;
    XRectangle* r = XShapeGetRectangles(d, w, kind, &count, &ordering);
    for (int i = 0; i < count; ++i)
        for (int y = r[i].y; y < r[i].y + r[i].height; ++y)
            for (int x = r[i].x; x < r[i].x + r[i].width; ++x) {
                ++pixels;
                if (x < 0 || y < 0 || x >= (int)ww || y >= (int)wh) ++outside;
                else got[(size_t)y * ww + x] = 1;
            }
    if (r) XFree(r);
    for (int y = 0; y < (int)wh; ++y)
        for (int x = 0; x < (int)ww; ++x) {
            int px = x - ox, py = y - oy;
            int want = px >= 0 && py >= 0 && px < pic->w && py < pic->h && ink(pic, px, py, q565);
            if (want != got[(size_t)y * ww + x]) {
                if (differ < 5) fprintf(stderr, "  differs at %d,%d: want %d\n", x, y, want);
                ++differ;
            }
        }
    free(got);
    printf("%s: %d rectangles, %ld pixels, %ld differ, %ld outside the %ux%u window\n",
           kind == ShapeBounding ? "bounding" : "input", count, pixels, differ, outside, ww, wh);
    return differ == 0 && outside == 0;
}

static int compare(int argc, char** argv) {
    if (argc < 6) return 2;
    Display* d = XOpenDisplay(NULL);
    if (!d) { fprintf(stderr, "no display\n"); return 2; }
    int evb, erb;
    if (!XShapeQueryExtension(d, &evb, &erb)) { fprintf(stderr, "no SHAPE\n"); return 2; }
    Picture pic;
    if (!loadBmp(argv[3], &pic)) { fprintf(stderr, "cannot read %s\n", argv[3]); return 2; }
    Window w = (Window)strtoul(argv[2], NULL, 0);
    int ox = atoi(argv[4]), oy = atoi(argv[5]), q565 = argc > 6 && strcmp(argv[6], "565") == 0;
    int ok = compareKind(d, w, ShapeBounding, &pic, ox, oy, q565);
    ok &= compareKind(d, w, ShapeInput, &pic, ox, oy, q565);
    XCloseDisplay(d);
    return ok ? 0 : 1;
}

/* Ink somewhere in each direction along the row and the column. */
static int enclosed(const Picture* p, int x, int y) {
    int l = 0, r = 0, u = 0, dn = 0;
    for (int i = 0; i < x; ++i) l |= ink(p, i, y, 0);
    for (int i = x + 1; i < p->w; ++i) r |= ink(p, i, y, 0);
    for (int i = 0; i < y; ++i) u |= ink(p, x, i, 0);
    for (int i = y + 1; i < p->h; ++i) dn |= ink(p, x, i, 0);
    return l && r && u && dn;
}

static int samples(int argc, char** argv) {
    if (argc < 3) return 2;
    Picture pic;
    if (!loadBmp(argv[2], &pic)) { fprintf(stderr, "cannot read %s\n", argv[2]); return 2; }
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x)
            if (!ink(&pic, x, y, 0) && enclosed(&pic, x, y)) printf("hole %d %d\n", x, y);
    int n = 0;
    for (int y = 3; y < pic.h; y += 17)
        for (int x = 2; x < pic.w; x += 13)
            if (ink(&pic, x, y, 0) && n++ < 40) {
                const unsigned char* c = at(&pic, x, y);
                printf("ink %d %d %d %d %d\n", x, y, c[0], c[1], c[2]);
            }
    return 0;
}

static int inPicture(const Picture* p, int x, int y) { return x >= 0 && y >= 0 && x < p->w && y < p->h && ink(p, x, y, 0); }

static int alpha(int argc, char** argv) {
    if (argc < 6) return 2;
    Display* d = XOpenDisplay(NULL);
    if (!d) { fprintf(stderr, "no display\n"); return 2; }
    Picture pic;
    if (!loadBmp(argv[3], &pic)) { fprintf(stderr, "cannot read %s\n", argv[3]); return 2; }
    Window w = (Window)strtoul(argv[2], NULL, 0), root;
    int ox = atoi(argv[4]), oy = atoi(argv[5]), gx, gy;
    unsigned ww, wh, bw, depth;
    XGetGeometry(d, w, &root, &gx, &gy, &ww, &wh, &bw, &depth);
    if (depth != 32) { printf("the window is %u bits deep, not 32\n", depth); return 1; }
    XImage* img = XGetImage(d, w, 0, 0, ww, wh, AllPlanes, ZPixmap);
    if (!img) { fprintf(stderr, "cannot read the window's pixels\n"); return 2; }
    long watch = 0, wrongAlpha = 0, notClear = 0, recoloured = 0;
    for (int y = 0; y < (int)wh; ++y)
        for (int x = 0; x < (int)ww; ++x) {
            unsigned long px = XGetPixel(img, x, y);
            if (inPicture(&pic, x - ox, y - oy)) {
                ++watch;
                if ((px >> 24) != 0xff) {
                    if (wrongAlpha++ < 5) fprintf(stderr, "  watch %d,%d: pixel %08lx\n", x, y, px);
                }
                const unsigned char* c = at(&pic, x - ox, y - oy);
                if ((px & 0xffffff) != ((unsigned long)c[0] << 16 | (unsigned long)c[1] << 8 | c[2])) ++recoloured;
            } else if (px != 0) {
                if (notClear++ < 5) fprintf(stderr, "  outside %d,%d: pixel %08lx\n", x, y, px);
            }
        }
    printf("%ld watch pixels, %ld not opaque, %ld in another colour than the picture's; %ld outside not clear\n",
           watch, wrongAlpha, recoloured, notClear);
    XDestroyImage(img);
    XCloseDisplay(d);
    return wrongAlpha == 0 && notClear == 0 ? 0 : 1;
}

static unsigned char* loadRaw(const char* path, long size) {
    FILE* f = fopen(path, "rb");
    unsigned char* b = malloc((size_t)size);
    long got = f ? (long)fread(b, 1, (size_t)size, f) : 0;
    if (f) fclose(f);
    if (got != size) { fprintf(stderr, "%s: %ld bytes, want %ld\n", path, got, size); exit(2); }
    return b;
}

static int screen(int argc, char** argv) {
    if (argc < 9) return 2;
    int w = atoi(argv[2]), h = atoi(argv[3]), px = atoi(argv[7]), py = atoi(argv[8]);
    unsigned char* before = loadRaw(argv[4], (long)w * h * 3);
    unsigned char* after = loadRaw(argv[5], (long)w * h * 3);
    Picture pic;
    if (!loadBmp(argv[6], &pic)) { fprintf(stderr, "cannot read %s\n", argv[6]); return 2; }
    long watch = 0, watchChanged = 0, around = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* a = before + ((long)y * w + x) * 3;
            const unsigned char* b = after + ((long)y * w + x) * 3;
            int changed = a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
            if (inPicture(&pic, x - px, y - py)) {
                ++watch;
                watchChanged += changed;
            } else if (changed) {
                if (around++ < 5) fprintf(stderr, "  %d,%d was %d,%d,%d, is %d,%d,%d\n", x, y, a[0], a[1], a[2], b[0], b[1], b[2]);
            }
        }
    printf("%ld of the watch's %ld pixels changed; %ld pixels changed around it\n", watchChanged, watch, around);
    return around == 0 && watch > 0 && watchChanged * 10 >= watch * 9 ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc > 1 && strcmp(argv[1], "compare") == 0) return compare(argc, argv);
    if (argc > 1 && strcmp(argv[1], "samples") == 0) return samples(argc, argv);
    if (argc > 1 && strcmp(argv[1], "alpha") == 0) return alpha(argc, argv);
    if (argc > 1 && strcmp(argv[1], "screen") == 0) return screen(argc, argv);
    fprintf(stderr, "usage: %s compare WIN BMP OX OY [565] | samples BMP | alpha WIN BMP OX OY\n"
                    "       | screen W H BEFORE.rgb AFTER.rgb BMP X Y\n", argv[0]);
    return 2;
}
