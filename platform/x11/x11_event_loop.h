// The backend's event loop: X event dispatch to windows, wall-clock aligned
// timers, coalesced paints, and the nested loops of modal parts.
#pragma once
#include <X11/Xlib.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "core/wall_timers.h"
#include "platform/platform.h"
#include "platform/posix/posix_clock.h"

namespace platform::x11 {

// What a window of ours does with the loop.
class EventHandler {
public:
    virtual void handleEvent(XEvent& e) = 0;
    virtual void paintPending() = 0;  // paints the damage gathered so far
protected:
    ~EventHandler() = default;
};

class EventLoop {
public:
    EventLoop();
    TimerId startTimer(int intervalMs, std::function<void()> tick);
    void stopTimer(TimerId id);

    void run();                      // until quit()
    void quit() { quitting_ = true; }
    void modalLoop(const std::function<bool(XEvent&)>& claim, const std::function<bool()>& done);

    void addWindow(::Window w, EventHandler* h) { handlers_[w] = h; }
    void removeWindow(::Window w);
    void requestPaint(EventHandler* h) { paints_.insert(h); }

    Time lastEventTime() const { return lastTime_; }
    unsigned long wakeups() const { return wakeups_; }  // returns from ppoll(), for measurements
    // Gives back freed heap and the program's pages again, as after start-up,
    // at the next wait of the outer loop (after a rare path has ended).
    void settleAgain() { settled_ = false; }

private:
    core::WallTimers timers_{posix::wallClockNs, posix::monotonicNs};
    std::map<::Window, EventHandler*> handlers_;
    std::set<EventHandler*> paints_;
    Time lastTime_ = CurrentTime;
    bool quitting_ = false;
    unsigned long wakeups_ = 0;
    unsigned long ticks_ = 0;
    unsigned long flushedBefore_ = 0;  // NextRequest at the last flush
    unsigned long answeredUpTo_ = 0;   // LastKnownRequestProcessed when the pending list was last emptied
    bool readable_ = true;             // the last wait found the connection readable
    bool settled_ = false;             // start-up memory given back
    int depth_ = 0;                    // nested modal loops

    void iterate(const std::function<bool(XEvent&)>* claim, const std::function<bool()>& done);
    void dispatchQueued(const std::function<bool(XEvent&)>* claim);
    void dispatch(XEvent& e);
    void paintAll();
    void wait();
    void settle();
    void forgetAnswered();
    void noteTime(const XEvent& e);
};

EventLoop& eventLoop();

}  // namespace platform::x11
