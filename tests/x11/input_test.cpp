// Mouse input and the move loop, driven by synthesized input (xdotool/XTest).
#include <gtest/gtest.h>

#include "tests/x11/x11_test_support.h"

using namespace x11test;
using platform::MouseEvent;

namespace {

// Runs the xdotool command while the loop goes on.
void drive(const std::string& args) {
    // The command runs as a child process while pump keeps handling events here, since the window
    // under test belongs to this same process. A command not done within 10 seconds fails the
    // check, but the ASSERT leaves only drive, so the calling test goes on to its own checks.
    Child c("xdotool " + args);
    ASSERT_TRUE(pump([&] { return c.done(); }, 10000)) << args;
    settle(100);
}

// One flag per recorded press, in order, so the length of the result also checks how many presses
// arrived: two wheel clicks must give an empty list.
std::vector<bool> doubles(const Recorder& r) {
    std::vector<bool> v;
    for (auto& m : r.presses()) v.push_back(m.shift & platform::DoubleClick);
    return v;
}

}  // namespace

TEST(Input, DoubleClicksFromServerTimesAndPositions) {
    Observer o;
    // Each row pairs the xdotool input with the double-click flag expected on each press. A press
    // that completes a double click cannot begin the next, so four quick ones give false, true,
    // false, true.
    struct Case { const char* input; std::vector<bool> want; } cases[] = {
        {"click --repeat 2 --delay 100 1", {false, true}},
        {"click --repeat 3 --delay 100 1", {false, true, false}},   // a third press starts anew
        {"click --repeat 4 --delay 100 1", {false, true, false, true}},
        {"click --repeat 2 --delay 700 1", {false, false}},         // too slow
        {"click 1 sleep 0.1 mousemove_relative 8 0 click 1", {false, false}},  // too far
        {"click 1 sleep 0.1 mousemove_relative 3 -3 click 1", {false, true}},  // near enough
        {"click 1 sleep 0.1 click 3", {false, false}},              // another button
        {"click --repeat 2 --delay 100 3", {false, true}},
        {"click 4 click 5", {}},                                    // the wheel is no button here
    };
    int n = 0;
    for (const Case& c : cases) {
        Recorder r;
        auto s = show(o, r, "dbl-" + std::to_string(n++), {300, 300, 400, 400});
        // The window spans 300 to 400 both ways, so the pointer starts at its centre and the
        // 8-pixel step still lands inside. The pause sets the first press apart from the previous
        // case's last one at the same spot.
        drive("mousemove 350 350 sleep 0.6 " + std::string(c.input));
        EXPECT_EQ(doubles(r), c.want) << c.input;
    }
}

TEST(Input, PositionsButtonsAndStateOfAPressAndRelease) {
    Observer o;
    Recorder r;
    auto s = show(o, r, "mouse-state", {100, 200, 200, 300});
    drive("mousemove 130 250 keydown shift click 3 keyup shift");
    auto p = r.presses();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].button, platform::Button::Right);
    // Relative to the window, whose corner is at 100,200: 130 - 100 = 30 and 250 - 200 = 50.
    EXPECT_EQ(p[0].pos, (core::Point{30, 50}));
    EXPECT_EQ(p[0].root, (core::Point{130, 250}));
    // X reports the button state from just before an event, yet the press is expected to include
    // its own button, and the release below to have dropped it.
    EXPECT_EQ(p[0].shift, unsigned(platform::ShiftKey | platform::RightDown));
    ASSERT_FALSE(r.mice.empty());
    EXPECT_EQ(r.mice.back().kind, MouseEvent::Release);
    EXPECT_EQ(r.mice.back().shift, unsigned(platform::ShiftKey));
}

// A click gives the window the keyboard focus (with or without a WM); then the
// Menu key and Shift+F10, and only these, ask for the context menu.
TEST(Input, TheMenuKeyAndShiftF10OfTheFocusedWindowAskForTheContextMenu) {
    Observer o;
    // Modifiers must match exactly: Shift+F10 counts, but adding Ctrl makes it 0. The last row
    // sends two separate requests and expects both.
    struct Case { const char* keys; int want; } cases[] = {
        {"shift+F10", 1}, {"Menu", 1}, {"F10", 0}, {"ctrl+shift+F10", 0}, {"alt+Menu", 0},
        {"shift+F9", 0}, {"Escape", 0}, {"Menu shift+F10", 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        Recorder r;
        auto s = show(o, r, "keys-" + std::to_string(n++), {300, 300, 400, 400});
        // Clicked, then the pointer leaves: without a WM the focus would follow it unless taken.
        drive("mousemove 350 350 sleep 0.2 click 1 sleep 0.2 mousemove 10 10 sleep 0.2 key " + std::string(c.keys));
        EXPECT_EQ(r.contextKeys, c.want) << c.keys;
    }
}

// With the focus, Escape, Return (either) and Space reach the window as keys
// with their modifiers; the menu keys and the others do not.
TEST(Input, TheClosingKeysOfTheFocusedWindowArePassedWithTheirModifiers) {
    Observer o;
    using K = platform::KeyEvent;
    struct Case { const char* keys; std::vector<K> want; } cases[] = {
        {"Escape", {{platform::KeyEscape, 0}}},
        {"Return KP_Enter", {{platform::KeyReturn, 0}, {platform::KeyReturn, 0}}},
        {"shift+space ctrl+Escape", {{platform::KeySpace, platform::ShiftKey}, {platform::KeyEscape, platform::CtrlKey}}},
        {"a F1 Menu", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        Recorder r;
        auto s = show(o, r, "closing-keys-" + std::to_string(n++), {300, 300, 400, 400});
        drive("mousemove 350 350 sleep 0.2 click 1 sleep 0.2 mousemove 10 10 sleep 0.2 key " + std::string(c.keys));
        // Must stop the test on a mismatch, as the loop below indexes r.keys by the expected
        // count.
        ASSERT_EQ(r.keys.size(), c.want.size()) << c.keys;
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(r.keys[i].key, c.want[i].key) << c.keys << " #" << i;
            EXPECT_EQ(r.keys[i].shift, c.want[i].shift) << c.keys << " #" << i;
        }
    }
}

namespace {

// A window that begins the system move on every press, as the readout does.
struct MoveFixture {
    Observer o;
    Recorder r;
    Shown s;
    int moveLoops = 0;
    explicit MoveFixture(const std::string& title) {
        r.mouseFn = [this](const MouseEvent& e) {
            if (e.kind != MouseEvent::Press) return;
            ++moveLoops;
            s.w->releaseCapture();
            s.w->systemMove(e);
        };
        s = show(o, r, title, {200, 200, 300, 260});
    }
    core::Point at() const { return o.rootPos(s.xid); }
};

}  // namespace

TEST(MoveLoop, DragMovesTheWindowByThePointersWay) {
    MoveFixture f("move-drag");
    // The steps add up to 40 across and 30 down, taking the corner from 200,200 to 240,230 with
    // the 100 by 60 size kept.
    drive("mousemove 250 230 mousedown 1 sleep 0.1 mousemove_relative 10 5 sleep 0.1 "
          "mousemove_relative 20 15 sleep 0.1 mousemove_relative 10 10 sleep 0.2 mouseup 1");
    pump([&] { return f.at() == core::Point{240, 230}; }, 1000);
    EXPECT_EQ(f.at(), (core::Point{240, 230}));
    EXPECT_EQ(f.s.w->bounds(), (core::Rect{240, 230, 340, 290}));
    ASSERT_FALSE(f.r.moves.empty());
    EXPECT_EQ(f.r.moves.back(), (core::Point{240, 230}));
}

TEST(MoveLoop, APlainClickOrDoubleClickLeavesNothingFollowingThePointer) {
    for (const char* click : {"click 1", "click --repeat 2 --delay 80 1", "click 3"}) {
        MoveFixture f(std::string("move-click ") + click);
        drive(std::string("mousemove 250 230 ") + click + " sleep 0.2 mousemove 400 500 sleep 0.2 "
              "mousemove 420 520 sleep 0.2");
        EXPECT_EQ(f.at(), (core::Point{200, 200})) << click;
        // Proves a press did reach systemMove, so the window did not stay put merely for want of
        // input.
        EXPECT_GE(f.moveLoops, 1);
        EXPECT_TRUE(f.r.moves.empty()) << click;
    }
}

TEST(MoveLoop, EscapePutsTheWindowBack) {
    Observer probe;
    if (probe.wmRunning()) GTEST_SKIP() << "the window manager's own move handles Escape";
    MoveFixture f("move-escape");
    // The window is dragged 60 pixels each way before Escape. The button is still down for the
    // last 20, which must not move it again.
    drive("mousemove 250 230 mousedown 1 sleep 0.1 mousemove_relative 30 30 sleep 0.1 "
          "mousemove_relative 30 30 sleep 0.2 key Escape sleep 0.1 mousemove_relative 20 20 sleep 0.1 mouseup 1");
    EXPECT_EQ(f.at(), (core::Point{200, 200}));
    EXPECT_EQ(f.s.w->bounds().left, 200);
    ASSERT_FALSE(f.r.moves.empty());
    EXPECT_EQ(f.r.moves.back(), (core::Point{200, 200}));
}

TEST(MoveLoop, TimersTickAndQuitEndsTheLoopDuringAMove) {
    Observer probe;
    MoveFixture f("move-timers");
    auto& p = platform::current();
    int ticks = 0;
    bool moving = false;
    // Replaces the fixture's handler. systemMove returns only when the move is over, so moving is
    // true exactly while it runs.
    f.r.mouseFn = [&](const MouseEvent& e) {
        if (e.kind != MouseEvent::Press) return;
        moving = true;
        f.s.w->systemMove(e);
        moving = false;
    };
    auto id = p.startTimer(50, [&] {
        // Ticks count only during the move; the sixth, after about 300 ms, quits while the button
        // is still held for 3 seconds, so the release cannot be what ended the loop.
        if (moving && ++ticks == 6) p.quit();
    });
    Child c("xdotool mousemove 250 230 mousedown 1 sleep 0.1 mousemove_relative 10 10 sleep 3 mouseup 1");
    p.run();  // until quit from inside the move
    p.stopTimer(id);
    EXPECT_EQ(ticks, 6);
    EXPECT_FALSE(moving);
    // Lets the child release the button before the test ends, or the next one would start with it
    // held.
    pump([&] { return c.done(); }, 5000);
}
