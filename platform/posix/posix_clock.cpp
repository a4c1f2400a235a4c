// The clock and time format on POSIX systems, from the C library.
// Implements: local time with milliseconds, rereading the time zone at every
// call; the wall and the monotonic clock in nanoseconds; the LC_TIME
// locale's time format, through nl_langinfo.
// Lacks: noticing a locale change while the program runs (the locale is
// taken from the environment once, at the first call).
#include "platform/posix/posix_clock.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

namespace platform::posix {

LocalTime readLocalTime() {
    tzset();  // localtime_r alone may keep a time zone read earlier
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm t{};
    localtime_r(&now.tv_sec, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
            int(now.tv_nsec / 1000000)};
}

namespace {
long long read(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}
}  // namespace

long long wallClockNs() { return read(CLOCK_REALTIME); }
long long monotonicNs() { return read(CLOCK_MONOTONIC); }

core::TimeFormatSettings readTimeFormat() {
    // Only LC_TIME: numbers and everything else stay in the C locale.
    static const bool localeSet = setlocale(LC_TIME, "") != nullptr;
    (void)localeSet;
    return core::timeSettingsFromLangInfo(nl_langinfo(T_FMT), nl_langinfo(T_FMT_AMPM),
                                          nl_langinfo(AM_STR), nl_langinfo(PM_STR));
}

}  // namespace platform::posix
