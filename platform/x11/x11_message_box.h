// The message box of the X11 backend.
#pragma once
#include <X11/Xlib.h>

#include <string>

#include "platform/platform.h"

namespace platform::x11 {

// Modal: a dialog with the icon, the text (several lines, long ones wrapped)
// and an OK button, centred on the pointer's monitor. Returns when closed.
// `owner`: the program's window the box belongs to (WM_TRANSIENT_FOR), or 0.
void runMessageBox(const std::string& title, const std::string& text, MessageIcon icon, ::Window owner = 0);

}  // namespace platform::x11
