// Top-level windows as other clients see them: hints, state, shape, position.
#include <gtest/gtest.h>  // before X headers: X.h defines None

#include <X11/extensions/shape.h>

#include <algorithm>

#include "tests/x11/x11_test_support.h"

using namespace x11test;

namespace {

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
        ASSERT_TRUE(w->region().has_value());
        EXPECT_EQ(*w->region(), *region);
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
    EXPECT_FALSE(w->region().has_value());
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

TEST(Window, DeleteProtocolIsACloseRequest) {
    Observer o;
    Recorder r;
    auto s = show(o, r, "closing", {0, 0, 50, 50});
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = s.xid;
    e.xclient.message_type = o.atom("WM_PROTOCOLS");
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(o.atom("WM_DELETE_WINDOW"));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(o.d, s.xid, False, NoEventMask, &e);
    XFlush(o.d);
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
