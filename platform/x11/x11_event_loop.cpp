// The event loop.
// Implements: the POSIX wait on the X connection (posix_wait.h) with a
// relative timeout to the next timer tick (no other wake-ups), recomputed
// from the wall clock at every wake-up and never longer than the timer's
// interval, so that a clock set back or forward goes on ticking at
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

#include "platform/posix/posix_program_pages.h"
#include "platform/posix/posix_wait.h"
#include "platform/x11/x11_context.h"
#include "platform/x11/x11_wm.h"

namespace platform::x11 {

EventLoop::EventLoop() { posix::wakeOnContinue(); }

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
    readable_ = posix::waitFor(ConnectionNumber(d), timers_.sleepNs()) != 0;
    timers_.woke();
    ++wakeups_;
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
