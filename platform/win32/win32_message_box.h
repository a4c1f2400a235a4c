// The message box of the Windows backend.
#pragma once
#include <string>

#include "platform/platform.h"

namespace platform::win32 {

// Modal: the system's message box with the icon, the text and an OK button,
// owned by the program's active window. Returns when closed.
void runMessageBox(const std::string& title, const std::string& text, MessageIcon icon);

}  // namespace platform::win32
