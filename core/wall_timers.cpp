#include "core/wall_timers.h"

#include <algorithm>
#include <vector>

namespace core {

namespace {

// The first multiple of the interval after t.
long long multipleAfter(long long t, long long interval) {
    long long q = t / interval;
    if (t % interval < 0) --q;  // floor, should the clock ever read before 1970
    return (q + 1) * interval;
}

}  // namespace

int WallTimers::start(long long intervalNs, std::function<void()> tick) {
    long long interval = std::max(intervalNs, 1LL);
    int id = nextId_++;
    timers_[id] = std::make_shared<Timer>(Timer{interval, multipleAfter(now_(), interval), std::move(tick)});
    return id;
}

void WallTimers::stop(int id) { timers_.erase(id); }

void WallTimers::realign(long long now) {
    for (auto& [id, t] : timers_) t->due = multipleAfter(now - kEarlyNs, t->interval);
}

void WallTimers::runDue() {
    long long now = now_();
    std::vector<std::pair<int, std::shared_ptr<Timer>>> due;
    for (auto& [id, t] : timers_) {
        if (t->due - now > t->interval) t->due = multipleAfter(now - kEarlyNs, t->interval);  // set back
        if (t->due <= now + kEarlyNs) due.emplace_back(id, t);
    }
    for (auto& [id, t] : due) {
        auto it = timers_.find(id);
        if (it == timers_.end() || it->second != t) continue;  // stopped by an earlier tick
        // The next tick is set before this one runs, so a nested loop in the
        // tick does not run it again.
        t->due = multipleAfter(now_() + kEarlyNs, t->interval);
        auto tick = t->tick;  // the tick may stop its own timer
        tick();
        long long after = now_();
        if (t->due <= after) t->due = multipleAfter(after + kEarlyNs, t->interval);
    }
}

long long WallTimers::sleepNs() {
    long long now = now_(), soonest = -1;
    for (auto& [id, t] : timers_) {
        if (t->due - now > t->interval) t->due = multipleAfter(now - kEarlyNs, t->interval);  // set back
        long long d = std::max(t->due - now, 0LL);
        soonest = soonest < 0 ? d : std::min(soonest, d);
    }
    sleeping_ = true;
    sleptFrom_ = now;
    sleepFor_ = soonest;
    return soonest;
}

void WallTimers::woke() {
    if (!sleeping_) return;
    sleeping_ = false;
    long long now = now_();
    // Back: the clock reads earlier than when the sleep began. Forward: it
    // reads later than the sleep could have lasted.
    bool back = now < sleptFrom_ - kEarlyNs;
    bool forward = sleepFor_ >= 0 && now > sleptFrom_ + sleepFor_ + kStepNs;
    if (back || forward) realign(now);
}

}  // namespace core
