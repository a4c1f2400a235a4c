// The Windows backend's event loop: the message loop and the timers.
#pragma once
#include <windows.h>

#include <functional>
#include <map>

#include "platform/platform.h"

namespace platform::win32 {

class EventLoop {
public:
    // Repeating timers whose ticks land just after whole multiples of the
    // interval on the wall clock. Window-message timers: the system's move
    // loop, menus and message boxes keep them running.
    TimerId startTimer(int intervalMs, std::function<void()> tick);
    void stopTimer(TimerId id);

    void run();   // until quit()
    void quit();

    // A WM_TIMER of the loop's timers, which the owner window receives.
    void timerMessage(UINT_PTR id);

private:
    struct Timer {
        int interval;
        std::function<void()> tick;
    };
    std::map<TimerId, Timer> timers_;
    TimerId next_ = 1;

    void schedule(TimerId id, int interval);
};

EventLoop& eventLoop();

}  // namespace platform::win32
