// The headless backend's popup menu: recorded, and answered by the test's callback.
// Implements: popupMenu (the items, the place and how it was opened recorded).
// Lacks: drawing; keys and the pointer inside the menu.
#include "platform/headless/headless_platform.h"

namespace platform::headless {

int HeadlessPlatform::popupMenu(const std::vector<MenuItem>& items, core::Point at, OpenedBy by) {
    menusShown.push_back(items);
    menuPositions.push_back(at);
    menuOpenings.push_back(by);
    return menuAnswer ? menuAnswer(items, at) : 0;
}

}  // namespace platform::headless
