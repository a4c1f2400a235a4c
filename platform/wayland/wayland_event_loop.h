// The backend's event loop: the compositor's events, wall-clock aligned
// timers, coalesced paints, and the nested loops of modal parts (the move
// loop, and v-wlui's menu and box).
#pragma once
#include <functional>
#include <set>

#include "core/wall_timers.h"
#include "platform/platform.h"
#include "platform/posix/posix_clock.h"

namespace platform::wayland {

// What a window of ours does with the loop.
class PaintTarget {
public:
    virtual void paintPending() = 0;  // paints the damage gathered so far
protected:
    ~PaintTarget() = default;
};

class EventLoop {
public:
    EventLoop();
    TimerId startTimer(int intervalMs, std::function<void()> tick);
    void stopTimer(TimerId id);

    void run();                      // until quit()
    void quit() { quitting_ = true; }
    // Runs the loop until done() gives true; timers and paints go on.
    void modalLoop(const std::function<bool()>& done);

    void requestPaint(PaintTarget* t) { paints_.insert(t); }
    void forget(PaintTarget* t) { paints_.erase(t); }

    unsigned long wakeups() const { return wakeups_; }  // returns from the wait, for measurements

private:
    core::WallTimers timers_{posix::wallClockNs, posix::monotonicNs};
    std::set<PaintTarget*> paints_;
    bool quitting_ = false;
    bool settled_ = false;           // start-up memory given back
    unsigned long wakeups_ = 0, ticks_ = 0;
    int depth_ = 0;

    void iterate(const std::function<bool()>& done);
    void paintAll();
    void wait();
};

EventLoop& eventLoop();

}  // namespace platform::wayland
