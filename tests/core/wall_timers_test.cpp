// Timers on the wall clock while the clock is set back and forward during a
// sleep of the loop: no sleep outlasts one interval, and the ticks go on
// from the next multiple of the new time. A sleep that ends late (the
// program descheduled or stopped) is no setting of the clock: the due tick
// runs at once.
#include "core/wall_timers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr long long kMs = 1'000'000;
constexpr long long kBase = 1'797'940'800'000 * kMs;  // 2026-12-22 12:00:00 UTC, a multiple of every interval

// A loop as the product runs it: run the due ticks, sleep as long as the
// timers say, wake. Once, in the middle of a sleep, the wall clock steps, and
// that sleep ends late by `late` (0: it lasts as long as it was to).
struct Loop {
    long long elapsed = 0;  // time that has passed: the monotonic clock
    long long wall = kBase;
    core::WallTimers timers{[this] { return wall; }, [this] { return elapsed; }};
    long long longestSleep = 0;
    long long stepAt = -1, step = 0;  // on the elapsed time
    long long late = 0;
    long long wakeAfterStep = -1;     // the wall clock when that sleep ended

    void run(long long until) {
        while (elapsed < until) {
            timers.runDue();
            long long d = timers.sleepNs();
            ASSERT_GE(d, 0);
            longestSleep = std::max(longestSleep, d);
            long long end = elapsed + d;
            if (stepAt >= elapsed && stepAt < end) {
                wall += stepAt - elapsed + step;
                elapsed = stepAt;
                stepAt = -1;
                end += late;
                wall += end - elapsed;
                wakeAfterStep = wall;
            } else {
                wall += d;
            }
            elapsed = end;
            timers.woke();
        }
    }
};

long long multipleAtOrAfter(long long t, long long interval) { return (t + interval - 1) / interval * interval; }

struct SleepCase {
    long long intervalMs;
    long long startMs;  // the wall clock's start, past kBase
    long long atMs;     // when the clock is set, in elapsed time
    long long stepMs;
    long long lateMs = 0;  // the sleep under way then ends this late
};

std::string describe(const SleepCase& c) {
    return "every " + std::to_string(c.intervalMs) + " ms, set by " + std::to_string(c.stepMs) + " ms, woken " +
           std::to_string(c.lateMs) + " ms late";
}

// The ticks of one timer of the case's interval, on the wall clock; `first`
// is the first after the moment the case sets the clock.
struct TickRun {
    std::vector<long long> ticks, tickElapsed;
    std::size_t first = 0;
    long long woken = -1;  // the wall clock when the sleep under way then ended
    long long longestSleep = 0;
};

TickRun run(const SleepCase& c) {
    TickRun r;
    Loop loop;
    loop.wall += c.startMs * kMs;
    loop.stepAt = c.atMs * kMs;
    loop.step = c.stepMs * kMs;
    loop.late = c.lateMs * kMs;
    loop.timers.start(c.intervalMs * kMs, [&] {
        r.ticks.push_back(loop.wall);
        r.tickElapsed.push_back(loop.elapsed);
    });
    loop.run((c.atMs + c.lateMs + 10 * c.intervalMs) * kMs);
    auto after = std::find_if(r.tickElapsed.begin(), r.tickElapsed.end(), [&](long long e) { return e > c.atMs * kMs; });
    r.first = std::size_t(after - r.tickElapsed.begin());
    r.woken = loop.wakeAfterStep;
    r.longestSleep = loop.longestSleep;
    return r;
}

// Every tick after `from`, and every one before the case set the clock, one
// interval after the one before it.
void expectEvenFrom(const TickRun& r, std::size_t from, long long interval) {
    for (std::size_t i = from + 1; i < r.ticks.size(); ++i) EXPECT_EQ(r.ticks[i] - r.ticks[i - 1], interval) << i;
    for (std::size_t i = 1; i < r.first; ++i) EXPECT_EQ(r.ticks[i] - r.ticks[i - 1], interval) << "before, " << i;
}

const SleepCase kSteps[] = {
    {500, 200, 1'100, -30'000},     // the report: set back 30 s
    {500, 200, 1'100, -3'600'000},  // an hour back
    {500, 200, 1'100, -250},        // less than an interval back
    {500, 200, 1'150, -400},        // back across a half second
    {500, 730, 1'100, -30'123},     // to another phase
    {500, 200, 1'100, 30'250},      // forward
    {500, 200, 1'100, 3'600'000},   // an hour forward, landing on a tick
    {500, 200, 1'100, 300},         // less than an interval forward
    {20, 3, 507, -30'000},          // the move loop's pointer polling
    {20, 3, 507, 30'011},
    {10, 3, 507, -7},
    {500, 200, 1'100, -30'000, 3'000},  // set while the program was stopped for 3 s
    {500, 200, 1'100, 30'250, 3'000},
    {500, 200, 1'100, 300, 150},
};

TEST(WallTimers, ASteppedClockTicksOnFromTheNextMultipleOfTheNewTime) {
    for (const SleepCase& c : kSteps) {
        SCOPED_TRACE(describe(c));
        const long long interval = c.intervalMs * kMs;
        TickRun r = run(c);
        EXPECT_LE(r.longestSleep, interval) << "no sleep outlasts one interval";
        ASSERT_GE(r.woken, 0);
        ASSERT_LT(r.first, r.ticks.size()) << "no tick after the step";
        // The sleep under way when the clock was set ends as it was to; the
        // first tick after it is the next multiple of the new time.
        EXPECT_EQ(r.ticks[r.first], multipleAtOrAfter(r.woken, interval));
        EXPECT_LE(r.tickElapsed[r.first] - c.atMs * kMs, (2 * c.intervalMs + c.lateMs) * kMs);
        EXPECT_GE(r.ticks.size() - r.first, 8u);
        expectEvenFrom(r, r.first, interval);
    }
}

// A wake-up that comes late, both clocks having run on alike (a loaded
// machine, the program stopped and continued): the due tick runs once, at
// once, with the time as it then is; the next falls on the next multiple.
const SleepCase kLate[] = {
    {500, 200, 1'100, 0, 150},    // stopped 0.15 s
    {500, 200, 1'100, 0, 3'000},  // a paused machine, woken on a multiple
    {500, 730, 1'100, 0, 101},
    {500, 200, 1'100, 0, 499},
    {500, 200, 1'100, 0, 3'600'017},
    {20, 3, 507, 0, 150},         // the move loop's pointer polling
};

TEST(WallTimers, ALateWakeUpTicksAtOnce) {
    for (const SleepCase& c : kLate) {
        SCOPED_TRACE(describe(c));
        const long long interval = c.intervalMs * kMs;
        TickRun r = run(c);
        EXPECT_LE(r.longestSleep, interval);
        ASSERT_GE(r.woken, 0);
        ASSERT_GT(r.ticks.size(), r.first + 8);
        EXPECT_EQ(r.ticks[r.first], r.woken) << "the late tick runs at the wake-up";
        EXPECT_EQ(r.ticks[r.first + 1], (r.woken / interval + 1) * interval) << "then the next multiple";
        expectEvenFrom(r, r.first + 1, interval);
    }
}

// The program stopped between its readings of the two clocks, and then
// woken late: neither counts as a setting of the clock.
TEST(WallTimers, AStopBetweenTheTwoClocksReadingsIsNoStep) {
    long long wall = kBase + 200 * kMs, monotonic = 0, stop = 0;
    core::WallTimers timers{[&] { return wall; }, [&] {
                                wall += stop, monotonic += stop, stop = 0;
                                return monotonic;
                            }};
    std::vector<long long> ticks;
    timers.start(500 * kMs, [&] { ticks.push_back(wall); });
    stop = 150 * kMs;
    EXPECT_EQ(timers.sleepNs(), 150 * kMs) << "from the time after the stop to the tick";
    wall += 300 * kMs, monotonic += 300 * kMs;
    timers.woke();
    timers.runDue();
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0], kBase + 650 * kMs);
}

// Time that passes while the program works (not asleep) is no step: one tick
// runs at once, then the next multiple; a tick that overruns skips to the one
// after it. Timers stopped by an earlier tick of the same round do not tick.
TEST(WallTimers, BusyTimeIsNotAStep) {
    long long wall = kBase + 100 * kMs, monotonic = 0;
    core::WallTimers timers{[&] { return wall; }, [&] { return monotonic; }};
    std::vector<long long> a, b;
    int idB = 0;
    timers.start(500 * kMs, [&] {
        a.push_back(wall);
        if (a.size() == 1) wall += 1'300 * kMs, monotonic += 1'300 * kMs;  // a tick that overruns
        timers.stop(idB);
    });
    idB = timers.start(500 * kMs, [&] { b.push_back(wall); });

    wall += 2'100 * kMs, monotonic += 2'100 * kMs;  // busy elsewhere, past several ticks
    timers.runDue();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_TRUE(b.empty()) << "stopped by the first timer's tick";
    EXPECT_EQ(wall, kBase + 3'500 * kMs);
    EXPECT_EQ(timers.sleepNs(), 500 * kMs) << "overran to 3.5 s: the next multiple after it";
    wall += 500 * kMs, monotonic += 500 * kMs;
    timers.woke();
    timers.runDue();
    EXPECT_EQ(a.size(), 2u);
}

// A tick that runs a loop of its own (a menu, a message box, the system's
// move) lets the other due timers tick inside it; when it returns, those are
// not due again and must not tick a second time in the same second.
TEST(WallTimers, ATimerThatTickedInANestedLoopDoesNotTickAgainAfterIt) {
    long long wall = kBase;
    core::WallTimers timers{[&] { return wall; }, [&] { return wall - kBase; }};
    int inner = 0, outer = 0;
    for (bool nestedFirst : {true, false}) {
        inner = outer = 0;
        std::vector<int> ids;
        auto modal = [&] { ++outer; timers.runDue(); };
        auto plain = [&] { ++inner; };
        ids.push_back(timers.start(500 * kMs, nestedFirst ? std::function<void()>(modal) : plain));
        ids.push_back(timers.start(500 * kMs, nestedFirst ? std::function<void()>(plain) : modal));
        wall += 500 * kMs;
        timers.runDue();
        EXPECT_EQ(outer, 1) << (nestedFirst ? "modal first" : "modal second");
        EXPECT_EQ(inner, 1) << (nestedFirst ? "modal first" : "modal second");
        for (int id : ids) timers.stop(id);
    }
}

TEST(WallTimers, NoTimersMeansSleepUntilAnEvent) {
    long long wall = kBase;
    core::WallTimers timers{[&] { return wall; }, [&] { return 0LL; }};
    EXPECT_EQ(timers.sleepNs(), -1);
    int id = timers.start(500 * kMs, [] {});
    EXPECT_EQ(timers.sleepNs(), 500 * kMs);
    timers.stop(id);
    EXPECT_TRUE(timers.empty());
}

}  // namespace
