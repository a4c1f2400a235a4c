// The pointer as the server has it, and the motions queued for it.
#pragma once
#include <X11/Xlib.h>

#include "core/geometry.h"

namespace platform::x11 {

struct PointerState {
    core::Point root;      // on the root window
    unsigned buttons = 0;  // Button1Mask ... Button5Mask held
};

// Asks the server where the pointer is and which buttons are down (a round trip).
PointerState queryPointer();

// Takes the motions queued right behind m for the same window, leaving the
// newest in m: only the last position of a run matters, and a run ends at any
// other event, so no motion jumps over a press or a release.
void takeNewestMotion(XMotionEvent& m);

}  // namespace platform::x11
