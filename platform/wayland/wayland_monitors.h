// The outputs as the program's monitors.
#pragma once
#include <vector>

#include "platform/platform.h"

namespace platform::wayland {

// Each output's rectangle in the layout, in the compositor's order.
std::vector<core::Rect> outputAreas();
// The same as monitors; one of 1920x1080 at 0,0 while the compositor names none.
std::vector<Monitor> monitors();
// The screen: the outputs' bounding box, and the density of the program's
// first shown window (else of the first output).
ScreenInfo screen();

}  // namespace platform::wayland
