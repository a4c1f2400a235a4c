// The X11 context: the display connection and colours.
// Implements: opening the display on first use (one line and exit(1) when it
// cannot be opened or is lost later), the density factor (held to what lets
// the clock fit on a monitor), pixel values from the default colormap.
// Fonts are the text's (x11_text.cpp, x11_font_stack.cpp). On a full
// colour map (8-bit screens) a colour gets the nearest cell the map holds;
// the desktop colours of menus and boxes are allocated first, so they never do.
// The nested loop and event times are the event loop's (x11_event_loop.cpp).
// Where a compositing manager runs, the 32-bit ARGB visual and a colormap of
// its own for the program's windows.
// Lacks: private colormaps for the default visual; following a compositing
// manager that starts or stops later. A window's visual is fixed when it is
// made, and it need not change: should the compositor go, the X server cuts
// an ARGB window by its SHAPE bounding region as it cuts any; should one
// start, X11 compositing managers show a shaped window cut as well.
#include "platform/x11/x11_context.h"

#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "core/display_scale.h"
#include "platform/x11/x11_event_loop.h"
#include "platform/x11/x11_monitors.h"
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

class X11Context final : public Context {
public:
    X11Context() {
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
        blended = blendedFormat();
        // The root window's RESOURCE_MANAGER as it was at the connection: read once.
        // The factor is held to what lets the whole clock fit on a monitor.
        const char* db = XResourceManagerString(dpy);
        const char* gdk = std::getenv("GDK_SCALE");
        std::vector<core::Size> screens;
        for (const Monitor& m : monitorsOf(dpy, screen)) screens.push_back({m.area.width(), m.area.height()});
        scale = core::displayScale(db ? std::optional<std::string_view>(db) : std::nullopt,
                                   gdk ? std::optional<std::string_view>(gdk) : std::nullopt, screens);
    }

    unsigned long pixel(core::Color c) override {
        auto it = pixels_.find(c);
        if (it != pixels_.end()) return it->second;
        if (rgb888(visual)) {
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

    void modalLoop(const std::function<bool(XEvent&)>& claim, const std::function<bool()>& done) override {
        eventLoop().modalLoop(claim, done);
    }

    Time lastEventTime() const override { return eventLoop().lastEventTime(); }

private:
    std::unordered_map<core::Color, unsigned long> pixels_;

    bool rgb888(const Visual* v) const {
        return v->c_class == TrueColor && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
    }

    // The ARGB format, when a compositing manager blends windows by their
    // alpha. Only beside a 24-bit 8-8-8 default visual: a pixel of it is then
    // the ARGB pixel without alpha, so one colour cache serves both; 16- and
    // 8-bit screens keep their own paths.
    std::optional<PixelFormat> blendedFormat() {
        char name[32];
        std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", screen);
        if (XGetSelectionOwner(dpy, XInternAtom(dpy, name, False)) == None) return std::nullopt;
        if (depth != 24 || !rgb888(visual)) return std::nullopt;
        XVisualInfo want{};
        if (!XMatchVisualInfo(dpy, screen, 32, TrueColor, &want) || !rgb888(want.visual)) return std::nullopt;
        PixelFormat f;
        f.visual = want.visual;
        f.depth = 32;
        f.colormap = XCreateColormap(dpy, root, want.visual, AllocNone);
        f.opaque = 0xFF000000UL;
        return f;
    }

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
};

}  // namespace

Context& context() {
    static X11Context instance;
    return instance;
}

}  // namespace platform::x11
