// The event loop.
// Implements: GetMessage/DispatchMessage until quit (PostQuitMessage, which
// also ends the modal loops it is posted in); repeating timers on whole
// multiples of their interval of the wall clock, kept by core::WallTimers on
// the wall and the monotonic clock of platform/windows, so that a late tick
// runs once and at once and a setting of the clock puts the ticks on the new
// time's multiples; one system timer on the owner window, set after every
// wake-up for the next due tick (never further than that timer's interval),
// so that the modal loops of the system (moving a window, menus, message
// boxes), which dispatch the window's messages, keep the timers ticking,
// also while a tick holds one open.
// Lacks: other wait objects, one-shot timers.
#include "platform/win32/win32_event_loop.h"

#include <windows.h>

#include "platform/win32/win32_window.h"

namespace platform::win32 {

namespace {

constexpr UINT_PTR kWakeTimer = 1;

// The system counts a timer's time in whole milliseconds from when it is set
// and may end it a little before the wall clock's tick; rounded up, and one
// more, it ends just after it. A wake-up that still comes early only sets
// the timer again for the rest.
UINT delayMs(long long ns) { return UINT((ns + 999'999) / 1'000'000 + 1); }

}  // namespace

EventLoop& eventLoop() {
    static EventLoop loop;
    return loop;
}

// A change from outside a wake-up ends the sleep: the timer is set anew with
// it in view.
TimerId EventLoop::startTimer(int intervalMs, std::function<void()> tick) {
    timers_.woke();
    TimerId id = timers_.start((intervalMs > 0 ? intervalMs : 1) * 1'000'000LL, std::move(tick));
    arm();
    return id;
}

void EventLoop::stopTimer(TimerId id) {
    timers_.woke();
    timers_.stop(id);
    arm();
}

// The system timer repeats until it is set again: a tick that holds a modal
// loop is woken in it at the latest after the last delay, and the nested
// wake-up sets the timer for what is due then.
void EventLoop::wake() {
    timers_.woke();
    timers_.runDue();
    arm();
}

// The one system timer for the soonest tick; none without timers. Set again,
// it counts afresh from now.
void EventLoop::arm() {
    long long ns = timers_.sleepNs();
    if (ns < 0)
        KillTimer(ownerWindow(), kWakeTimer);
    else
        SetTimer(ownerWindow(), kWakeTimer, delayMs(ns), nullptr);
}

void EventLoop::run() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void EventLoop::quit() { PostQuitMessage(0); }

}  // namespace platform::win32
