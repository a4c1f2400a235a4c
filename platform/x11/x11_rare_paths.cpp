// Giving back after a rare path; see x11_rare_paths.h.
// Implements: one pending one-shot timer of the program's loop (a path that
// ends while one is pending moves it on); when it fires, the loop gives back
// freed heap and the program's read-only pages at its next wait
// (x11_event_loop.h).
#include "platform/x11/x11_rare_paths.h"

#include "platform/platform.h"
#include "platform/x11/x11_event_loop.h"

namespace platform::x11 {

namespace {
constexpr int kAfterMs = 1000;
bool pending = false;
TimerId timer{};
}  // namespace

void releaseAfterRarePath() {
    Platform& p = current();
    if (pending) p.stopTimer(timer);
    pending = true;
    timer = p.startTimer(kAfterMs, [] {
        current().stopTimer(timer);
        pending = false;
        // Not from here: the code that runs after a release brings its pages
        // back with their neighbourhood. The loop releases right before it
        // sleeps, in the tick's own code.
        eventLoop().settleAgain();
    });
}

}  // namespace platform::x11
