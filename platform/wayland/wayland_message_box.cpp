// The message box on Wayland.
// Implements: the message on standard error, so it is not lost.
// Lacks: a surface of its own centred on the output with OK by mouse and
// Return, which the box's own change brings.
#include "platform/wayland/wayland_message_box.h"

#include <cstdio>

namespace platform::wayland {

void runMessageBox(const std::string& title, const std::string& text, MessageIcon) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

}  // namespace platform::wayland
