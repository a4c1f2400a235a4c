// Idle cost of the X11 backend: a clock-like window repainting its readout on
// a 500 ms timer; reports the loop's wake-ups (should be the ticks alone)
// and how late the ticks fall after the half seconds of the wall clock.
// Built and run by x11_idle_wakeups.sh under a private X server.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/x11/x11_event_loop.h"

namespace {

struct Readout : platform::WindowEvents {
    int n = 0;
    void onPaint(platform::Painter& p, const core::Rect&) override {
        p.fillRect({0, 0, 60, 20}, core::rgb(255, 255, 255));
        p.drawText({"MS Sans Serif", 11, false}, 2, 2, " 12:00:0" + std::to_string(n % 10) + " ", 0);
    }
    void onMouse(const platform::MouseEvent&) override {}
    void onMoved(core::Point) override {}
    void onCloseRequest() override {}
    void onContextKey() override {}
};

double msPastHalfSecond() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    double ms = ts.tv_nsec / 1e6;
    return ms >= 500 ? ms - 500 : ms;
}

}  // namespace

int main() {
    constexpr int kTicks = 20;  // ten seconds
    auto& p = platform::current();
    Readout r;
    auto w = p.createWindow({{10, 10, 70, 30}, false, true, "idle"}, r);
    w->setVisible(true);
    int ticks = 0;
    double late = 0, worst = 0;
    unsigned long start = 0;
    p.startTimer(500, [&] {
        double d = msPastHalfSecond();
        ++r.n;
        w->invalidate({0, 0, 60, 20});
        if (++ticks == 2) start = platform::x11::eventLoop().wakeups();  // after start-up settled
        if (ticks > 2) late += d, worst = std::max(worst, d);
        if (ticks == kTicks + 2) p.quit();
    });
    p.run();
    std::printf("x11 idle: %d ticks, %lu wake-ups, tick lateness mean %.2f ms, worst %.2f ms\n", kTicks,
                platform::x11::eventLoop().wakeups() - start, late / kTicks, worst);
}
