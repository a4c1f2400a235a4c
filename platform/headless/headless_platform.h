// The in-process window system for tests. It implements the whole seam and
// records what the program asks of it; tests drive input, the clock and the
// screen through the members below. It is not the product: x11/ is.
//
// Implements: windows (headless_window.h) with the frame metrics set below,
// timers on a settable wall clock (the loop's sleeps modelled as the product
// takes them, so that a clock set while the program sleeps behaves as on a
// real system), keys, popup menus (and how each was opened) and message
// boxes answered by test callbacks,
// sound recorded (and taking its time on the clock), environment, locale
// settings, the settings folder of a portable or an installed copy (made on
// the real file system).
// Lacks: real text rendering (text is recorded, each glyph a fixed width).
#pragma once
#include <functional>
#include <map>
#include <vector>

#include "core/wall_timers.h"
#include "platform/headless/headless_window.h"
#include "platform/platform.h"

namespace platform::headless {

struct PlayedSound {
    long long atMs;   // clock time when playback began
    std::size_t frames;
};

class HeadlessPlatform : public Platform {
public:
    // ---- what tests set ----
    core::Size frame{0, 0};        // decorated windows: side frame and caption+top frame
    int captionHeight = 0;
    ScreenInfo screenInfo{{1024, 768}, 24, {{{0, 0, 1024, 768}}}};
    core::TimeFormatSettings format;
    std::string exePath = "/opt/velmora/velmora";
    // true: settings in the configuration folder that XDG_CONFIG_HOME and HOME
    // of the environment below name, as an installed copy keeps them.
    bool installed = false;
    bool soundWorks = true;        // false: nothing plays, no time passes
    // Answers a popup menu: gets the items, gives the chosen id (0: dismissed).
    std::function<int(const std::vector<MenuItem>&, core::Point)> menuAnswer;
    // Performs a system move: gets the window; moves it as the user would.
    std::function<void(HeadlessWindow&)> moveScript;
    // A window manager that keeps windows where they are: the program's own
    // moves leave them in place (its moveScript and moveTo still move them).
    bool refuseMoves = false;

    // ---- what tests read ----
    std::vector<HeadlessWindow*> windows;
    struct Box { std::string title, text; MessageIcon icon; };
    std::vector<Box> messageBoxes;
    std::vector<std::vector<MenuItem>> menusShown;
    std::vector<core::Point> menuPositions;
    std::vector<OpenedBy> menuOpenings;  // how each menu shown was opened
    std::vector<PlayedSound> sounds;
    int soundAttempts = 0;
    int systemMoves = 0;
    int captureReleases = 0;
    bool running = false;
    bool quitRequested = false;

    // ---- the clock ----
    long long nowMs() const { return nowMs_; }
    // Sets the wall clock, as a user or NTP does: the program is not told;
    // a sleep it has begun goes on for as long as it was to last.
    void setTime(int year, int month, int day, int hour, int minute, int second, int ms = 0);
    void stepClock(long long ms) { nowMs_ += ms; }
    // Lets time pass, running every timer tick that falls due on the way.
    void advance(long long ms);
    long long longestSleepMs = 0;  // the longest sleep of the loop since reset()

    // ---- input ----
    void press(HeadlessWindow& w, Button b, core::Point pos, bool doubleClick = false);
    void release(HeadlessWindow& w, Button b, core::Point pos);
    void motion(HeadlessWindow& w, core::Point pos);  // window coordinates; the cursor follows
    void click(HeadlessWindow& w, Button b, core::Point pos) { press(w, b, pos); release(w, b, pos); }
    void doubleClick(HeadlessWindow& w, Button b, core::Point pos);
    void close(HeadlessWindow& w);
    void contextKey(HeadlessWindow& w);  // the keyboard's menu key, the window focused
    void key(HeadlessWindow& w, unsigned key, unsigned shift = 0);  // another key, the window focused
    HeadlessWindow* find(const std::string& title) const;
    void reset();  // forgets windows' records, timers, environment, installed; time and settings stay

    // ---- the seam ----
    std::unique_ptr<Window> createWindow(const WindowParams& p, WindowEvents& events) override;
    TimerId startTimer(int intervalMs, std::function<void()> tick) override;
    void stopTimer(TimerId id) override;
    void run() override;
    void quit() override;
    int popupMenu(const std::vector<MenuItem>& items, core::Point at, OpenedBy by) override;
    void messageBox(const std::string& title, const std::string& text, MessageIcon icon) override;
    core::Point cursorPos() override { return cursor_; }
    ScreenInfo screen() override { return screenInfo; }
    core::Size textExtent(const Font& f, std::string_view utf8) override;
    void playSound(std::string_view resourceName) override;
    LocalTime localTime() override;
    core::TimeFormatSettings timeFormat() override { return format; }
    std::optional<std::string> getEnv(const std::string& name) override;
    void setEnv(const std::string& name, const std::string& value) override { env_[name] = value; }
    std::string settingsFolder(bool create) override;
    // From the environment above, by the POSIX rules on every system.
    std::vector<std::string> userLanguages() override;
    core::profile::file::Layer& files() override;  // the system's own: the files are real
    // The system's own lookup over the resources linked into the test program.
    std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name) override;
    void releaseResource(std::span<const std::uint8_t> bytes) override;

    std::map<std::string, std::string>& environment() { return env_; }
    void setCursor(core::Point p) { cursor_ = p; }
    void forget(HeadlessWindow* w);

private:
    long long nowMs_ = 0;      // the wall clock
    long long elapsedMs_ = 0;  // time that has passed, whatever the wall clock says
    core::WallTimers::Clock wallClock_ = [this] { return nowMs_ * 1'000'000; };
    core::WallTimers::Clock monotonicClock_ = [this] { return elapsedMs_ * 1'000'000; };  // no setting moves it
    core::WallTimers timers_{wallClock_, monotonicClock_};
    bool sleeping_ = false;
    long long sleepEndMs_ = -1;   // on the elapsed time; -1: until an event
    core::Point cursor_;
    std::map<std::string, std::string> env_;
    void wake();   // the loop's sleep ends (its time is up, or the program has work)
    void sleep();  // the loop goes to sleep until its next tick
    void pass(long long untilElapsedMs);
};

HeadlessPlatform& instance();

}  // namespace platform::headless
