// The painter of the back buffer.
// Implements: rectangles in allocated pixels, surfaces scaled as core scales
// them (Surface::stretchFrom) and converted once into server pixmaps for the
// visual's masks (16 and 24/32 bits per pixel written directly, other layouts
// through XPutPixel) and copied; on colour-mapped screens (8 bits and fewer)
// each picture reduced to 236 colours, allocated in the colour map; in a
// blended window's ARGB format, opaque pixels in 32-bit pixmaps of their own;
// text with the cell's top-left at (x, y), dashed frames.
// Lacks: dithering on colour-mapped screens.
#include "platform/x11/x11_painter.h"

#include <X11/Xutil.h>

#include <bit>
#include <cstring>
#include <list>
#include <optional>

#include "core/palette.h"
#include "platform/x11/x11_context.h"

namespace platform::x11 {

namespace {

struct Channel {
    int shift, bits;
    explicit Channel(unsigned long mask)
        : shift(mask ? std::countr_zero(mask) : 0), bits(std::popcount(mask)) {}
    unsigned long put(unsigned v) const { return bits >= 8 ? (unsigned long)v << (shift + bits - 8) : (unsigned long)(v >> (8 - bits)) << shift; }
};

unsigned long visualPixel(core::Color c, const Channel& r, const Channel& g, const Channel& b) {
    return r.put(core::red(c)) | g.put(core::green(c)) | b.put(core::blue(c));
}

// On a colour-mapped screen: the picture in at most 236 colours, each an
// allocated cell (or the nearest the full map holds). The colours are chosen
// from the whole source, whatever size it is shown at.
void fillMappedImage(XImage* img, const core::Surface& src, const core::Surface& scaled) {
    Context& c = context();
    core::ReducedColors reduced = core::reduceColors(src.data());
    std::vector<unsigned long> cells;
    cells.reserve(reduced.palette.size());
    for (core::Color col : reduced.palette) cells.push_back(c.pixel(col));
    const auto& px = scaled.data();
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) XPutPixel(img, x, y, cells[reduced.slot.at(px[y * img->width + x])]);
}

// A row of colours (red lowest) as ARGB words: red and blue swapped, the
// given alpha bits set, four pixels to an operation where the compiler has
// 16-byte vectors.
void swapRedBlue(const core::Color* in, char* out, int w, std::uint32_t opaque) {
    using V4 = std::uint32_t __attribute__((vector_size(16)));
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        V4 v;
        std::memcpy(&v, in + x, sizeof v);
        v = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF) | opaque;
        std::memcpy(out + 4 * std::size_t(x), &v, sizeof v);
    }
    for (; x < w; ++x) {
        std::uint32_t c = (__builtin_bswap32(in[x]) >> 8) | opaque;  // 0BGR -> ARGB
        std::memcpy(out + 4 * std::size_t(x), &c, 4);
    }
}

// Fills img with src at img's size, scaled as core scales (nearest source pixel).
void fillImage(XImage* img, const core::Surface& src, const PixelFormat& f) {
    std::optional<core::Surface> resized;
    if (src.width() != img->width || src.height() != img->height) {
        resized.emplace(img->width, img->height, src.format());
        resized->stretchFrom(src, src.bounds(), resized->bounds());
    }
    const core::Surface& scaled = resized ? *resized : src;
    Visual* v = f.visual;
    if (v->c_class != TrueColor) return fillMappedImage(img, src, scaled);
    Channel r(v->red_mask), g(v->green_mask), b(v->blue_mask);
    const auto& px = scaled.data();
    bool native = img->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
    if (native && img->bits_per_pixel == 32 && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF) {
        // The usual 24-bit visual (or the ARGB one): a row at a time, red and
        // blue swapped, the format's opaque alpha added, no per-pixel choice.
        for (int y = 0; y < img->height; ++y)
            swapRedBlue(px.data() + std::size_t(y) * img->width, img->data + y * img->bytes_per_line, img->width,
                        static_cast<std::uint32_t>(f.opaque));
        return;
    }
    for (int y = 0; y < img->height; ++y) {
        char* row = img->data + y * img->bytes_per_line;
        for (int x = 0; x < img->width; ++x) {
            unsigned long p = visualPixel(px[y * img->width + x], r, g, b) | f.opaque;
            if (native && img->bits_per_pixel == 32) reinterpret_cast<std::uint32_t*>(row)[x] = p;
            else if (native && img->bits_per_pixel == 16) reinterpret_cast<std::uint16_t*>(row)[x] = p;
            else XPutPixel(img, x, y, p);
        }
    }
}

Pixmap convert(const core::Surface& src, core::Size size, const PixelFormat& f) {
    Context& c = context();
    XImage* img = XCreateImage(c.dpy, f.visual, f.depth, ZPixmap, 0, nullptr, size.width, size.height, 32, 0);
    img->data = static_cast<char*>(std::calloc(img->bytes_per_line, size.height));
    fillImage(img, src, f);
    Pixmap pm = XCreatePixmap(c.dpy, c.root, size.width, size.height, f.depth);
    GC gc = XCreateGC(c.dpy, pm, 0, nullptr);
    XPutImage(c.dpy, pm, gc, img, 0, 0, 0, 0, size.width, size.height);
    XFreeGC(c.dpy, gc);
    XDestroyImage(img);  // frees data too
    return pm;
}

struct CachedImage {
    std::uint64_t id, generation;
    core::Size size;
    int depth;  // a picture may be shown in a window of each format
    Pixmap pixmap;
    bool kept;  // promised to its surface, which may have released its pixels
};

constexpr std::size_t kCacheSize = 8;  // the program shows two pictures; room for resizes

std::list<CachedImage>& cache() {
    static std::list<CachedImage> images;  // most recently used first
    return images;
}

CachedImage* cached(const core::Surface& src, core::Size size, int depth) {
    auto& c = cache();
    for (auto it = c.begin(); it != c.end(); ++it)
        if (it->id == src.id() && it->generation == src.generation() && it->size == size && it->depth == depth) {
            c.splice(c.begin(), c, it);
            return &c.front();
        }
    return nullptr;
}

void evictOne() {
    auto& c = cache();
    for (auto it = c.end(); it != c.begin();) {
        if ((--it)->kept) continue;
        XFreePixmap(context().dpy, it->pixmap);
        c.erase(it);
        return;
    }
}

}  // namespace

Pixmap surfacePixmap(const core::Surface& src, core::Size size, const PixelFormat& f) {
    if (CachedImage* hit = cached(src, size, f.depth)) return hit->pixmap;
    if (src.released()) return None;  // no pixels to convert
    auto& c = cache();
    for (auto it = c.begin(); it != c.end(); ++it)
        if (it->id == src.id() && it->depth == f.depth) {  // an older picture of this surface
            XFreePixmap(context().dpy, it->pixmap);
            c.erase(it);
            break;
        }
    c.push_front({src.id(), src.generation(), size, f.depth, convert(src, size, f), false});
    if (c.size() > kCacheSize) evictOne();
    return c.front().pixmap;
}

bool keepSurfacePixmap(const core::Surface& src, core::Size size, const PixelFormat& f) {
    CachedImage* hit = cached(src, size, f.depth);
    if (hit) hit->kept = true;
    return hit != nullptr;
}

void X11Painter::fillRect(const core::Rect& r, core::Color c) { draw_.fill(r, c); }

void X11Painter::drawImage(const core::Surface& src, const core::Rect& dst) {
    if (dst.empty() || src.width() <= 0 || src.height() <= 0) return;
    Pixmap pm = surfacePixmap(src, {dst.width(), dst.height()}, draw_.format());
    if (!pm) return;
    XCopyArea(context().dpy, pm, draw_.drawable(), draw_.gc(), 0, 0, dst.width(), dst.height(), dst.left, dst.top);
}

bool X11Painter::keepsImage(const core::Surface& src, core::Size size) {
    return keepSurfacePixmap(src, size, draw_.format());
}

void X11Painter::drawText(const Font& f, int x, int y, std::string_view utf8, core::Color c) {
    texts_.emplace_back(utf8);
    draw_.text(f, x, y, utf8, c);
}

}  // namespace platform::x11
