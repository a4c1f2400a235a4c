// The event loops' one wait: a connection's file descriptor or the next
// timer tick, whichever comes first, as the clock needs it on every system
// with poll (the X11 and the Wayland loops).
#pragma once

namespace platform::posix {

// Makes a wait that a stop (SIGSTOP, a job-control stop) interrupted end as
// soon as the process is continued, not after the time it had left. Once,
// before the first wait; a SIGCONT handler the program set itself is left alone.
void wakeOnContinue();

// Waits until fd has an event or ns nanoseconds have passed (ns < 0: no
// limit), ending at the tick, not after the kernel's grace; returns the
// descriptor's poll events (0: the time ran out).
short waitFor(int fd, long long ns);

}  // namespace platform::posix
