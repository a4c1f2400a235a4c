// Repeating timers whose ticks fall on whole multiples of their interval of
// the wall clock, for an event loop that sleeps between ticks.
//
// The wall clock can be set at any moment (by hand, by NTP) and nobody tells
// the program. So no deadline is ever slept towards as such: every sleep is
// relative, computed afresh from the clock at each wake-up and never longer
// than the interval of the timer it waits for. A setting of the clock moves
// the wall clock and not the monotonic one, so a sleep over which the two
// drew apart shows it, and so does a timer whose next tick lies more than one
// interval ahead: the timers are put on the next multiple of the new time.
// A wake-up that is merely late (a loaded machine, a process stopped and
// continued) moves both clocks alike: the due tick runs at once.
#pragma once
#include <functional>
#include <map>
#include <memory>

namespace core {

class WallTimers {
public:
    using Clock = std::function<long long()>;  // nanoseconds

    // A wake-up this much before a tick counts as the tick (the sleep's own
    // clock runs a little apart from the wall clock while NTP slews it).
    static constexpr long long kEarlyNs = 1'000'000;
    // The wall clock moving this much apart from the monotonic clock over a
    // sleep, plus a thousandth of the sleep (the most a slewing clock drifts):
    // it was set meanwhile.
    static constexpr long long kStepNs = 1'000'000;

    // wall: the system time; monotonic: a clock that only runs on, at the
    // same pace, and that no setting of the time moves.
    WallTimers(Clock wall, Clock monotonic) : wall_(std::move(wall)), monotonic_(std::move(monotonic)) {}

    int start(long long intervalNs, std::function<void()> tick);
    void stop(int id);
    bool empty() const { return timers_.empty(); }

    // Runs every tick that is due, each once, with the time as it is; ticks
    // missed while the program was busy or not running are not made up. A
    // tick that overruns its next multiple moves on to the one after it.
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
    struct Reading {
        long long wall, monotonic;
    };
    Clock wall_, monotonic_;
    std::map<int, std::shared_ptr<Timer>> timers_;
    int nextId_ = 1;
    Reading sleptFrom_{};
    bool sleeping_ = false;

    Reading read() const;
    void realign(long long now);
    void realignSetBack(long long now);
};

}  // namespace core
