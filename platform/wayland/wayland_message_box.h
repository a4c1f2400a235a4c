// The message box of the Wayland backend.
#pragma once
#include <string>

#include "platform/platform.h"

namespace platform::wayland {

// Modal: the box on a surface of its own, centred on the output by the
// compositor, its title drawn in it (a layer surface has no decorations),
// until OK is clicked or a key pressed; timers and paints go on meanwhile.
// Drawn at the clock's density.
void runMessageBox(const std::string& title, const std::string& text, MessageIcon icon);

}  // namespace platform::wayland
