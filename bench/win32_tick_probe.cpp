// How late the Windows program's ticks land after the wall clock's whole and
// half seconds: the backend's own 500 ms timer, its message loop and the
// local time it reads, for TICKS ticks (default 20). Built by the cross build,
// run under Wine by bench/win32_compare.sh; prints the lateness in ms.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"

int main(int argc, char** argv) {
    int ticks = argc > 1 ? std::atoi(argv[1]) : 20;
    platform::Platform& sys = platform::current();
    std::vector<int> late;
    sys.startTimer(500, [&] {
        platform::LocalTime t = sys.localTime();
        late.push_back(t.millisecond % 500);
        if (int(late.size()) >= ticks) sys.quit();
    });
    sys.run();
    std::vector<int> s = late;
    std::sort(s.begin(), s.end());
    if (s.empty()) return 1;
    std::printf("ticks %zu  late after the half second: median %d ms, 90%% %d ms, max %d ms, min %d ms\n", s.size(),
                s[s.size() / 2], s[s.size() * 9 / 10], s.back(), s.front());
    return 0;
}
