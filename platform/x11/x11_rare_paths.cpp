// Giving back after a rare path; see x11_rare_paths.h.
// Implements: one pending one-shot timer of the program's loop (a path that
// ends while one is pending moves it on), malloc_trim and the program's
// read-only pages (posix_program_pages.h) when it fires.
#include "platform/x11/x11_rare_paths.h"

#include <malloc.h>

#include "platform/platform.h"
#include "platform/posix/posix_program_pages.h"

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
        malloc_trim(0);
        posix::releaseProgramPages();
    });
}

}  // namespace platform::x11
