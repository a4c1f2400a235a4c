// The X11 context: the display connection, colours and fonts.
// Implements: opening the display on first use (one line and exit(1) when it
// cannot be opened or is lost later), pixel values from the default colormap,
// Xft colours, Xft fonts with family fallback and no antialiasing. On a full
// colour map (8-bit screens) a colour gets the nearest cell the map holds;
// the desktop colours of menus and boxes are allocated first, so they never do.
// The nested loop and event times are the event loop's (x11_event_loop.cpp).
// Lacks: private colormaps.
#include "platform/x11/x11_context.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>

#include <X11/extensions/shape.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/x11/x11_event_loop.h"
#include "platform/x11/x11_widget_draw.h"

namespace platform::x11 {

namespace {

[[noreturn]] void die(const char* what, const char* name) {
    std::fprintf(stderr, "velmora: %s %s\n", what, name ? name : "");
    std::exit(1);
}

int onIoError(::Display* d) { die("lost the connection to display", DisplayString(d)); }

// Errors of single requests (a window gone meanwhile, focus on an unviewable
// window) are harmless to a clock; the default handler would end the program.
int onError(::Display*, XErrorEvent*) { return 0; }

class ContextX11 final : public Context {
public:
    ContextX11() {
        const char* name = std::getenv("DISPLAY");
        dpy = XOpenDisplay(nullptr);
        if (!dpy) die("cannot open display", name ? name : "(DISPLAY not set)");
        XSetIOErrorHandler(onIoError);
        XSetErrorHandler(onError);
        screen = DefaultScreen(dpy);
        root = RootWindow(dpy, screen);
        visual = DefaultVisual(dpy, screen);
        colormap = DefaultColormap(dpy, screen);
        depth = DefaultDepth(dpy, screen);
        int event = 0, error = 0;
        shape = XShapeQueryExtension(dpy, &event, &error);
        if (!shape) std::fprintf(stderr, "velmora: the X server has no SHAPE extension: the clock shows its whole rectangle\n");
        if (visual->c_class != TrueColor)
            for (core::Color c : widget::Palette) pixel(c);
    }

    unsigned long pixel(core::Color c) override {
        auto it = pixels_.find(c);
        if (it != pixels_.end()) return it->second;
        if (visual->c_class == TrueColor && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
            visual->blue_mask == 0xFF) {
            // A true-colour 8-8-8 visual holds every colour exactly: no round trip to allocate it.
            unsigned long p = core::red(c) << 16 | core::green(c) << 8 | core::blue(c);
            return pixels_.emplace(c, p).first->second;
        }
        XColor xc{};
        xc.red = core::red(c) * 257;
        xc.green = core::green(c) * 257;
        xc.blue = core::blue(c) * 257;
        xc.flags = DoRed | DoGreen | DoBlue;
        unsigned long p = XAllocColor(dpy, colormap, &xc) ? xc.pixel : nearestCell(c);
        pixels_.emplace(c, p);
        return p;
    }

    const XftColor& xftColor(core::Color c) override {
        auto it = xftColors_.find(c);
        if (it != xftColors_.end()) return it->second;
        XRenderColor rc{static_cast<unsigned short>(core::red(c) * 257),
                        static_cast<unsigned short>(core::green(c) * 257),
                        static_cast<unsigned short>(core::blue(c) * 257), 0xffff};
        XftColor xc{};
        if (!XftColorAllocValue(dpy, visual, colormap, &rc, &xc)) {
            xc.pixel = pixel(c);  // a full colour map: the nearest cell
            xc.color = rc;
        }
        return xftColors_.emplace(c, xc).first->second;
    }

    XftFont* font(const Font& f) override {
        auto key = std::make_tuple(f.family, f.pixelHeight, f.bold);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        XftFont* font = openFont(f);
        fonts_.emplace(key, font);
        return font;
    }

    void modalLoop(const std::function<bool(XEvent&)>& claim, const std::function<bool()>& done) override {
        eventLoop().modalLoop(claim, done);
    }

    Time lastEventTime() const override { return eventLoop().lastEventTime(); }

private:
    std::unordered_map<core::Color, unsigned long> pixels_;

    // The cell of a full colour map nearest to c, shared (counted as ours) when
    // it is a read-only one, so its owner cannot change it under us.
    unsigned long nearestCell(core::Color c) {
        int n = visual->map_entries;
        if (n <= 0) return BlackPixel(dpy, screen);
        std::vector<XColor> cells(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) cells[i].pixel = static_cast<unsigned long>(i);
        XQueryColors(dpy, colormap, cells.data(), n);
        auto dist = [&](const XColor& x) {
            long dr = long(x.red >> 8) - long(core::red(c)), dg = long(x.green >> 8) - long(core::green(c)),
                 db = long(x.blue >> 8) - long(core::blue(c));
            return 3 * dr * dr + 4 * dg * dg + 2 * db * db;  // green weighs most, blue least, as the eye sees them
        };
        XColor best = *std::min_element(cells.begin(), cells.end(),
                                        [&](const XColor& a, const XColor& b) { return dist(a) < dist(b); });
        best.flags = DoRed | DoGreen | DoBlue;
        unsigned long p = best.pixel;
        return XAllocColor(dpy, colormap, &best) ? best.pixel : p;
    }
    std::unordered_map<core::Color, XftColor> xftColors_;
    std::map<std::tuple<std::string, int, bool>, XftFont*> fonts_;

    // All families in one pattern: fontconfig takes the first one installed,
    // and both fallbacks cover Cyrillic.
    XftFont* openFont(const Font& f) {
        fontconfigReady();
        FcPattern* p = FcPatternCreate();
        for (const char* family : {f.family.c_str(), "Liberation Sans", "DejaVu Sans"})
            if (*family) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcPatternAddDouble(p, FC_PIXEL_SIZE, f.pixelHeight > 0 ? f.pixelHeight : 11);
        FcPatternAddInteger(p, FC_WEIGHT, f.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddBool(p, FC_ANTIALIAS, FcFalse);  // crisp and identical on every run
        // XRender composites glyphs onto colour-mapped pixels with a black box
        // around each: there, glyphs are drawn by the core protocol in the pixel.
        const FcBool render = visual->c_class == TrueColor ? FcTrue : FcFalse;
        FcPatternAddBool(p, XFT_RENDER, render);
        FcResult result;
        FcPattern* match = XftFontMatch(dpy, screen, p, &result);
        FcPatternDestroy(p);
        XftFont* font = match ? XftFontOpenPattern(dpy, match) : nullptr;
        if (!font) {
            if (match) FcPatternDestroy(match);
            font = XftFontOpen(dpy, screen, XFT_FAMILY, XftTypeString, "sans", XFT_PIXEL_SIZE, XftTypeDouble,
                               11.0, XFT_RENDER, XftTypeBool, render, nullptr);
        }
        return font;
    }
};

}  // namespace

namespace {
// Reading fontconfig's configuration is most of the start-up time; it runs
// beside the reading of the forms and is waited for when the first font is
// needed. The thread gets a stack of our own, unmapped when it ends, and
// allocates from the one malloc arena, so nothing of it stays resident.
struct FontconfigLoader {
    static constexpr std::size_t kStack = 1 << 20;
    pthread_t thread{};
    void* stack = nullptr;
    bool running = false;

    FontconfigLoader() {
        mallopt(M_ARENA_MAX, 1);
        stack = mmap(nullptr, kStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        if (stack != MAP_FAILED && pthread_attr_setstack(&attr, stack, kStack) == 0)
            running = pthread_create(&thread, &attr, [](void*) -> void* { FcInit(); return nullptr; }, nullptr) == 0;
        pthread_attr_destroy(&attr);
    }
    void wait() {
        if (running) pthread_join(thread, nullptr);
        running = false;
        if (stack != MAP_FAILED && stack) munmap(stack, kStack);
        stack = nullptr;
    }
};

FontconfigLoader& fontconfigLoader() {
    static FontconfigLoader loader;
    return loader;
}
}  // namespace

void startFontconfig() { fontconfigLoader(); }

void fontconfigReady() { fontconfigLoader().wait(); }

Context& context() {
    static ContextX11 instance;
    return instance;
}

}  // namespace platform::x11
