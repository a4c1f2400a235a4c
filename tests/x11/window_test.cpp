// Top-level windows as other clients see them: hints, state, shape, position.
#include <gtest/gtest.h>  // before X headers: X.h defines None

#include <X11/extensions/shape.h>

#include <algorithm>
#include <climits>

#include "platform/x11/x11_context.h"
#include "platform/x11/x11_window.h"
#include "tests/x11/x11_test_support.h"

using namespace x11test;

namespace {

// The region the backend paints and takes input in; the seam does not give it back.
std::optional<core::Region> regionOf(platform::Window& w) { return static_cast<platform::x11::X11Window&>(w).region(); }

bool hasState(const Observer& o, ::Window w, const char* state) {
    auto v = o.longs(w, "_NET_WM_STATE");
    return std::find(v.begin(), v.end(), o.atom(state)) != v.end();
}

core::Region shapeOf(const Observer& o, ::Window w, int kind) {
    int count = 0, ordering = 0;
    XRectangle* r = XShapeGetRectangles(o.d, w, kind, &count, &ordering);
    core::Region out;
    for (int i = 0; i < count; ++i)
        out = out.united(core::Region({r[i].x, r[i].y, r[i].x + r[i].width, r[i].y + r[i].height}));
    if (r) XFree(r);
    return out;
}

core::Region disc(int cx, int cy, int radius) {
    core::Region::Builder b;
    for (int y = cy - radius; y < cy + radius; ++y) {
        int dy = y - cy, dx = 0;
        while ((dx + 1) * (dx + 1) + dy * dy <= radius * radius) ++dx;
        b.addRun(y, cx - dx, cx + dx);
    }
    return b.finish();
}

core::Size geometryOf(const Observer& o, Drawable d) {
    ::Window root;
    int x, y;
    unsigned w = 0, h = 0, bw, depth;
    if (!d || !XGetGeometry(o.d, d, &root, &x, &y, &w, &h, &bw, &depth)) return {};
    return {static_cast<int>(w), static_cast<int>(h)};
}

Drawable backBufferOf(const platform::Window& w) {
    auto* x = dynamic_cast<const platform::x11::X11Window*>(&w);
    return x ? x->backBuffer() : 0;
}

// Two raw pixels of a window: its top-left and bottom-right corners.
std::pair<unsigned long, unsigned long> corners(const Observer& o, ::Window w, core::Size s) {
    XImage* img = XGetImage(o.d, w, 0, 0, s.width, s.height, AllPlanes, ZPixmap);
    if (!img) return {~0ul, ~0ul};
    std::pair<unsigned long, unsigned long> v{XGetPixel(img, 0, 0), XGetPixel(img, s.width - 1, s.height - 1)};
    XDestroyImage(img);
    return v;
}

// The WM's close request, as a WM sends it.
void sendCloseRequest(const Observer& o, ::Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = o.atom("WM_PROTOCOLS");
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(o.atom("WM_DELETE_WINDOW"));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(o.d, w, False, NoEventMask, &e);
    XFlush(o.d);
}

// A window that paints itself in one colour with a text, like the readout
// that changes each tick; repaint() draws the next text in the next colour.
struct Ticking {
    Observer& o;
    Recorder r;
    Shown s;
    core::Size size;
    int tick = 0;
    Ticking(Observer& obs, const std::string& title, core::Rect at) : o(obs), size{at.width(), at.height()} {
        r.paintFn = [this](platform::Painter& p, const core::Rect&) {
            p.fillRect({0, 0, size.width, size.height}, tick % 2 ? core::rgb(200, 40, 40) : core::rgb(40, 40, 200));
            p.drawText({"Liberation Sans", 11}, 2, 2, "tick " + std::to_string(tick), core::rgb(255, 255, 255));
        };
        s = show(o, r, title, at);
    }
    // True when the next text reached the window's property.
    bool repaint() {
        ++tick;
        s.w->invalidate({0, 0, size.width, size.height});
        std::string want = "tick " + std::to_string(tick);
        return pump([&] { return o.text(s.xid, "_VELMORA_TEXT") == want; });
    }
    // Every event sent before it has been handled once the close request arrives.
    bool drain() {
        int before = r.closes;
        sendCloseRequest(o, s.xid);
        return pump([&] { return r.closes > before; });
    }
};

}  // namespace

TEST(Window, SkipTaskbarStateIsSetBeforeAndKeptAfterMap) {
    Observer o;
    Recorder r;
    auto w = platform::current().createWindow({{30, 30, 90, 90}, false, true, "skip-before"}, r);
    settle(20);
    ::Window x = o.find("skip-before");
    ASSERT_NE(x, 0u);
    EXPECT_TRUE(hasState(o, x, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(hasState(o, x, "_NET_WM_STATE_SKIP_PAGER"));
    w->setVisible(true);
    ASSERT_TRUE(pump([&] { return o.viewable(x); }));
    settle(50);
    EXPECT_TRUE(hasState(o, x, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(hasState(o, x, "_NET_WM_STATE_SKIP_PAGER"));
}

TEST(Window, SkipTaskbarTurnedOnAfterMapReachesTheState) {
    Observer o;
    Recorder r;
    auto w = platform::current().createWindow({{30, 30, 90, 90}, false, false, "skip-later"}, r);
    w->setVisible(true);
    ::Window x = 0;
    ASSERT_TRUE(pump([&] { return (x = o.find("skip-later")) && o.viewable(x); }));
    EXPECT_FALSE(hasState(o, x, "_NET_WM_STATE_SKIP_TASKBAR"));
    w->setSkipTaskbar(true);
    EXPECT_TRUE(pump([&] {
        return hasState(o, x, "_NET_WM_STATE_SKIP_TASKBAR") && hasState(o, x, "_NET_WM_STATE_SKIP_PAGER");
    }));
}

TEST(Window, HintsNameTheProgramAndAskForNoFrameWhenUndecorated) {
    Observer o;
    Recorder r;
    struct Case { bool decorated; bool region; unsigned long decorations; } cases[] = {
        {true, false, 1}, {false, false, 0}, {true, true, 0}};
    int n = 0;
    for (const Case& c : cases) {
        std::string title = "hints-" + std::to_string(n++) + " Часы";
        auto w = platform::current().createWindow({{0, 0, 40, 40}, c.decorated, true, title}, r);
        core::Region shape({0, 0, 20, 20});
        if (c.region) w->setRegion(&shape);
        settle(20);
        ::Window x = o.find(title);
        ASSERT_NE(x, 0u) << title;
        auto mwm = o.longs(x, "_MOTIF_WM_HINTS");
        ASSERT_EQ(mwm.size(), 5u);
        EXPECT_EQ(mwm[2], c.decorations) << title;
        XClassHint ch{};
        ASSERT_TRUE(XGetClassHint(o.d, x, &ch));
        EXPECT_STREQ(ch.res_name, "velmora");
        EXPECT_STREQ(ch.res_class, "Velmora");
        XFree(ch.res_name);
        XFree(ch.res_class);
        EXPECT_EQ(o.longs(x, "_NET_WM_PID"), std::vector<unsigned long>{static_cast<unsigned long>(getpid())});
    }
}

TEST(Window, RegionIsTheBoundingAndTheInputShape) {
    Observer o;
    Recorder r;
    core::Region cross = core::Region({48, 0, 90, 297})
                             .united(core::Region({0, 60, 186, 180}))
                             .united(core::Region({20, 40, 146, 220}));
    core::Region ring = disc(60, 60, 50).subtracted(disc(60, 60, 20));
    core::Region tiles = core::Region({0, 0, 93, 150}).united(core::Region({93, 150, 186, 297}));
    const core::Region* cases[] = {&cross, &ring, &tiles};
    int n = 0;
    for (const core::Region* region : cases) {
        std::string title = "shape-" + std::to_string(n++);
        auto w = platform::current().createWindow({{10, 10, 196, 307}, true, true, title}, r);
        w->setRegion(region);
        settle(20);
        ::Window x = o.find(title);
        ASSERT_NE(x, 0u);
        // Shaped before the first map: no rectangle ever shows.
        EXPECT_EQ(shapeOf(o, x, ShapeBounding), *region) << title;
        EXPECT_EQ(shapeOf(o, x, ShapeInput), *region) << title;
        ASSERT_TRUE(regionOf(*w).has_value());
        EXPECT_EQ(*regionOf(*w), *region);
    }
}

TEST(Window, RemovingTheRegionUnshapesTheWindow) {
    Observer o;
    Recorder r;
    auto w = platform::current().createWindow({{10, 10, 110, 110}, false, true, "unshape"}, r);
    core::Region small({10, 10, 20, 20});
    w->setRegion(&small);
    w->setRegion(nullptr);
    settle(20);
    ::Window x = o.find("unshape");
    ASSERT_NE(x, 0u);
    Bool bShaped = True, cShaped = True;
    int bx, by, cx, cy;
    unsigned bw, bh, cw, ch;
    XShapeQueryExtents(o.d, x, &bShaped, &bx, &by, &bw, &bh, &cShaped, &cx, &cy, &cw, &ch);
    EXPECT_FALSE(bShaped);
    EXPECT_FALSE(regionOf(*w).has_value());
}

// On a server without the SHAPE extension (the flag the context sets at start)
// the window keeps its whole rectangle and sends no shape requests.
TEST(Window, WithoutTheShapeExtensionTheWindowShowsItsRectangle) {
    Observer o;
    Recorder r;
    platform::x11::context().shape = false;
    auto w = platform::current().createWindow({{10, 10, 110, 110}, false, true, "no-shape"}, r);
    core::Region small({10, 10, 20, 20});
    w->setRegion(&small);
    settle(20);
    platform::x11::context().shape = true;
    ::Window x = o.find("no-shape");
    ASSERT_NE(x, 0u);
    Bool bShaped = True, cShaped = True;
    int bx, by, cx, cy;
    unsigned bw, bh, cw, ch;
    XShapeQueryExtents(o.d, x, &bShaped, &bx, &by, &bw, &bh, &cShaped, &cx, &cy, &cw, &ch);
    EXPECT_FALSE(bShaped);
    EXPECT_EQ(*regionOf(*w), small);  // the region is still the window's, for painting and input
}

TEST(Window, ShapedWindowOffTheScreenEdgeReportsNegativePosition) {
    Observer o;
    Recorder r;
    auto w = platform::current().createWindow({{-20, -7, 80, 93}, true, true, "negative"}, r);
    core::Region shape = disc(50, 50, 40);
    w->setRegion(&shape);
    w->setVisible(true);
    ::Window x = 0;
    ASSERT_TRUE(pump([&] { return (x = o.find("negative")) && o.viewable(x); }));
    settle(100);
    EXPECT_EQ(o.rootPos(x), (core::Point{-20, -7}));
    EXPECT_EQ(w->bounds(), (core::Rect{-20, -7, 80, 93}));
    EXPECT_EQ(w->clientSize(), (core::Size{100, 100}));

    w->setBounds({-50, 30, 50, 130});
    EXPECT_TRUE(pump([&] { return o.rootPos(x) == core::Point{-50, 30}; }));
    EXPECT_EQ(w->bounds(), (core::Rect{-50, 30, 50, 130}));
    EXPECT_TRUE(r.moves.empty()) << "our own moves are not reported as the system's";
}

TEST(Window, MoveByAnotherClientIsReported) {
    Observer o;
    Recorder r;
    auto s = show(o, r, "moved-by-other", {100, 100, 160, 160});
    // Without a WM an outside move reaches the window directly; with one, the
    // WM carries it out after a request.
    XMoveWindow(o.d, s.xid, 140, 120);
    XFlush(o.d);
    ASSERT_TRUE(pump([&] { return s.w->bounds().left == 140 && s.w->bounds().top == 120; }));
    ASSERT_FALSE(r.moves.empty());
    EXPECT_EQ(r.moves.back(), (core::Point{140, 120}));
}

// Any client may send a ConfigureNotify. Window managers send them to tell a
// move (ICCCM): the position is taken; the size never is, so neither a tiny
// size (the readout would stop showing) nor a huge one (a back buffer of
// gigabytes in the server) reaches the painting.
TEST(Window, SyntheticConfigureNotifyMovesButNeverResizes) {
    Observer o;
    const core::Rect at{100, 100, 220, 190};
    struct Case { int width, height; core::Point pos; } cases[] = {
        {1, 1, {100, 100}}, {0, 0, {100, 100}}, {100, 100, {100, 100}}, {32767, 32767, {100, 100}},
        {120, 90, {140, 120}}, {1, 1, {-30, 250}}};
    int n = 0;
    for (const Case& c : cases) {
        std::string what = "synthetic " + std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                           std::to_string(c.pos.x) + "," + std::to_string(c.pos.y);
        Ticking t(o, "synthetic-" + std::to_string(n++), at);
        ASSERT_NE(t.s.xid, 0u) << what;
        ASSERT_TRUE(t.repaint()) << what;
        auto before = corners(o, t.s.xid, t.size);

        XEvent e{};
        e.xconfigure.type = ConfigureNotify;
        e.xconfigure.event = e.xconfigure.window = t.s.xid;
        e.xconfigure.x = c.pos.x, e.xconfigure.y = c.pos.y;
        e.xconfigure.width = c.width, e.xconfigure.height = c.height;
        XSendEvent(o.d, t.s.xid, False, StructureNotifyMask, &e);
        XFlush(o.d);
        ASSERT_TRUE(t.drain()) << what;

        EXPECT_EQ(t.s.w->bounds(), (core::Rect{c.pos.x, c.pos.y, c.pos.x + 120, c.pos.y + 90})) << what;
        EXPECT_EQ(t.s.w->clientSize(), t.size) << what;
        auto moved = c.pos == core::Point{100, 100} ? std::vector<core::Point>{} : std::vector<core::Point>{c.pos};
        EXPECT_EQ(t.r.moves, moved) << what;

        // The readout goes on painting the whole window from a buffer of the window's size.
        ASSERT_TRUE(t.repaint()) << what << ": the next paint never showed";
        EXPECT_EQ(t.r.paints.back(), (core::Rect{0, 0, 120, 90})) << what;
        EXPECT_EQ(geometryOf(o, backBufferOf(*t.s.w)), t.size) << what;
        EXPECT_EQ(geometryOf(o, t.s.xid), t.size) << what;
        auto after = corners(o, t.s.xid, t.size);
        EXPECT_EQ(after.first, after.second) << what << ": the far corner was not painted";
        EXPECT_NE(after.second, before.second) << what << ": the far corner kept the old paint";
    }
}

// What a false report told the program is corrected when it asks the server,
// as the clock does at the end of each drag: stored, the false place would
// open the clock out of sight at the next start.
TEST(Window, ActualBoundsAreTheServersAfterAFalseReport) {
    Observer o;
    const core::Rect at{100, 100, 220, 190};
    int n = 0;
    for (core::Point claimed : {core::Point{30000, -20000}, core::Point{140, 120}, core::Point{100, 100}}) {
        std::string what = "claimed " + std::to_string(claimed.x) + "," + std::to_string(claimed.y);
        Ticking t(o, "false-report-" + std::to_string(n++), at);
        ASSERT_NE(t.s.xid, 0u) << what;
        XEvent e{};
        e.xconfigure.type = ConfigureNotify;
        e.xconfigure.event = e.xconfigure.window = t.s.xid;
        e.xconfigure.x = claimed.x, e.xconfigure.y = claimed.y;
        e.xconfigure.width = at.width(), e.xconfigure.height = at.height();
        XSendEvent(o.d, t.s.xid, False, StructureNotifyMask, &e);
        XFlush(o.d);
        ASSERT_TRUE(t.drain()) << what;
        std::size_t told = t.r.moves.size();
        EXPECT_EQ(t.s.w->actualBounds(), at) << what;
        EXPECT_EQ(t.s.w->bounds(), at) << what;
        if (claimed == core::Point{100, 100}) {
            EXPECT_EQ(t.r.moves.size(), told) << what << ": nothing to correct, nothing told";
        } else {
            ASSERT_EQ(t.r.moves.size(), told + 1) << what;
            EXPECT_EQ(t.r.moves.back(), (core::Point{100, 100})) << what << ": the program is told the real place";
        }
        EXPECT_EQ(o.rootPos(t.s.xid), (core::Point{100, 100})) << what;
    }
}

// Asked at once after the program's own move, the place is the one the move
// reached: under a window manager too, which carries the move out in its own
// time, after the request has reached the server.
TEST(Window, ActualBoundsRightAfterAMoveAreTheMovedPlace) {
    Observer o;
    Recorder r;
    auto s = show(o, r, "moved-then-asked", {100, 100, 160, 160});
    ASSERT_NE(s.xid, 0u);
    for (core::Point to : {core::Point{300, 200}, core::Point{320, 210}, core::Point{40, 60}}) {
        core::Rect want{to.x, to.y, to.x + 60, to.y + 60};
        s.w->setBounds(want);
        EXPECT_EQ(s.w->actualBounds(), want);
        EXPECT_EQ(o.rootPos(s.xid), to);
    }
    settle(100);
    EXPECT_EQ(s.w->bounds(), (core::Rect{40, 60, 100, 120})) << "no late answer moved it back";
}

// A window manager that refuses a move (as a tiling compositor's X server does
// for a floating window's own moves): the observer takes the root's redirect,
// so the program's move reaches it as a request it never carries out.
TEST(Window, ActualBoundsAreTheServersWhenAMoveIsRefused) {
    Observer o;
    if (o.wmRunning()) GTEST_SKIP() << "a window manager holds the redirect";
    Recorder r;
    const core::Rect at{100, 100, 160, 160};
    auto s = show(o, r, "refused-move", at);
    ASSERT_NE(s.xid, 0u);
    XSelectInput(o.d, DefaultRootWindow(o.d), SubstructureRedirectMask);
    XSync(o.d, False);
    s.w->setBounds({300, 200, 360, 260});
    EXPECT_EQ(s.w->bounds(), (core::Rect{300, 200, 360, 260})) << "what was asked";
    EXPECT_EQ(s.w->actualBounds(), at);
    EXPECT_EQ(s.w->bounds(), at);
    ASSERT_FALSE(r.moves.empty());
    EXPECT_EQ(r.moves.back(), (core::Point{100, 100}));
    XEvent e;
    bool requested = false;
    while (XCheckTypedEvent(o.d, ConfigureRequest, &e)) requested = requested || e.xconfigurerequest.window == s.xid;
    EXPECT_TRUE(requested) << "the move went to the redirecting client";
    XSelectInput(o.d, DefaultRootWindow(o.d), NoEventMask);
    XSync(o.d, False);
}

// Another client (or a WM) that really resizes the window: the program asks
// for its own size again, and paints at that size meanwhile.
TEST(Window, ResizedByAnotherClientTakesItsOwnSizeBack) {
    Observer o;
    const core::Size sizes[] = {{1, 1}, {300, 40}, {32767, 32767}};
    int n = 0;
    for (core::Size to : sizes) {
        std::string what = "resized to " + std::to_string(to.width) + "x" + std::to_string(to.height);
        Ticking t(o, "resized-" + std::to_string(n++), {100, 100, 220, 190});
        ASSERT_NE(t.s.xid, 0u) << what;
        XSelectInput(o.d, t.s.xid, StructureNotifyMask);
        XResizeWindow(o.d, t.s.xid, to.width, to.height);
        XFlush(o.d);
        bool seen = false;
        XEvent e;
        // A WM gets the request instead and may refuse it outright, as the
        // window's fixed size asks; without one the resize happens and is undone.
        bool refusable = o.wmRunning();
        auto settled = [&] {
            while (XCheckTypedWindowEvent(o.d, t.s.xid, ConfigureNotify, &e))
                if (!e.xconfigure.send_event && core::Size{e.xconfigure.width, e.xconfigure.height} == to) seen = true;
            return (seen || refusable) && geometryOf(o, t.s.xid) == t.size;
        };
        if (refusable) pump([] { return false; }, 500);  // time for the WM to answer
        EXPECT_TRUE(pump(settled)) << what << ": now " << geometryOf(o, t.s.xid).width << "x" << geometryOf(o, t.s.xid).height;
        EXPECT_TRUE(seen || refusable) << what << ": the resize never happened";
        ASSERT_TRUE(t.repaint()) << what;
        EXPECT_EQ(t.r.paints.back(), (core::Rect{0, 0, 120, 90})) << what;
        EXPECT_EQ(t.s.w->clientSize(), t.size) << what;
        EXPECT_EQ(geometryOf(o, backBufferOf(*t.s.w)), t.size) << what;
        // A WM may also move a window it was asked to make larger than the screen: that place is its own.
        core::Point p{t.s.w->bounds().left, t.s.w->bounds().top};
        EXPECT_TRUE(pump([&] { p = {t.s.w->bounds().left, t.s.w->bounds().top}; return p == o.rootPos(t.s.xid); }))
            << what << ": the window thinks it is at " << p.x << "," << p.y;
        if (!o.wmRunning()) {
            EXPECT_EQ(p, (core::Point{100, 100})) << what;
        }
    }
}

// X coordinates are 16-bit: a stored place is taken as it is, without a test
// against the screen, but limited so that the window's rectangle stays
// representable (left >= -32768, right <= 32767); it never wraps. The program
// is told where the window really is.
TEST(Window, PositionsAreLimitedToWhatXCanPlace) {
    Observer o;
    constexpr int kW = 120, kH = 90;
    struct Case { int stored, placedX, placedY; } cases[] = {
        {100, 100, 100},          {-20, -20, -20},          {40000, 32767 - kW, 32767 - kH},
        {-40000, -32768, -32768}, {32767, 32767 - kW, 32767 - kH}, {32647, 32647, 32647},
        {-32768, -32768, -32768}, {INT_MAX, 32767 - kW, 32767 - kH}, {INT_MIN, -32768, -32768}};
    // The right and bottom edges as the framework gives them: left + width, in
    // two's complement near INT_MAX.
    auto rect = [](int x, int y) {
        auto end = [](int v, int d) { return static_cast<int>(static_cast<unsigned>(v) + static_cast<unsigned>(d)); };
        return core::Rect{x, y, end(x, kW), end(y, kH)};
    };
    auto realPos = [&](::Window x) {
        ::Window root, child;
        int px = 0, py = 0;
        unsigned w, h, bw, depth;
        XGetGeometry(o.d, x, &root, &px, &py, &w, &h, &bw, &depth);
        XTranslateCoordinates(o.d, x, root, 0, 0, &px, &py, &child);
        return core::Point{px, py};
    };
    int n = 0;
    for (const Case& c : cases) {
        for (int axis = 0; axis < 2; ++axis) {
            const char* which = axis ? "Y=" : "X=";
            std::string what = which + std::to_string(c.stored);
            core::Point want = axis ? core::Point{10, c.placedY} : core::Point{c.placedX, 10};
            core::Rect asked = axis ? rect(10, c.stored) : rect(c.stored, 10);
            bool limited = !(want == core::Point{asked.left, asked.top});

            // At creation.
            Recorder r;
            std::string title = "placed-" + std::to_string(n++);
            auto w = platform::current().createWindow({asked, false, true, title}, r);
            settle(10);
            ::Window x = o.find(title);
            ASSERT_NE(x, 0u) << what;
            EXPECT_EQ(w->bounds(), (core::Rect{want.x, want.y, want.x + kW, want.y + kH})) << "created at " << what;
            EXPECT_EQ(realPos(x), want) << "created at " << what;
            EXPECT_EQ(r.moves, limited ? std::vector<core::Point>{want} : std::vector<core::Point>{}) << what;

            // Moved there later, as the settings file is read after the window exists.
            Recorder r2;
            auto w2 = platform::current().createWindow({rect(50, 50), false, true, title + "b"}, r2);
            w2->setBounds(asked);
            ::Window x2 = 0;
            EXPECT_TRUE(pump([&] { return (x2 = o.find(title + "b")) && realPos(x2) == want; }))
                << "moved to " << what << ": at " << realPos(x2).x << "," << realPos(x2).y;
            EXPECT_EQ(w2->bounds(), (core::Rect{want.x, want.y, want.x + kW, want.y + kH})) << "moved to " << what;
            EXPECT_EQ(w2->clientSize(), (core::Size{kW, kH})) << what;
            EXPECT_EQ(r2.moves, limited ? std::vector<core::Point>{want} : std::vector<core::Point>{}) << what;
        }
    }
}

TEST(Window, DeleteProtocolIsACloseRequest) {
    Observer o;
    Recorder r;
    auto s = show(o, r, "closing", {0, 0, 50, 50});
    sendCloseRequest(o, s.xid);
    EXPECT_TRUE(pump([&] { return r.closes == 1; }));
}

TEST(Screen, FactsOfTheDefaultScreen) {
    Observer o;
    auto s = platform::current().screen();
    EXPECT_EQ(s.size, (core::Size{DisplayWidth(o.d, 0), DisplayHeight(o.d, 0)}));
    EXPECT_EQ(s.depth, DefaultDepth(o.d, 0));
    ASSERT_FALSE(s.monitors.empty());
    EXPECT_EQ(s.monitors[0].area, (core::Rect{0, 0, s.size.width, s.size.height}));
}
