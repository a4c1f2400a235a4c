// The bounded wait for work in a child process.
// Implements: fork with every signal blocked (the child keeps the mask: a
// write to a pipe whose reader is gone fails instead of raising SIGPIPE, and
// no signal reaches the child but the kill), the child tied to its parent's
// life by PR_SET_PDEATHSIG; the child's end seen through a pidfd that poll()
// watches together with the caller's descriptor (hang-up only, so incoming
// data is left for its reader), a deadline on the monotonic clock, SIGKILL
// and waitpid for a child that outlives it. No thread is left behind, and
// the caller's memory does not grow with what the work allocates.
// Lacks: ending a child in an uninterruptible wait (no signal can); it is
// remembered, reaped when it goes, and nothing new starts meanwhile.
#include "platform/posix/posix_bounded_child.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform::posix {

namespace {

using Clock = std::chrono::steady_clock;

// How long a killed child may take to go: its memory is given back first.
constexpr std::chrono::milliseconds kKillGrace{1000};

// Kernels before 5.3 have no pidfd: the child is then looked at every 10 ms.
constexpr int kLookEveryMs = 10;

int pidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));  // close-on-exec by default
#else
    (void)pid;
    return -1;
#endif
}

// True once the child has ended and its status is collected, so no zombie
// is left (also when it is no longer ours to collect).
bool reaped(pid_t pid) {
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r == 0) return false;
        if (errno != EINTR) return errno == ECHILD;
    }
}

enum class Wake { Gone, Deadline, HungUp };

// Until the child is reaped, `until` passes or the watched peer goes away.
Wake waitFor(pid_t pid, int pidfd, Clock::time_point until, int watchFd) {
    for (;;) {
        if (reaped(pid)) return Wake::Gone;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return Wake::Deadline;
        pollfd p[2];
        nfds_t n = 0;
        if (pidfd >= 0) p[n++] = {pidfd, POLLIN, 0};
        const nfds_t watch = n;
        if (watchFd >= 0) p[n++] = {watchFd, POLLRDHUP, 0};
        const long long most = pidfd >= 0 ? 1 << 30 : kLookEveryMs;
        int r = poll(p, n, int(std::min<long long>(left, most)));
        if (r < 0 && errno != EINTR) return Wake::Deadline;  // cannot wait: end it now
        if (r > 0 && watchFd >= 0 && (p[watch].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)))
            return Wake::HungUp;
    }
}

// The child's side: the work, then _exit (the caller's exit handlers,
// destructors and buffered output belong to the caller).
[[noreturn]] void runChild(const std::function<void()>& work, pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);  // the caller died before the line above
    try {
        work();
    } catch (...) {
    }
    _exit(0);
}

}  // namespace

bool BoundedChild::busy() {
    if (killed_ >= 0 && reaped(killed_)) killed_ = -1;
    return killed_ >= 0;
}

WaitEnd BoundedChild::run(const std::function<void()>& work, std::chrono::milliseconds limit, int watchFd) {
    if (busy()) return WaitEnd::Busy;
    const Clock::time_point deadline = Clock::now() + limit;
    const pid_t parent = getpid();
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);  // the child starts with the mask it must keep
    const pid_t pid = fork();
    if (pid == 0) runChild(work, parent);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (pid < 0) return WaitEnd::Busy;

    const int pidfd = pidfdOpen(pid);
    const Wake wake = waitFor(pid, pidfd, deadline, watchFd);
    if (wake != Wake::Gone) {
        kill(pid, SIGKILL);
        if (waitFor(pid, pidfd, Clock::now() + kKillGrace, -1) != Wake::Gone) killed_ = pid;
    }
    if (pidfd >= 0) close(pidfd);
    return wake == Wake::Gone ? WaitEnd::Done : wake == Wake::HungUp ? WaitEnd::HungUp : WaitEnd::TimedOut;
}

}  // namespace platform::posix
