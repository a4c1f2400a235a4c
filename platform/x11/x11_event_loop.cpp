// The event loop.
// Implements: ppoll() on the X connection with a relative timeout to the next
// timer tick (no other wake-ups), recomputed from the wall clock at every
// wake-up and never longer than the timer's interval, so that a clock set
// back or forward goes on ticking at once; repeating timers on whole
// multiples of their interval of the wall clock (ticks missed while busy are
// not made up), at most one paint per window per iteration, nested modal
// loops, quit from any depth. Lacks: other file descriptors, one-shot timers.
#include "platform/x11/x11_event_loop.h"

#include <malloc.h>

#include <poll.h>
#include <time.h>

#include "platform/x11/x11_context.h"

namespace platform::x11 {

// Read at every wake-up; a kernel timer on this clock would not see every
// way the clock is set (nor a clock faked in the C library, as tests do).
long long EventLoop::wallNs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

EventLoop& eventLoop() {
    static EventLoop loop;
    return loop;
}

TimerId EventLoop::startTimer(int intervalMs, std::function<void()> tick) {
    return timers_.start((intervalMs > 0 ? intervalMs : 1) * 1'000'000LL, std::move(tick));
}

void EventLoop::stopTimer(TimerId id) { timers_.stop(id); }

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
    timers_.runDue();
    if (quitting_ || done()) return;
    dispatchQueued(claim);
    if (quitting_ || done()) return;
    paintAll();
    if (quitting_ || done()) return;
    wait();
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

void EventLoop::wait() {
    Display* d = context().dpy;
    XFlush(d);
    if (XEventsQueued(d, QueuedAlready) > 0) return;
    long long ns = timers_.sleepNs();
    timespec timeout{ns / 1'000'000'000, ns % 1'000'000'000};
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    ppoll(&p, 1, ns < 0 ? nullptr : &timeout, nullptr);
    timers_.woke();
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
