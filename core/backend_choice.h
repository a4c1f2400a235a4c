// Which window system the Linux program talks to: the native Wayland
// backend where a compositor with a layer shell runs, X11 otherwise (also
// through Xwayland). Decided from the environment and the command line; the
// one impure step, asking the compositor what it offers, is given as a
// function so the rules are tested without one.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

enum class Backend { X11, Wayland };

struct BackendEnvironment {
    std::string forced;                      // --backend's value: "", "x11" or "wayland"
    std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
    std::optional<std::string> xdgRuntimeDir;   // XDG_RUNTIME_DIR
    std::optional<std::string> display;         // DISPLAY
};

// The backends to try in turn. WAYLAND_DISPLAY names the compositor; without
// it, libwayland's default wayland-0 in XDG_RUNTIME_DIR is tried only when no
// X display is named either, so an X session that happens to have a socket
// lying about stays on X11. A forced backend is the only one tried.
std::vector<Backend> backendsToTry(const BackendEnvironment& env);

struct BackendChoice {
    std::optional<Backend> backend;  // none: nothing could start
    std::string why;                 // when none: what the user is told
};

// The first backend of backendsToTry() that starts; `start` tries one and
// says why it could not. The last one tried is X11 unless Wayland was forced,
// and X11's start is its own (it says why and exits when it cannot).
BackendChoice chooseBackend(const BackendEnvironment& env,
                            const std::function<bool(Backend, std::string& why)>& start);

}  // namespace core
