// The screen and its monitors, from the system's metrics.
#pragma once
#include "platform/platform.h"

#include <windows.h>

namespace platform::win32 {

// The primary screen's size and colour depth, every monitor's rectangle (the
// whole screen as the one monitor when the system names none), and the
// density factor of the program's window (core::dpiScale of its dpi; the
// system's before it has one).
ScreenInfo screenInfo();

// The dots per inch the system draws `window` at (its monitor's, the program
// being aware of each monitor's density); the system's for none, and on
// systems that know only one.
int dpiOf(HWND window);

// A system metric (SM_*) at that density: the system's value for it where
// the system gives one, else the value at the system's density.
int metricAt(int index, int dpi);

}  // namespace platform::win32
