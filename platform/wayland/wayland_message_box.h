// The message box on Wayland.
#pragma once
#include <string>

#include "platform/platform.h"

namespace platform::wayland {

// Modal: returns when the user has acknowledged the message.
void runMessageBox(const std::string& title, const std::string& text, MessageIcon icon);

}  // namespace platform::wayland
