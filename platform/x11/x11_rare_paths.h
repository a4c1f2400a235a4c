// What a rarely used path (the menu, a message box, the about window, a
// laugh) touched, given back once it has ended: the heap's free pages and
// the resident pages of the program's read-only segments, as at the end of
// start-up. A second after the path, so that what the loop does on its way
// back to plain ticking (the events queued meanwhile, a late tick) is over
// and only the ticks' own pages come back.
#pragma once

namespace platform::x11 {

void releaseAfterRarePath();

}  // namespace platform::x11
