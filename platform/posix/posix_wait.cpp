// The event loops' wait; see posix_wait.h.
// Implements: ppoll() with a relative timeout shortened by the grace the
// kernel adds, the rest slept again when another interrupt ended it inside
// that grace; an empty SIGCONT handler, so a continued process's wait ends.
// Lacks: more than one descriptor (the loops watch one connection).
#include "platform/posix/posix_wait.h"

#include <poll.h>
#include <signal.h>
#include <time.h>

#include "platform/posix/posix_clock.h"

namespace platform::posix {

namespace {

void onContinue(int) {}

// The kernel lets a poll's timeout run a thousandth longer than asked (half a
// millisecond on a half-second sleep), and an idle machine's timer fires at
// the end of that grace: asking for a thousandth less ends the wait at the tick.
timespec aimed(long long ns) {
    long long t = ns - ns / 1001;
    return {t / 1'000'000'000, t % 1'000'000'000};
}

// Left of a sleep that ended early, at most: more means the clock was set.
constexpr long long kRestNs = 2'000'000;

}  // namespace

// A process stopped in ppoll() and continued finds its wait restarted with
// the time it had left when it was stopped: the time spent stopped would not
// count, and the due tick would come that much later. A poll never restarts
// after a signal handler, so an empty one for SIGCONT ends the wait at once;
// SA_RESTART keeps every other call restarting as without it.
void wakeOnContinue() {
    struct sigaction old {};
    if (sigaction(SIGCONT, nullptr, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) return;
    struct sigaction sa {};
    sa.sa_handler = onContinue;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &sa, nullptr);
}

// A sleep that another interrupt ended inside the grace given up sleeps the
// rest, so no tick reads the clock before its second has begun.
short waitFor(int fd, long long ns) {
    pollfd p{fd, POLLIN, 0};
    if (ns < 0) return ppoll(&p, 1, nullptr, nullptr) > 0 ? p.revents : 0;
    const long long until = wallClockNs() + ns;
    for (;;) {
        timespec timeout = aimed(ns);
        int r = ppoll(&p, 1, &timeout, nullptr);
        if (r != 0) return r > 0 ? p.revents : 0;
        ns = until - wallClockNs();
        if (ns <= 0 || ns > kRestNs) return 0;
    }
}

}  // namespace platform::posix
