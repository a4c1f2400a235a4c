// The popup menu on Wayland.
// Implements: nothing yet: every menu is dismissed at once (0).
// Lacks: the menu itself, an xdg_popup of the layer surface with keyboard
// focus on demand, which the menu's own change brings.
#include "platform/wayland/wayland_menu.h"

namespace platform::wayland {

int runPopupMenu(const std::vector<MenuItem>&, core::Point, OpenedBy) { return 0; }

}  // namespace platform::wayland
