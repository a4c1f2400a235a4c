// The backend choice's rules.
// Implements: the order of backends to try from the environment and the
// forced one, the first that starts. Lacks: nothing.
#include "core/backend_choice.h"

namespace core {

namespace {

bool named(const std::optional<std::string>& v) { return v && !v->empty(); }

}  // namespace

std::vector<Backend> backendsToTry(const BackendEnvironment& env) {
    if (env.forced == "x11") return {Backend::X11};
    if (env.forced == "wayland") return {Backend::Wayland};
    bool wayland = named(env.waylandDisplay) || (!named(env.display) && named(env.xdgRuntimeDir));
    if (wayland) return {Backend::Wayland, Backend::X11};
    return {Backend::X11};
}

BackendChoice chooseBackend(const BackendEnvironment& env,
                            const std::function<bool(Backend, std::string& why)>& start) {
    BackendChoice choice;
    for (Backend b : backendsToTry(env)) {
        std::string why;
        if (start(b, why)) {
            choice.backend = b;
            choice.why.clear();
            return choice;
        }
        choice.why = why;
    }
    return choice;
}

}  // namespace core
