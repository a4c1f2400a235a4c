// Repeating timers whose ticks fall on whole multiples of their interval of
// the wall clock, for an event loop that sleeps between ticks.
//
// The wall clock can be set at any moment (by hand, by NTP) and nobody tells
// the program. So no deadline is ever slept towards as such: every sleep is
// relative, computed afresh from the clock at each wake-up and never longer
// than the interval of the timer it waits for; a timer whose next tick lies
// more than one interval ahead, or a sleep that the clock says lasted longer
// than it could have, shows that the clock was stepped, and the timers are put
// on the next multiple of the new time.
#pragma once
#include <functional>
#include <map>
#include <memory>

namespace core {

class WallTimers {
public:
    using Clock = std::function<long long()>;  // the wall clock, in nanoseconds

    // A wake-up this much before a tick counts as the tick (the sleep's own
    // clock runs a little apart from the wall clock while NTP slews it).
    static constexpr long long kEarlyNs = 1'000'000;
    // A sleep that seems to have lasted this much longer than asked: the
    // clock was set forward meanwhile.
    static constexpr long long kStepNs = 100'000'000;

    explicit WallTimers(Clock now) : now_(std::move(now)) {}

    int start(long long intervalNs, std::function<void()> tick);
    void stop(int id);
    bool empty() const { return timers_.empty(); }

    // Runs every tick that is due, each once; ticks missed while the program
    // was busy are not made up. A tick that overruns its next multiple moves
    // on to the one after it.
    void runDue();

    // How long the loop may sleep from now, in nanoseconds: until the soonest
    // tick, at most that timer's interval; -1 with no timers. Call woke()
    // when the sleep ends, however it ends.
    long long sleepNs();
    void woke();

private:
    struct Timer {
        long long interval;
        long long due;
        std::function<void()> tick;
    };
    Clock now_;
    std::map<int, std::shared_ptr<Timer>> timers_;
    int nextId_ = 1;
    long long sleptFrom_ = 0, sleepFor_ = -1;
    bool sleeping_ = false;

    void realign(long long now);
};

}  // namespace core
