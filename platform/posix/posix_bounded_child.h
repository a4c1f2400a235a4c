// Work that may block or loop for ever (a sound library in a sound system
// that hangs), run in a child process so that the caller's wait for it has an
// end and whatever the work does ends with it.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>

namespace platform::posix {

enum class WaitEnd {
    Done,      // the work ended within the limit (or its child died of itself)
    TimedOut,  // the limit passed: the child was killed
    HungUp,    // the peer of the watched descriptor went away: the child was killed
    Busy,      // nothing started: no child could be made, or a killed one is not yet gone
};

// One piece of work at a time in a child of this process (fork, no exec):
// the child runs `work` on a copy of the caller's memory, with every signal
// blocked, and ends with _exit, so no atexit handler, destructor or stdio
// buffer of the caller runs twice; it dies with the caller. run() waits
// until the child exits, `limit` has passed, or `watchFd` (when >= 0, e.g. a
// display connection) reports that its peer closed it; data arriving on it
// does not end the wait. A child still running then is killed (SIGKILL) and
// reaped before run() returns, so nothing of the work outlives the call.
// Only a child the kernel holds in an uninterruptible wait can outlast its
// kill: until it is gone every later run() returns Busy at once.
// The child is forked from the calling thread alone: `work` must not need
// another thread of the caller, nor a lock one of them might hold.
class BoundedChild {
public:
    WaitEnd run(const std::function<void()>& work, std::chrono::milliseconds limit, int watchFd = -1);
    // A killed child is not yet gone; it is reaped here when it is.
    bool busy();

private:
    pid_t killed_ = -1;
};

}  // namespace platform::posix
