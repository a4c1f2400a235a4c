// The screen and its monitors, from the system's metrics.
#pragma once
#include "platform/platform.h"

namespace platform::win32 {

// The primary screen's size and colour depth and every monitor's rectangle;
// the whole screen as the one monitor when the system names none.
ScreenInfo screenInfo();

}  // namespace platform::win32
