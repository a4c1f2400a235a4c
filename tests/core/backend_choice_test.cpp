// Which window system the Linux program talks to, from its environment.
#include "core/backend_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using core::Backend;

namespace {

// Joins the backends in the order given, so comparing the string checks their order as well as
// which ones are there: {Wayland, X11} becomes "wayland,x11", and an empty list becomes "".
std::string names(const std::vector<Backend>& bs) {
    std::string s;
    for (Backend b : bs) s += (s.empty() ? "" : ",") + std::string(b == Backend::X11 ? "x11" : "wayland");
    return s;
}

}  // namespace

TEST(BackendChoice, TheBackendsTriedFromTheEnvironment) {
    const std::nullopt_t unset = std::nullopt;
    // The four values of env are, in order, the forced backend, WAYLAND_DISPLAY, the runtime
    // directory and the X display. In these rows a runtime directory with no Wayland display named
    // leads to Wayland only when the X display is unset too.
    struct Case {
        const char* what;
        core::BackendEnvironment env;
        const char* tried;
    } cases[] = {
        {"a Wayland session", {"", "wayland-1", "/run/user/1000", ":0"}, "wayland,x11"},
        {"a Wayland session without Xwayland", {"", "wayland-0", "/run/user/1000", unset}, "wayland,x11"},
        {"WAYLAND_DISPLAY as a path", {"", "/tmp/sock", unset, unset}, "wayland,x11"},
        {"an X11 session", {"", unset, "/run/user/1000", ":0"}, "x11"},
        {"an X11 session, WAYLAND_DISPLAY empty", {"", "", "/run/user/1000", ":0"}, "x11"},
        {"no display named: libwayland's wayland-0", {"", unset, "/run/user/1000", unset}, "wayland,x11"},
        {"nothing at all", {"", unset, unset, unset}, "x11"},
        {"forced x11 in a Wayland session", {"x11", "wayland-1", "/run/user/1000", ":0"}, "x11"},
        {"forced wayland in an X11 session", {"wayland", unset, "/run/user/1000", ":0"}, "wayland"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names(core::backendsToTry(c.env)), c.tried);
    }
}

TEST(BackendChoice, TheFirstThatStartsElseWhyTheForcedOneCouldNot) {
    struct Case {
        const char* what;
        const char* forced;
        bool waylandStarts;
        bool chosen;
        Backend backend;
        const char* why;
    } cases[] = {
        {"a compositor with a layer shell", "", true, true, Backend::Wayland, ""},
        {"a compositor without one (GNOME): through Xwayland", "", false, true, Backend::X11, ""},
        {"forced wayland, and it starts", "wayland", true, true, Backend::Wayland, ""},
        {"forced wayland, without a layer shell", "wayland", false, false, Backend::X11, "no layer shell"},
        {"forced x11 where wayland would start", "x11", true, true, Backend::X11, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Backend> asked;
        // Each row runs in the same Wayland session with an X display, so c.forced alone changes
        // which backends are candidates.
        core::BackendEnvironment env{c.forced, "wayland-1", "/run/user/1000", ":0"};
        // Stands in for starting a backend: X11 succeeds whenever asked, and Wayland gives its
        // reason when it fails. In the GNOME row that reason is written, yet the result's why must
        // be empty, because X11 then starts.
        core::BackendChoice got = core::chooseBackend(env, [&](Backend b, std::string& why) {
            asked.push_back(b);
            if (b == Backend::X11) return true;
            if (!c.waylandStarts) why = "no layer shell";
            return c.waylandStarts;
        });
        ASSERT_EQ(got.backend.has_value(), c.chosen);
        if (c.chosen) {
            EXPECT_EQ(*got.backend, c.backend);
        }
        EXPECT_EQ(got.why, c.why);
        // When a forced Wayland fails, the last backend asked must still be Wayland, which shows
        // that X11 was not tried as a fallback.
        EXPECT_EQ(asked.back(), c.chosen ? c.backend : Backend::Wayland) << "nothing tried after the one chosen";
    }
}
