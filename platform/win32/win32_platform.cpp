// platform::current() for Windows.
// Implements: every Platform member, forwarding: windows, the pointer and the
// owner window (win32_window), the message loop and the timers
// (win32_event_loop), the menu (win32_menu), the message box
// (win32_message_box), screen and monitor facts (win32_monitors), text
// extents (win32_painter); from platform/windows the sound resource played by
// PlaySound, the settings file's layer, the resource lookup, the user's
// languages, the local time and the time format (read again when the system
// announces changed settings), the environment and the settings folder (the
// executable's, or an installed copy's in %APPDATA%). Lacks: nothing of the seam.
#include "core/bounded_sound.h"
#include "platform/platform.h"
#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_menu.h"
#include "platform/win32/win32_message_box.h"
#include "platform/win32/win32_monitors.h"
#include "platform/win32/win32_painter.h"
#include "platform/win32/win32_window.h"
#include "platform/windows/windows_clock.h"
#include "platform/windows/windows_environment.h"
#include "platform/windows/windows_languages.h"
#include "platform/windows/windows_profile_file.h"
#include "platform/windows/windows_resources.h"
#include "platform/windows/windows_settings_folder.h"
#include "platform/windows/windows_sound.h"

namespace platform {

namespace {

class Win32Platform final : public Platform {
public:
    std::unique_ptr<Window> createWindow(const WindowParams& p, WindowEvents& events) override {
        return std::make_unique<win32::Win32Window>(p, events);
    }
    TimerId startTimer(int intervalMs, std::function<void()> tick) override {
        return win32::eventLoop().startTimer(intervalMs, std::move(tick));
    }
    void stopTimer(TimerId id) override { win32::eventLoop().stopTimer(id); }
    void run() override { win32::eventLoop().run(); }
    void quit() override { win32::eventLoop().quit(); }

    int popupMenu(const std::vector<MenuItem>& items, core::Point at, OpenedBy by) override {
        return win32::runPopupMenu(items, at, by);
    }
    void messageBox(const std::string& title, const std::string& text, MessageIcon icon) override {
        win32::runMessageBox(title, text, icon);
    }

    core::Point cursorPos() override { return win32::cursorPos(); }
    ScreenInfo screen() override { return win32::screenInfo(); }
    core::Size textExtent(const Font& f, std::string_view utf8) override { return win32::textExtent(f, utf8); }

    void playSound(std::string_view resourceName) override {
        static windows::ThreadSound sound;
        core::playBounded(resourceName, windows::findResource("WAVE", resourceName), sound);
    }
    LocalTime localTime() override { return windows::readLocalTime(); }
    // The locale's settings as read at the first call, and again after each
    // change the system announces (the owner window hears of it from then on).
    core::TimeFormatSettings timeFormat() override {
        win32::ownerWindow();
        if (!format_ || formatAt_ != win32::settingsChanges()) {
            formatAt_ = win32::settingsChanges();
            format_ = windows::readTimeFormat();
        }
        return *format_;
    }

    std::optional<std::string> getEnv(const std::string& name) override { return windows::readEnv(name); }
    void setEnv(const std::string& name, const std::string& value) override { windows::writeEnv(name, value); }
    // Beside the program, or for an installed copy in the user's %APPDATA%\Velmora.
    std::string settingsFolder(bool create) override { return windows::settingsFolder(create); }
    core::profile::file::Layer& files() override { return windows::files(); }
    std::vector<std::string> userLanguages() override { return windows::userLanguages(); }
    std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name) override {
        return windows::findResource(type, name);
    }
    void releaseResource(std::span<const std::uint8_t> bytes) override { windows::releaseResource(bytes); }

private:
    std::optional<core::TimeFormatSettings> format_;
    unsigned formatAt_ = 0;
};

}  // namespace

Platform& current() {
    static Win32Platform instance;
    return instance;
}

// The one backend of this program.
bool selectBackend(std::string_view forced, std::string& why) {
    if (forced.empty()) return true;
    why = "this program has no backend " + std::string(forced);
    return false;
}

}  // namespace platform
