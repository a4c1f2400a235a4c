// Work that may block for ever (a sound server that hangs), run so that the
// caller's wait for it has an end.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace platform::posix {

enum class WaitEnd {
    Done,      // the work ended within the limit
    TimedOut,  // the limit passed; the work goes on by itself
    HungUp,    // the peer of the watched descriptor went away
    Busy,      // the previous work has not ended: nothing started
};

// One piece of work at a time on a helper thread. run() starts `work` and
// waits until it ends, `limit` has passed, or `watchFd` (when >= 0, e.g. a
// display connection) reports that its peer closed it; data arriving on it
// does not end the wait. Work still running when run() returns runs on, and
// until it ends every later run() returns Busy at once without starting
// anything, so stuck work is never piled up.
class BoundedRunner {
public:
    BoundedRunner();
    WaitEnd run(std::function<void()> work, std::chrono::milliseconds limit, int watchFd = -1);
    bool busy() const;

private:
    // Set while work runs; the helper holds it too, so it may outlive the runner.
    std::shared_ptr<std::atomic<bool>> busy_;
};

}  // namespace platform::posix
