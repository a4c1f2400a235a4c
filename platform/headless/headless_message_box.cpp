// The headless backend's message box: recorded, closed at once.
// Implements: messageBox (title, text and icon recorded).
// Lacks: drawing and waiting for OK.
#include "platform/headless/headless_platform.h"

namespace platform::headless {

void HeadlessPlatform::messageBox(const std::string& title, const std::string& text, MessageIcon icon) {
    messageBoxes.push_back({title, text, icon});
}

}  // namespace platform::headless
