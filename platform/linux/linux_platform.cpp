// platform::current() for the Linux program, which carries two backends.
// Implements: the choice between the native Wayland backend and X11 by the
// rules of core/backend_choice, from the environment and the command line;
// made at the first current() when selectBackend() was not called. Lacks:
// nothing.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/backend_choice.h"
#include "platform/platform.h"
#include "platform/wayland/wayland_context.h"
#include "platform/x11/x11_context.h"

namespace platform {

namespace {

Platform* chosen = nullptr;

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

// Wayland starts when its compositor answers with what the backend needs;
// X11 opens its display at the first use, and says why and exits when it cannot.
bool start(core::Backend b, std::string& why) {
    if (b == core::Backend::X11) {
        chosen = &x11::backend();
        return true;
    }
    if (!wayland::open(why)) return false;
    chosen = &wayland::backend();
    return true;
}

}  // namespace

bool selectBackend(std::string_view forced, std::string& why) {
    core::BackendEnvironment e{std::string(forced), env("WAYLAND_DISPLAY"), env("XDG_RUNTIME_DIR"), env("DISPLAY")};
    core::BackendChoice c = core::chooseBackend(e, start);
    why = c.why;
    return c.backend.has_value();
}

Platform& current() {
    if (!chosen) {
        std::string why;
        if (!selectBackend("", why)) {
            std::fprintf(stderr, "velmora: %s\n", why.c_str());
            std::exit(1);
        }
    }
    return *chosen;
}

}  // namespace platform
