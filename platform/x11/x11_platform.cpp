// platform::current() for X11.
// Implements: every Platform member; windows, timers, the loop and the
// pointer here, screen facts from the default screen and XRandR monitors,
// text extents from x11_text. Menus and message boxes come from their own files
// (x11_menu, x11_message_box); sound, local time, the time format and the
// settings folder from platform/posix. Lacks: nothing of the seam.
#include "platform/x11/x11_context.h"

#include <cstdlib>

#include "core/desktop_env.h"
#include "platform/platform.h"
#include "platform/posix/posix_sound.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_profile_file.h"
#include "platform/posix/posix_resources.h"
#include "platform/posix/posix_settings_folder.h"
#include "platform/x11/x11_event_loop.h"
#include "platform/x11/x11_menu.h"
#include "platform/x11/x11_text.h"
#include "platform/x11/x11_message_box.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_pointer.h"
#include "platform/x11/x11_rare_paths.h"
#include "platform/x11/x11_window.h"

namespace platform {

namespace {

class X11Platform final : public Platform {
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
        static posix::ChildSound sound;
        x11::Context& c = x11::context();
        XFlush(c.dpy);  // what the tick drew shows while the sound holds the loop
        sound.watch(ConnectionNumber(c.dpy));
        core::playBounded(resourceName, posix::findResource("WAVE", resourceName), sound);
        x11::releaseAfterRarePath();
    }
    LocalTime localTime() override { return posix::readLocalTime(); }
    // Nothing announces a change of the locale here: the one read at the start.
    core::TimeFormatSettings timeFormat() override {
        static const core::TimeFormatSettings format = posix::readTimeFormat();
        return format;
    }

    std::optional<std::string> getEnv(const std::string& name) override {
        const char* v = std::getenv(name.c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    }
    void setEnv(const std::string& name, const std::string& value) override {
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::string settingsFolder(bool create) override {
#ifdef VELMORA_INSTALLED  // the packaged build: the program's folder is not the user's
        std::string folder = core::configFolder(std::getenv("XDG_CONFIG_HOME"),
                                                 posix::homeFolder(std::getenv("HOME")), "velmora");
        if (create) posix::makeFolders(folder);
        return folder;
#else
        return posix::executableFolder();
#endif
    }
    core::profile::file::Layer& files() override { return posix::files(); }
    std::vector<std::string> userLanguages() override {
        return core::messageLanguages([this](const std::string& name) { return getEnv(name); });
    }
    std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name) override {
        return posix::findResource(type, name);
    }
    void releaseResource(std::span<const std::uint8_t> bytes) override { posix::releaseResource(bytes); }
};

}  // namespace

Platform& current() {
    static X11Platform instance;
    return instance;
}

}  // namespace platform
