// The Windows backend's event loop: the message loop and the timers.
#pragma once
#include <functional>

#include "core/wall_timers.h"
#include "platform/platform.h"
#include "platform/windows/windows_clock.h"

namespace platform::win32 {

class EventLoop {
public:
    // Repeating timers whose ticks fall on whole multiples of their interval
    // of the wall clock (core::WallTimers), woken by one window-message timer:
    // the system's move loop, menus and message boxes keep them running.
    TimerId startTimer(int intervalMs, std::function<void()> tick);
    void stopTimer(TimerId id);

    void run();  // until quit()
    void quit();

    // The wake-up timer's WM_TIMER, which the owner window receives: runs the
    // due ticks and sets the timer for the next one.
    void wake();

private:
    core::WallTimers timers_{windows::wallClockNs, windows::monotonicNs};

    void arm();
};

EventLoop& eventLoop();

}  // namespace platform::win32
