// The Platform of X11 (platform/linux chooses it or the Wayland one).
// Implements: every Platform member; windows, timers, the loop and the
// pointer here, screen facts from the default screen and XRandR monitors,
// text extents from x11_text. Menus and message boxes come from their own files
// (x11_menu, x11_message_box); sound, local time, the time format, the
// settings folder and the other services from platform/posix's DesktopServices. Lacks: nothing of the seam.
#include "platform/x11/x11_context.h"

#include "platform/platform.h"
#include "platform/posix/posix_desktop_services.h"
#include "platform/x11/x11_event_loop.h"
#include "platform/x11/x11_menu.h"
#include "platform/x11/x11_text.h"
#include "platform/x11/x11_message_box.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_pointer.h"
#include "platform/x11/x11_window.h"

namespace platform {

namespace {

class X11Platform final : public posix::DesktopServices {
public:
    std::unique_ptr<Window> createWindow(const WindowParams& p, WindowEvents& events) override {
        return std::make_unique<x11::X11Window>(p, events);
    }
    TimerId startTimer(int intervalMs, std::function<void()> tick) override {
        return x11::eventLoop().startTimer(intervalMs, std::move(tick));
    }
    void stopTimer(TimerId id) override { x11::eventLoop().stopTimer(id); }
    void run() override { x11::eventLoop().run(); }
    void quit() override { x11::eventLoop().quit(); }

    int popupMenu(const std::vector<MenuItem>& items, core::Point at, OpenedBy by) override {
        return x11::runPopupMenu(items, at, by);
    }
    void messageBox(const std::string& title, const std::string& text, MessageIcon icon) override {
        x11::runMessageBox(title, text, icon, x11::X11Window::firstShown());
    }

    core::Point cursorPos() override { return x11::queryPointer().root; }

    ScreenInfo screen() override {
        x11::Context& c = x11::context();
        ScreenInfo s;
        s.size = {DisplayWidth(c.dpy, c.screen), DisplayHeight(c.dpy, c.screen)};
        s.depth = c.depth;
        s.scale = c.scale;
        s.monitors = x11::monitors();
        return s;
    }

    core::Size textExtent(const Font& f, std::string_view utf8) override { return x11::textExtent(f, utf8); }

    // The wait watches the display connection: a display lost during a laugh
    // ends the clock at once (the loop's next read), not after the sound.
    void playSound(std::string_view resourceName) override {
        x11::Context& c = x11::context();
        XFlush(c.dpy);  // what the tick drew shows while the sound holds the loop
        playWatching(resourceName, ConnectionNumber(c.dpy));
    }
};

}  // namespace

Platform& x11::backend() {
    static X11Platform instance;
    return instance;
}

}  // namespace platform
