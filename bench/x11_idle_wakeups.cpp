// Idle cost of the X11 backend: a clock-like window repainting its readout on
// a 500 ms timer; reports the loop's wake-ups (should be the ticks alone),
// how late the ticks fall after the half seconds of the wall clock (median,
// p99, max) and whether a font library is mapped while it only ticks.
// Built and run by x11_idle_wakeups.sh under a private X server, which also
// traces its system calls per tick.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/x11/x11_event_loop.h"

namespace {

struct Readout : platform::WindowEvents {
    int n = 0;
    void onPaint(platform::Painter& p, const core::Rect&) override {
        p.fillRect({0, 0, 60, 20}, core::rgb(128, 128, 128));
        p.drawText({"MS Sans Serif", 11, false}, 2, 2, " 12:00:0" + std::to_string(n % 10) + " ",
                   core::rgb(255, 255, 255));
    }
    void onMouse(const platform::MouseEvent&) override {}
    void onMoved(core::Point) override {}
    void onCloseRequest() override {}
    void onContextKey() override {}
    void onKey(const platform::KeyEvent&) override {}
};

double msPastHalfSecond() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    double ms = ts.tv_nsec / 1e6;
    return ms >= 500 ? ms - 500 : ms;
}

bool fontLibraryMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libXft") != std::string::npos || line.find("libfontconfig") != std::string::npos ||
            line.find("libfreetype") != std::string::npos)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const int ticks = argc > 1 ? std::max(4, std::atoi(argv[1])) : 20;
    auto& p = platform::current();
    Readout r;
    auto w = p.createWindow({{10, 10, 70, 30}, false, true, "idle"}, r);
    w->setVisible(true);
    int n = 0;
    std::vector<double> late;
    unsigned long start = 0;
    p.startTimer(500, [&] {
        double d = msPastHalfSecond();
        ++r.n;
        w->invalidate({0, 0, 60, 20});
        if (++n == 2) start = platform::x11::eventLoop().wakeups();  // after start-up settled
        if (n > 2) late.push_back(d);
        if (n == ticks + 2) p.quit();
    });
    p.run();
    std::sort(late.begin(), late.end());
    std::printf("x11 idle: %d ticks, %lu wake-ups, tick lateness median %.3f ms, p99 %.3f ms, max %.3f ms; "
                "font library mapped: %s\n",
                ticks, platform::x11::eventLoop().wakeups() - start, late[late.size() / 2],
                late[std::min(late.size() - 1, late.size() * 99 / 100)], late.back(),
                fontLibraryMapped() ? "yes" : "no");
}
