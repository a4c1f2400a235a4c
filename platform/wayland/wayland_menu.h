// The popup menu of the Wayland backend.
#pragma once
#include <vector>

#include "core/geometry.h"
#include "platform/platform.h"

namespace platform::wayland {

// Modal: opens the menu with its top-left at `at` (the layout's coordinates)
// as popups of the clock's layer surface, kept on its output by the
// compositor. Gives the chosen item's id, or 0 when dismissed. Opened by the
// keyboard, its first item is highlighted from the start.
int runPopupMenu(const std::vector<MenuItem>& items, core::Point at, OpenedBy by);

}  // namespace platform::wayland
