// platform::current() for the tests: the headless platform. Its windows are
// in headless_window.cpp.
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <ctime>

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

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
long long daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = unsigned(y - era * 400);
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

// ---- clock and timers ----

void HeadlessPlatform::setTime(int year, int month, int day, int hour, int minute, int second, int ms) {
    nowMs_ = ((daysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60000LL + second * 1000LL + ms;
}

LocalTime HeadlessPlatform::localTime() {
    long long secs = nowMs_ / 1000;
    std::time_t tt = std::time_t(secs);
    std::tm tm{};
    gmtime_r(&tt, &tm);  // the headless clock's zone is UTC
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(nowMs_ % 1000)};
}

// A timer started or stopped from outside a tick wakes the loop, which then
// sleeps anew with it in view.
TimerId HeadlessPlatform::startTimer(int intervalMs, std::function<void()> tick) {
    bool wasSleeping = sleeping_;
    wake();
    TimerId id = timers_.start(intervalMs * 1'000'000LL, std::move(tick));
    if (wasSleeping) sleep();
    return id;
}

void HeadlessPlatform::stopTimer(TimerId id) {
    bool wasSleeping = sleeping_;
    wake();
    timers_.stop(id);
    if (wasSleeping) sleep();
}

void HeadlessPlatform::wake() {
    if (!sleeping_) return;
    sleeping_ = false;
    timers_.woke();
}

void HeadlessPlatform::sleep() {
    long long ns = timers_.sleepNs();
    long long ms = ns < 0 ? -1 : (ns + 999'999) / 1'000'000;
    longestSleepMs = std::max(longestSleepMs, ms);
    sleepEndMs_ = ms < 0 ? -1 : elapsedMs_ + ms;
    sleeping_ = true;
}

void HeadlessPlatform::pass(long long untilElapsedMs) {
    if (untilElapsedMs <= elapsedMs_) return;
    nowMs_ += untilElapsedMs - elapsedMs_;
    elapsedMs_ = untilElapsedMs;
}

// As the product's loop: run the due ticks, sleep, wake, and again. A sound
// played by a tick takes its time out of ms.
void HeadlessPlatform::advance(long long ms) {
    long long end = elapsedMs_ + ms;
    if (!sleeping_) {
        timers_.runDue();
        sleep();
    }
    while (sleepEndMs_ >= 0 && sleepEndMs_ <= end) {
        pass(sleepEndMs_);
        wake();
        timers_.runDue();
        sleep();
    }
    pass(end);
    for (HeadlessWindow* w : windows) w->update();
}

void HeadlessPlatform::run() {
    running = true;
    quitRequested = false;
    for (HeadlessWindow* w : windows) w->update();
}

void HeadlessPlatform::quit() {
    quitRequested = true;
    running = false;
}

// ---- modal services ----

int HeadlessPlatform::popupMenu(const std::vector<MenuItem>& items, core::Point at, OpenedBy by) {
    menusShown.push_back(items);
    menuPositions.push_back(at);
    menuOpenings.push_back(by);
    return menuAnswer ? menuAnswer(items, at) : 0;
}

void HeadlessPlatform::messageBox(const std::string& title, const std::string& text, MessageIcon icon) {
    messageBoxes.push_back({title, text, icon});
}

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

// ---- input ----

void HeadlessPlatform::press(HeadlessWindow& w, Button b, core::Point pos, bool dbl) {
    cursor_ = w.toRoot(pos);
    MouseEvent e{MouseEvent::Press, b, dbl ? unsigned(DoubleClick) : 0u, pos, cursor_};
    w.events.onMouse(e);
    w.update();
}

void HeadlessPlatform::release(HeadlessWindow& w, Button b, core::Point pos) {
    cursor_ = w.toRoot(pos);
    w.events.onMouse({MouseEvent::Release, b, 0, pos, cursor_});
    w.update();
}

void HeadlessPlatform::motion(HeadlessWindow& w, core::Point pos) {
    cursor_ = w.toRoot(pos);
    w.events.onMouse({MouseEvent::Motion, Button::Left, 0, pos, cursor_});
    w.update();
}

void HeadlessPlatform::doubleClick(HeadlessWindow& w, Button b, core::Point pos) {
    click(w, b, pos);
    press(w, b, pos, true);
    release(w, b, pos);
}

void HeadlessPlatform::close(HeadlessWindow& w) { w.events.onCloseRequest(); }
void HeadlessPlatform::contextKey(HeadlessWindow& w) { w.events.onContextKey(); }
void HeadlessPlatform::key(HeadlessWindow& w, unsigned key, unsigned shift) { w.events.onKey({key, shift}); }

HeadlessWindow* HeadlessPlatform::find(const std::string& title) const {
    for (HeadlessWindow* w : windows)
        if (w->params.title == title) return w;
    return nullptr;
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
}  // namespace platform
