// The popup menu of the X11 backend.
#pragma once
#include <vector>

#include "core/geometry.h"
#include "platform/platform.h"

namespace platform::x11 {

// Modal: opens the menu with its top-left at `at` (screen coordinates), kept on
// the monitor that holds `at`. Gives the chosen item's id, or 0 when dismissed.
// Opened by the keyboard, its first item is highlighted from the start.
int runPopupMenu(const std::vector<MenuItem>& items, core::Point at, OpenedBy by = OpenedBy::Mouse);

}  // namespace platform::x11
