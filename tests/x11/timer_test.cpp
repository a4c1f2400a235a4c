// Timers of the event loop, on the wall clock.
#include <gtest/gtest.h>

#include "tests/x11/x11_test_support.h"

using namespace x11test;

namespace {

// Distance of t from the nearest multiple of interval.
long long phase(long long t, long long interval) {
    long long r = t % interval;
    return std::min(r, interval - r);
}

}  // namespace

TEST(Timer, TicksFallOnTheHalfSecondsOfTheWallClock) {
    auto& p = platform::current();
    std::vector<long long> ticks;
    auto id = p.startTimer(500, [&] {
        ticks.push_back(nowMs());
        if (ticks.size() == 4) p.quit();
    });
    p.run();
    p.stopTimer(id);
    ASSERT_EQ(ticks.size(), 4u);
    for (long long t : ticks) EXPECT_LT(phase(t, 500), 100) << t;
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_GT(ticks[i] - ticks[i - 1], 300);
}

TEST(Timer, TicksMissedWhileBusyAreNotMadeUp) {
    auto& p = platform::current();
    std::vector<long long> ticks;
    auto id = p.startTimer(200, [&] {
        ticks.push_back(nowMs());
        if (ticks.size() == 1) usleep(1100 * 1000);  // five deadlines pass meanwhile
        if (ticks.size() == 4) p.quit();
    });
    p.run();
    p.stopTimer(id);
    ASSERT_EQ(ticks.size(), 4u);
    // One tick after the busy one, on the next multiple, then the usual pace.
    EXPECT_GT(ticks[1] - ticks[0], 1000);
    for (std::size_t i = 2; i < ticks.size(); ++i) EXPECT_GT(ticks[i] - ticks[i - 1], 100) << i;
    for (long long t : ticks) EXPECT_LT(phase(t, 200), 60) << t;
}

TEST(Timer, StoppedTimersDoNotTickAndOthersGoOn) {
    auto& p = platform::current();
    int a = 0, b = 0;
    platform::TimerId ida = 0;
    ida = p.startTimer(20, [&] {
        if (++a == 2) p.stopTimer(ida);  // from its own tick
    });
    auto idb = p.startTimer(30, [&] {
        if (++b == 8) p.quit();
    });
    p.run();
    p.stopTimer(idb);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 8);
}

TEST(Loop, QuitBeforeRunEndsItAtOnceAndTheNextRunWorks) {
    auto& p = platform::current();
    p.quit();
    p.run();
    int ticks = 0;
    auto id = p.startTimer(10, [&] {
        if (++ticks == 3) p.quit();
    });
    p.run();
    p.stopTimer(id);
    EXPECT_EQ(ticks, 3);
}
