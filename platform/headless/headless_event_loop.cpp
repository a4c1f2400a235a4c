// The headless backend's event loop: a wall clock the tests set and a
// monotonic one that only time passing moves, and the loop's sleeps between
// ticks as the product takes them (core::WallTimers), so that a clock set
// while the program sleeps behaves as on a real system.
// Implements: startTimer, stopTimer, run, quit, localTime (UTC of the wall
// clock), and what tests drive it by: setTime, advance.
// Lacks: events other than timers (the tests call the windows' handlers).
#include "platform/headless/headless_platform.h"

#include <ctime>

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

}  // namespace platform::headless
