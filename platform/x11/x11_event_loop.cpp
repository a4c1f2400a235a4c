// The event loop.
// Implements: poll() on the X connection with a timeout to the next timer
// deadline (no other wake-ups), repeating timers on whole multiples of their
// interval of the wall clock (ticks missed while busy are not made up),
// at most one paint per window per iteration, nested modal loops, quit from
// any depth. Lacks: other file descriptors, one-shot timers.
#include "platform/x11/x11_event_loop.h"

#include <malloc.h>

#include <poll.h>
#include <time.h>

#include <climits>
#include <vector>

#include "platform/x11/x11_context.h"

namespace platform::x11 {

namespace {

long long wallUs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

// A poll may end up to this much before the deadline; such a wake-up counts
// as the tick instead of costing one more short sleep.
constexpr long long kEarlyUs = 1000;

// The first multiple of the interval after `t`.
long long nextMultiple(long long t, long long interval) { return (t / interval + 1) * interval; }

}  // namespace

EventLoop& eventLoop() {
    static EventLoop loop;
    return loop;
}

TimerId EventLoop::startTimer(int intervalMs, std::function<void()> tick) {
    long long interval = (intervalMs > 0 ? intervalMs : 1) * 1000LL;
    TimerId id = nextId_++;
    timers_[id] = std::make_shared<Timer>(Timer{interval, nextMultiple(wallUs(), interval), std::move(tick)});
    return id;
}

void EventLoop::stopTimer(TimerId id) { timers_.erase(id); }

void EventLoop::removeWindow(::Window w) {
    auto it = handlers_.find(w);
    if (it == handlers_.end()) return;
    paints_.erase(it->second);
    handlers_.erase(it);
}

void EventLoop::run() {
    context();
    malloc_trim(0);  // give back what building the windows needed: the clock runs for months
    while (!quitting_) iterate(nullptr, [] { return false; });
    quitting_ = false;  // a quit asked before run() still ends it; the next run() starts afresh
}

void EventLoop::modalLoop(const std::function<bool(XEvent&)>& claim, const std::function<bool()>& done) {
    while (!quitting_ && !done()) iterate(&claim, done);
}

// One round: due timers, every queued event, pending paints, then sleep
// unless something is already waiting.
void EventLoop::iterate(const std::function<bool(XEvent&)>* claim, const std::function<bool()>& done) {
    runDueTimers();
    if (quitting_ || done()) return;
    dispatchQueued(claim);
    if (quitting_ || done()) return;
    paintAll();
    if (quitting_ || done()) return;
    wait();
}

void EventLoop::runDueTimers() {
    long long now = wallUs();
    std::vector<std::shared_ptr<Timer>> due;
    for (auto& [id, t] : timers_)
        if (t->dueUs <= now + kEarlyUs) due.push_back(t);
    for (auto& t : due) {
        // The next deadline is set before the tick runs, so a nested loop in
        // the tick does not run it again, and a long tick skips what it missed.
        t->dueUs = nextMultiple(wallUs() + kEarlyUs, t->intervalUs);
        auto tick = t->tick;  // the tick may stop its own timer
        tick();
        if (t->dueUs <= wallUs()) t->dueUs = nextMultiple(wallUs() + kEarlyUs, t->intervalUs);
    }
}

void EventLoop::dispatchQueued(const std::function<bool(XEvent&)>* claim) {
    Display* d = context().dpy;
    while (XEventsQueued(d, QueuedAfterReading) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        noteTime(e);
        if (claim && *claim && (*claim)(e)) continue;
        dispatch(e);
    }
}

void EventLoop::dispatch(XEvent& e) {
    auto it = handlers_.find(e.xany.window);
    if (it != handlers_.end()) it->second->handleEvent(e);
}

void EventLoop::paintAll() {
    while (!paints_.empty()) {
        EventHandler* h = *paints_.begin();
        paints_.erase(paints_.begin());
        h->paintPending();
    }
}

int EventLoop::timeoutMs() const {
    if (timers_.empty()) return -1;
    long long now = wallUs(), soonest = LLONG_MAX;
    for (auto& [id, t] : timers_) soonest = std::min(soonest, t->dueUs);
    if (soonest <= now) return 0;
    return static_cast<int>((soonest - now + 999) / 1000);  // rounded up: never wake before it
}

void EventLoop::wait() {
    Display* d = context().dpy;
    XFlush(d);
    if (XEventsQueued(d, QueuedAlready) > 0) return;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, timeoutMs());
    ++wakeups_;
}

void EventLoop::noteTime(const XEvent& e) {
    switch (e.type) {
    case ButtonPress: case ButtonRelease: lastTime_ = e.xbutton.time; break;
    case MotionNotify: lastTime_ = e.xmotion.time; break;
    case KeyPress: case KeyRelease: lastTime_ = e.xkey.time; break;
    case EnterNotify: case LeaveNotify: lastTime_ = e.xcrossing.time; break;
    case PropertyNotify: lastTime_ = e.xproperty.time; break;
    default: break;
    }
}

}  // namespace platform::x11
