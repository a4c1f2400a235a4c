#include "core/wall_timers.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace core {

namespace {

// The first multiple of the interval after t.
long long multipleAfter(long long t, long long interval) {
    long long q = t / interval;
    if (t % interval < 0) --q;  // floor, should the clock ever read before 1970
    return (q + 1) * interval;
}

// Reading the two clocks takes two calls; one paused in between would look
// like a setting of the clock.
constexpr long long kPairNs = 100'000;
constexpr int kPairTries = 3;

}  // namespace

WallTimers::Reading WallTimers::read() const {
    Reading r{};
    for (int i = 0; i < kPairTries; ++i) {
        r = {wall_(), monotonic_()};
        long long again = wall_();
        if (again >= r.wall && again - r.wall <= kPairNs) break;
    }
    return r;
}

int WallTimers::start(long long intervalNs, std::function<void()> tick) {
    long long interval = std::max(intervalNs, 1LL);
    int id = nextId_++;
    timers_[id] = std::make_shared<Timer>(Timer{interval, multipleAfter(wall_(), interval), std::move(tick)});
    return id;
}

void WallTimers::stop(int id) { timers_.erase(id); }

void WallTimers::realign(long long now) {
    for (auto& [id, t] : timers_) t->due = multipleAfter(now - kEarlyNs, t->interval);
}

// A tick further ahead than its interval: the clock was set back.
void WallTimers::realignSetBack(long long now) {
    for (auto& [id, t] : timers_)
        if (t->due - now > t->interval) t->due = multipleAfter(now - kEarlyNs, t->interval);
}

void WallTimers::runDue() {
    long long now = wall_();
    realignSetBack(now);
    std::vector<std::pair<int, std::shared_ptr<Timer>>> due;
    for (auto& [id, t] : timers_)
        if (t->due <= now + kEarlyNs) due.emplace_back(id, t);
    for (auto& [id, t] : due) {
        auto it = timers_.find(id);
        if (it == timers_.end() || it->second != t) continue;  // stopped by an earlier tick
        if (t->due > wall_() + kEarlyNs) continue;  // ticked already, in an earlier tick's nested loop
        // The next tick is set before this one runs, so a nested loop in the
        // tick does not run it again.
        t->due = multipleAfter(wall_() + kEarlyNs, t->interval);
        auto tick = t->tick;  // the tick may stop its own timer
        tick();
        long long after = wall_();
        if (t->due <= after) t->due = multipleAfter(after + kEarlyNs, t->interval);
    }
}

long long WallTimers::sleepNs() {
    sleptFrom_ = read();
    long long now = sleptFrom_.wall, soonest = -1;
    realignSetBack(now);
    for (auto& [id, t] : timers_) {
        long long d = std::max(t->due - now, 0LL);
        soonest = soonest < 0 ? d : std::min(soonest, d);
    }
    sleeping_ = true;
    return soonest;
}

// However late the wake-up, both clocks moved alike unless the wall clock was
// set; a late tick is then due and runs at once.
void WallTimers::woke() {
    if (!sleeping_) return;
    sleeping_ = false;
    Reading r = read();
    long long slept = r.monotonic - sleptFrom_.monotonic;
    long long apart = (r.wall - sleptFrom_.wall) - slept;
    if (std::llabs(apart) > kStepNs + std::max(slept, 0LL) / 1000) realign(r.wall);
}

}  // namespace core
