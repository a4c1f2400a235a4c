// The event loop.
// Implements: GetMessage/DispatchMessage until quit (PostQuitMessage, which
// also ends the modal loops it is posted in); repeating timers on whole
// multiples of their interval of the wall clock, each a one-shot system
// timer on the owner window set anew after its tick, so that the modal loops
// of the system (moving a window, menus, message boxes), which dispatch the
// window's messages, keep them ticking; ticks that fell due while the
// program was busy are not made up.
// Lacks: other wait objects, one-shot timers.
#include "platform/win32/win32_event_loop.h"

#include "platform/win32/win32_window.h"
#include "platform/windows/windows_clock.h"

namespace platform::win32 {

EventLoop& eventLoop() {
    static EventLoop loop;
    return loop;
}

// One-shot system timers, set anew after each tick for the next multiple of
// the interval: ticks that fell due while the program was busy are not made up.
void EventLoop::schedule(TimerId id, int interval) {
    long long now = windows::wallClockMs();
    UINT delay = UINT(interval - now % interval + 1);
    SetTimer(ownerWindow(), UINT_PTR(id), delay, nullptr);
}

void EventLoop::timerMessage(UINT_PTR message) {
    TimerId id = TimerId(message);
    KillTimer(ownerWindow(), UINT_PTR(id));
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    int interval = it->second.interval;
    std::function<void()> tick = it->second.tick;  // the tick may stop its own timer
    tick();
    if (timers_.count(id)) schedule(id, interval);
}

TimerId EventLoop::startTimer(int intervalMs, std::function<void()> tick) {
    TimerId id = next_++;
    int interval = intervalMs > 0 ? intervalMs : 1;
    timers_[id] = {interval, std::move(tick)};
    schedule(id, interval);
    return id;
}

void EventLoop::stopTimer(TimerId id) {
    timers_.erase(id);
    KillTimer(ownerWindow(), UINT_PTR(id));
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
