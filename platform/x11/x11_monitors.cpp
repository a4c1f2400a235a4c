// The monitor list and the monitor of a point; see x11_monitors.h.
#include "platform/x11/x11_monitors.h"

#include <X11/extensions/Xrandr.h>

#include <climits>

#include "platform/x11/x11_context.h"

namespace platform::x11 {

namespace {

core::Rect wholeScreen(::Display* dpy, int screen) { return {0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen)}; }

core::Rect wholeScreen() {
    Context& c = context();
    return wholeScreen(c.dpy, c.screen);
}

// Squared distance, enough for comparing and free of roots. Right and bottom are exclusive, hence
// the + 1: with right = 1920, x = 1919 gives dx 0 and x = 1920 gives 1, so 0 means p lies inside.
long distanceTo(const core::Rect& r, core::Point p) {
    long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

}  // namespace

std::vector<Monitor> monitorsOf(::Display* dpy, int screen) {
    std::vector<Monitor> out;
    int eventBase, errorBase, n = 0;
    if (XRRQueryExtension(dpy, &eventBase, &errorBase)) {
        XRRMonitorInfo* m = XRRGetMonitors(dpy, RootWindow(dpy, screen), True, &n);
        // A null list skips the loop and leaves `out` empty for the fallback below.
        for (int i = 0; m && i < n; ++i)
            out.push_back({{m[i].x, m[i].y, m[i].x + m[i].width, m[i].y + m[i].height}});
        if (m) XRRFreeMonitors(m);
    }
    if (out.empty()) out.push_back({wholeScreen(dpy, screen)});
    return out;
}

std::vector<Monitor> monitors() {
    Context& c = context();
    return monitorsOf(c.dpy, c.screen);
}

core::Rect monitorAt(core::Point p) {
    core::Rect best = wholeScreen();
    long bestDist = LONG_MAX;
    for (const Monitor& m : monitors()) {
        long d = distanceTo(m.area, p);
        // Strictly less, so of monitors equally near, such as mirrored ones that both hold p, the
        // first listed wins. Empty areas are passed over; if all are empty, `best` stays the whole
        // screen.
        if (!m.area.empty() && d < bestDist) { best = m.area; bestDist = d; }
    }
    return best;
}

}  // namespace platform::x11
