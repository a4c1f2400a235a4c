// Timers of the event loop, on the wall clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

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

// The wall clock set back and forward while the loop sleeps. Run by
// tests/scripts/x11_backend_test.sh under libfaketime, with the offset file in
// VELMORA_FAKETIME_FILE and the monotonic clock left real (DONT_FAKE_MONOTONIC=1).
TEST(Timer, TicksGoOnWhenTheClockIsSetBackOrForward) {
    const char* file = std::getenv("VELMORA_FAKETIME_FILE");
    if (!file) GTEST_SKIP() << "run by tests/scripts/x11_backend_test.sh under faketime";
    auto setOffset = [&](const char* offset) {
        std::ofstream f(file, std::ios::trunc);
        f << offset << "\n";
    };
    auto realMs = [] {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
    };
    struct Case {
        int intervalMs;
        const char* offset;
        long long offsetMs;
    };
    const Case cases[] = {{500, "-30", -30'000}, {500, "+3600", 3'600'000}, {20, "-30", -30'000}, {20, "+30", 30'000}};
    auto& p = platform::current();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.intervalMs) + " ms, set to " + c.offset + " s");
        setOffset("+0");
        long long wall0 = nowMs(), real0 = realMs();
        std::atomic<long long> stepAt{-1};
        std::thread stepper([&] {  // sets the clock in the middle of a sleep of the loop
            std::this_thread::sleep_for(std::chrono::milliseconds(c.intervalMs * 5 / 2));
            setOffset(c.offset);
            stepAt = realMs();
        });
        struct Tick { long long wall, real; };
        std::vector<Tick> after;
        auto id = p.startTimer(c.intervalMs, [&] {
            long long s = stepAt;
            if (s >= 0) after.push_back({nowMs(), realMs()});
            if (after.size() == 4) p.quit();
        });
        p.run();
        p.stopTimer(id);
        stepper.join();
        setOffset("+0");
        ASSERT_EQ(after.size(), 4u);
        // Within three seconds of the step (the fault stood still for the 30 s set back).
        EXPECT_LT(after[0].real - stepAt, 3000);
        for (const Tick& t : after) {
            long long expected = wall0 + (t.real - real0) + c.offsetMs;
            EXPECT_LT(std::abs(t.wall - expected), 250) << "the ticks read the new time";
            if (c.intervalMs == 500) {
                EXPECT_LT(phase(t.wall, 500), 100) << t.wall << ": on the half seconds of the new time";
            }
        }
    }
}
