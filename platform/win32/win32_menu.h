// The popup menu of the Windows backend.
#pragma once
#include <vector>

#include "platform/platform.h"

namespace platform::win32 {

// Modal: the system's popup menu with its top-left at `at` (screen
// coordinates), owned by the program's active window. Gives the chosen
// item's id, or 0 when dismissed. Opened by the keyboard, its first item is
// highlighted from the start.
int runPopupMenu(const std::vector<MenuItem>& items, core::Point at, OpenedBy by);

}  // namespace platform::win32
