// The monitors of the screen, from XRandR.
#pragma once
#include <X11/Xlib.h>

#include <vector>

#include "platform/platform.h"

namespace platform::x11 {

// The active monitors; the whole screen when XRandR is missing or names none.
std::vector<Monitor> monitors();
// The same on a connection the context is still being made from.
std::vector<Monitor> monitorsOf(::Display* dpy, int screen);

// The monitor that contains p, else the nearest one, else the whole screen.
core::Rect monitorAt(core::Point p);

}  // namespace platform::x11
