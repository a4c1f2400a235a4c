// The message box of the X11 backend.
#pragma once
#include <string>

#include "platform/platform.h"

namespace platform::x11 {

// Modal: a dialog with the icon, the text (several lines, long ones wrapped)
// and an OK button, centred on the pointer's monitor. Returns when closed.
void runMessageBox(const std::string& title, const std::string& text, MessageIcon icon);

}  // namespace platform::x11
