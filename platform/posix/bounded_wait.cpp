// The bounded wait for work on a helper thread.
// Implements: one detached helper per piece of work, its end signalled
// through a pipe that poll() watches together with the caller's descriptor
// (hang-up only, so incoming data is left for its reader), a deadline on the
// monotonic clock, refusal while earlier work runs. The helper takes no
// signals: they stay with the caller's thread.
// Lacks: cancelling work that is stuck (nothing can interrupt a blocked
// library call safely; it is left alone, and is the only one).
#include "platform/posix/bounded_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace platform::posix {

namespace {

// The end signal of one piece of work; closed when both sides let it go.
struct EndPipe {
    int fd[2] = {-1, -1};
    bool open() { return pipe2(fd, O_CLOEXEC) == 0; }
    ~EndPipe() {
        for (int f : fd)
            if (f >= 0) close(f);
    }
};

bool startHelper(std::function<void()> work, std::shared_ptr<std::atomic<bool>> busy,
                 std::shared_ptr<EndPipe> end) {
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);  // the helper inherits the mask it starts with
    bool started = true;
    try {
        std::thread([work = std::move(work), busy, end] {
            try {
                work();
            } catch (...) {  // nothing of it may end the program
            }
            busy->store(false);
            char done = 1;
            while (write(end->fd[1], &done, 1) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return started;
}

}  // namespace

BoundedRunner::BoundedRunner() : busy_(std::make_shared<std::atomic<bool>>(false)) {}

bool BoundedRunner::busy() const { return busy_->load(); }

WaitEnd BoundedRunner::run(std::function<void()> work, std::chrono::milliseconds limit, int watchFd) {
    if (busy_->exchange(true)) return WaitEnd::Busy;
    auto end = std::make_shared<EndPipe>();
    if (!end->open() || !startHelper(std::move(work), busy_, end)) {
        busy_->store(false);
        return WaitEnd::Busy;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return WaitEnd::TimedOut;
        pollfd p[2] = {{end->fd[0], POLLIN, 0}, {watchFd, POLLRDHUP, 0}};
        int n = poll(p, watchFd >= 0 ? 2 : 1, int(std::min<long long>(left.count(), 1 << 30)));
        if (n < 0 && errno != EINTR) return WaitEnd::TimedOut;
        if (n <= 0) continue;
        if (p[0].revents) return WaitEnd::Done;
        if (p[1].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) return WaitEnd::HungUp;
    }
}

}  // namespace platform::posix
