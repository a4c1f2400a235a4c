// The event loop.
// Implements: ppoll() on the X connection with a relative timeout to the next
// timer tick (no other wake-ups), shortened by the grace the kernel adds,
// recomputed from the wall clock at every wake-up and never longer than the
// timer's interval, so that a clock set back or forward goes on ticking at
// once; a setting of the clock told from a late wake-up by the monotonic
// clock, which it does not move (a late tick runs at once); repeating timers
// on whole multiples of their interval of the wall clock (ticks missed while
// busy or stopped are not made up), at most one paint per window per
// iteration, nested modal loops, quit from any depth; no read of the
// connection that ppoll did not find readable, no flush without requests;
// start-up memory given back after the first tick.
// Lacks: other file descriptors, one-shot timers.
#include "platform/x11/x11_event_loop.h"

#include <malloc.h>

#include <poll.h>
#include <signal.h>
#include <time.h>

#include "platform/posix/posix_program_pages.h"
#include "platform/x11/x11_context.h"
#include "platform/x11/x11_wm.h"

namespace platform::x11 {

namespace {

void onContinue(int) {}

// A process stopped in ppoll() and continued finds its wait restarted with
// the time it had left when it was stopped: the time spent stopped would not
// count, and the due tick would come that much later. A poll never restarts
// after a signal handler, so an empty one for SIGCONT ends the wait at once;
// SA_RESTART keeps every other call restarting as without it. A handler the
// program set itself is left alone.
void wakeOnContinue() {
    struct sigaction old {};
    if (sigaction(SIGCONT, nullptr, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) return;
    struct sigaction sa {};
    sa.sa_handler = onContinue;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &sa, nullptr);
}

}  // namespace

EventLoop::EventLoop() { wakeOnContinue(); }

EventLoop& eventLoop() {
    static EventLoop loop;
    return loop;
}

TimerId EventLoop::startTimer(int intervalMs, std::function<void()> tick) {
    return timers_.start((intervalMs > 0 ? intervalMs : 1) * 1'000'000LL, [this, tick = std::move(tick)] {
        ++ticks_;
        tick();
    });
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
    while (!quitting_) iterate(nullptr, [] { return false; });
    quitting_ = false;  // a quit asked before run() still ends it; the next run() starts afresh
}

void EventLoop::modalLoop(const std::function<bool(XEvent&)>& claim, const std::function<bool()>& done) {
    ++depth_;
    while (!quitting_ && !done()) iterate(&claim, done);
    --depth_;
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

// The connection is read only when the last wait found it readable: a read
// that finds nothing costs a system call and happened on every tick. Events
// that replies brought along are in Xlib's queue already.
void EventLoop::dispatchQueued(const std::function<bool(XEvent&)>* claim) {
    Display* d = context().dpy;
    int queued = XEventsQueued(d, readable_ ? QueuedAfterReading : QueuedAlready);
    readable_ = false;
    for (; queued > 0; queued = XEventsQueued(d, QueuedAlready)) {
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

// A tick that draws nothing new makes no request and needs no flush; a flush
// reads once after writing, for what the connection received meanwhile.
void EventLoop::wait() {
    Display* d = context().dpy;
    if (NextRequest(d) != flushedBefore_) {
        XFlush(d);
        flushedBefore_ = NextRequest(d);
    }
    if (XEventsQueued(d, QueuedAlready) > 0) return;
    if (depth_ == 0) forgetAnswered();
    if (XEventsQueued(d, QueuedAlready) > 0) return;
    if (depth_ == 0 && ticks_ > 0 && !settled_) settle();
    readable_ = sleepFor(ConnectionNumber(d), timers_.sleepNs());
    timers_.woke();
    ++wakeups_;
}

namespace {

// The kernel lets a poll's timeout run a thousandth longer than asked (half a
// millisecond on a half-second sleep), and an idle machine's timer fires at
// the end of that grace: asking for a thousandth less ends the wait at the tick.
timespec aimed(long long ns) {
    long long t = ns - ns / 1001;
    return {t / 1'000'000'000, t % 1'000'000'000};
}

// Left of a sleep that ended early, at most: more means the clock was set.
constexpr long long kRestNs = 2'000'000;

}  // namespace

// Waits until fd is readable or ns have passed (ns < 0: no limit). A sleep
// that another interrupt ended inside the grace given up sleeps the rest, so
// no tick reads the clock before its second has begun.
bool EventLoop::sleepFor(int fd, long long ns) {
    pollfd p{fd, POLLIN, 0};
    if (ns < 0) return ppoll(&p, 1, nullptr, nullptr) > 0;
    const long long until = posix::wallClockNs() + ns;
    for (;;) {
        timespec timeout = aimed(ns);
        int r = ppoll(&p, 1, &timeout, nullptr);
        if (r != 0) return r > 0;
        ns = until - posix::wallClockNs();
        if (ns <= 0 || ns > kRestNs) return false;
    }
}

// libX11 keeps the last request that had a reply on its list of pending
// requests until the server sends something later, and until then every flush
// reads the connection once more, in vain. After the program has heard from
// the server, an event it sends itself and reads at once ends that; an idle
// clock hears nothing, so this runs once after each spell of activity.
void EventLoop::forgetAnswered() {
    Display* d = context().dpy;
    if (LastKnownRequestProcessed(d) == answeredUpTo_ || handlers_.empty()) return;
    Atom type = atom("_VELMORA_SETTLE");
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = handlers_.begin()->first;  // sent with no mask: to us, its creator
    e.xclient.message_type = type;
    e.xclient.format = 32;
    XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
    XIfEvent(d, &e, [](Display*, XEvent* ev, XPointer t) {
        return Bool(ev->type == ClientMessage && ev->xclient.message_type == *reinterpret_cast<Atom*>(t));
    }, reinterpret_cast<XPointer>(&type));
    answeredUpTo_ = LastKnownRequestProcessed(d);
    flushedBefore_ = NextRequest(d);
}

// Start-up is over once the first tick has been shown: what only building the
// windows needed goes back (freed heap, pages of code and data read once).
// Hot, placed with the tick's code: what runs after the release returns is
// then only code the ticks keep mapped anyway.
__attribute__((hot)) void EventLoop::settle() {
    settled_ = true;
    malloc_trim(0);
    posix::releaseProgramPages();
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
