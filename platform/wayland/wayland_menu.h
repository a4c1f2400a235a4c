// The popup menu on Wayland.
#pragma once
#include <vector>

#include "platform/platform.h"

namespace platform::wayland {

// Modal; the chosen item's id, or 0 when the menu was dismissed.
int runPopupMenu(const std::vector<MenuItem>& items, core::Point at, OpenedBy by);

}  // namespace platform::wayland
