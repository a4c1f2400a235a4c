// The event loop.
// Implements: the POSIX wait (posix_wait.h: at the tick, woken when the
// process is continued) on the compositor's connection until the next timer
// tick (no other wake-ups: no frame callbacks, the compositor is
// heard only when it has something to say), read with libwayland's
// prepare/read protocol so no event is left unread before a sleep; paints
// gathered and done once per round; the start-up memory given back after the
// first tick, as on X11. Lacks: nothing.
#include "platform/wayland/wayland_event_loop.h"

#include <malloc.h>
#include <poll.h>
#include "platform/wayland/wayland_client.h"

#include <cerrno>
#include <vector>

#include "platform/posix/posix_program_pages.h"
#include "platform/posix/posix_wait.h"
#include "platform/wayland/wayland_context.h"

namespace platform::wayland {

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

void EventLoop::run() {
    while (!quitting_) iterate([] { return false; });
    quitting_ = false;
}

void EventLoop::modalLoop(const std::function<bool()>& done) {
    ++depth_;
    while (!quitting_ && !done()) iterate(done);
    --depth_;
}

void EventLoop::iterate(const std::function<bool()>& done) {
    wl_display* d = context().display;
    timers_.runDue();
    if (quitting_ || done()) return;
    if (wl_display_dispatch_pending(d) < 0) context().lost();
    paintAll();
    if (quitting_ || done()) return;
    wait();
}

void EventLoop::paintAll() {
    while (!paints_.empty()) {
        std::vector<PaintTarget*> now(paints_.begin(), paints_.end());
        paints_.clear();
        for (PaintTarget* t : now) t->paintPending();
    }
}

void EventLoop::wait() {
    wl_display* d = context().display;
    while (wl_display_prepare_read(d) != 0)
        if (wl_display_dispatch_pending(d) < 0) context().lost();
    if (wl_display_flush(d) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(d);
        context().lost();
    }
    if (depth_ == 0 && ticks_ > 0 && !settled_) {
        settled_ = true;
        malloc_trim(0);
        posix::releaseProgramPages();
    }
    short events = posix::waitFor(wl_display_get_fd(d), timers_.sleepNs());
    ++wakeups_;
    if (events & POLLIN) {
        if (wl_display_read_events(d) < 0) context().lost();
    } else {
        wl_display_cancel_read(d);
        if (events & (POLLHUP | POLLERR)) context().lost();
    }
    timers_.woke();
    if (wl_display_dispatch_pending(d) < 0) context().lost();
}

}  // namespace platform::wayland
