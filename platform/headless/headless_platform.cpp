// platform::current() for the tests: the headless platform.
// Implements: windows (headless_window), the loop and timers on a settable
// clock (headless_event_loop), the menu and message box answered and
// recorded (headless_menu, headless_message_box), input driven by the tests
// (headless_input), text extents of a fixed glyph width, sound recorded,
// the environment, the settings folder of a portable or an installed copy,
// and the system's own file layer, resources and the desktop's language rule.
// Lacks: monitors of its own (the screen's facts are set by the tests:
// HeadlessPlatform::screenInfo), real text rendering.
#include "platform/headless/headless_platform.h"

#include <algorithm>

#include "core/desktop_env.h"
#include "core/path_text.h"
// The file layer and the resources are the system's own, so the tests read
// and write real files as the product does. An installed copy's folder is
// made as the POSIX services make it, links checked; the Windows build's
// tests, which model an installed copy too, make it with the standard library.
#ifdef _WIN32
#include <filesystem>

#include "platform/windows/windows_profile_file.h"
#include "platform/windows/windows_resources.h"
namespace system_services = platform::windows;
namespace {
std::string homeFolder(const char* home) { return home && home[0] == '/' ? home : "/"; }
bool makeFolders(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}
}  // namespace
#else
#include "platform/posix/posix_profile_file.h"
#include "platform/posix/posix_resources.h"
#include "platform/posix/posix_settings_folder.h"
namespace system_services = platform::posix;
using platform::posix::homeFolder;
using platform::posix::makeFolders;
#endif

namespace platform::headless {

core::Size HeadlessPlatform::textExtent(const Font& f, std::string_view utf8) {
    // Fixed glyph widths: " 00:00:00 " measures 48 at 11 pixels, as the
    // product's font does, and grows with the font's height.
    int w = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;
        w += c == ' ' ? 4 : c == ':' ? 2 : 6;
    }
    return {w * f.pixelHeight / 11, f.pixelHeight + 2};
}

void HeadlessPlatform::playSound(std::string_view resourceName) {
    wake();  // the program is at work, not asleep
    ++soundAttempts;
    std::optional<core::Wave> w = core::parseWave(findResource("WAVE", resourceName));
    if (!soundWorks || !w || w->frames() == 0) return;
    sounds.push_back({nowMs_, w->frames()});
    long long ms = (long long)(w->frames() * 1000 / w->sampleRate);  // synchronous: time goes on while it plays
    nowMs_ += ms;
    elapsedMs_ += ms;
}

std::optional<std::string> HeadlessPlatform::getEnv(const std::string& name) {
    auto it = env_.find(name);
    if (it == env_.end()) return std::nullopt;
    return it->second;
}

// The same rules as the product's, over this platform's environment.
std::string HeadlessPlatform::settingsFolder(bool create) {
    // Split at the last separator of either platform's paths: the test
    // programs give the path in their own platform's spelling.
    if (!installed) return core::folderOf(exePath, "/\\");
    auto xdg = getEnv("XDG_CONFIG_HOME");
    auto home = getEnv("HOME");
    std::string folder = core::configFolder(xdg ? xdg->c_str() : nullptr, homeFolder(home ? home->c_str() : nullptr), "velmora");
    if (create) makeFolders(folder);
    return folder;
}

core::profile::file::Layer& HeadlessPlatform::files() { return system_services::files(); }

std::span<const std::uint8_t> HeadlessPlatform::findResource(std::string_view type, std::string_view name) {
    return system_services::findResource(type, name);
}

void HeadlessPlatform::releaseResource(std::span<const std::uint8_t> bytes) {
    system_services::releaseResource(bytes);
}

std::vector<std::string> HeadlessPlatform::userLanguages() {
    return core::messageLanguages([this](const std::string& name) { return getEnv(name); });
}

void HeadlessPlatform::forget(HeadlessWindow* w) { windows.erase(std::remove(windows.begin(), windows.end(), w), windows.end()); }

void HeadlessPlatform::reset() {
    messageBoxes.clear(), menusShown.clear(), menuPositions.clear(), menuOpenings.clear(), sounds.clear();
    soundAttempts = 0;
    timers_ = core::WallTimers(wallClock_, monotonicClock_);
    sleeping_ = false;
    longestSleepMs = 0;
    env_.clear();
    systemMoves = captureReleases = 0;
    menuAnswer = nullptr;
    moveScript = nullptr;
    refuseMoves = false;
    soundWorks = true;
    running = quitRequested = false;
    installed = false;
}

std::unique_ptr<Window> HeadlessPlatform::createWindow(const WindowParams& p, WindowEvents& events) {
    auto w = std::make_unique<HeadlessWindow>(*this, p, events);
    windows.push_back(w.get());
    return w;
}

HeadlessPlatform& instance() {
    static HeadlessPlatform p;
    return p;
}

}  // namespace platform::headless

namespace platform {
Platform& current() { return headless::instance(); }

// The one backend of this program.
bool selectBackend(std::string_view forced, std::string& why) {
    if (forced.empty()) return true;
    why = "this program has no backend " + std::string(forced);
    return false;
}
}  // namespace platform
