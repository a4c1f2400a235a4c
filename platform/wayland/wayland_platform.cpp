// The Platform of the native Wayland backend (platform/linux chooses it
// where the compositor offers a layer shell).
// Implements: windows (wayland_window), timers and the loop
// (wayland_event_loop), the pointer's last place (wayland_input), screens
// from the outputs (wayland_monitors), text extents (wayland_text), the menu
// and the message box from their own files; sound, local time, the time
// format, the settings folder and the other services from platform/posix's
// DesktopServices, as on X11. Lacks: nothing of the seam of its own (see the
// menu's and the box's files for what they lack).
#include "platform/wayland/wayland_client.h"

#include "platform/platform.h"
#include "platform/posix/posix_desktop_services.h"
#include "platform/wayland/wayland_context.h"
#include "platform/wayland/wayland_event_loop.h"
#include "platform/wayland/wayland_input.h"
#include "platform/wayland/wayland_menu.h"
#include "platform/wayland/wayland_message_box.h"
#include "platform/wayland/wayland_monitors.h"
#include "platform/wayland/wayland_text.h"
#include "platform/wayland/wayland_window.h"

namespace platform::wayland {

namespace {

class WaylandPlatform final : public posix::DesktopServices {
public:
    std::unique_ptr<Window> createWindow(const WindowParams& p, WindowEvents& events) override {
        return std::make_unique<WaylandWindow>(p, events);
    }
    TimerId startTimer(int intervalMs, std::function<void()> tick) override {
        return eventLoop().startTimer(intervalMs, std::move(tick));
    }
    void stopTimer(TimerId id) override { eventLoop().stopTimer(id); }
    void run() override { eventLoop().run(); }
    void quit() override { eventLoop().quit(); }

    int popupMenu(const std::vector<MenuItem>& items, core::Point at, OpenedBy by) override {
        return runPopupMenu(items, at, by);
    }
    void messageBox(const std::string& title, const std::string& text, MessageIcon icon) override {
        runMessageBox(title, text, icon);
    }

    core::Point cursorPos() override { return lastPointerRoot(); }
    ScreenInfo screen() override { return wayland::screen(); }
    core::Size textExtent(const Font& f, std::string_view utf8) override {
        return measureText(f, utf8, screen().scale);
    }

    // The wait watches the compositor's connection: one lost during a laugh
    // ends the clock at once, not after the sound.
    void playSound(std::string_view resourceName) override {
        wl_display_flush(context().display);  // what the tick drew shows while the sound holds the loop
        playWatching(resourceName, wl_display_get_fd(context().display));
    }
};

}  // namespace

Platform& backend() {
    static WaylandPlatform instance;
    return instance;
}

}  // namespace platform::wayland
