// The local time and the user's time format from the system.
#pragma once
#include "core/time_text.h"
#include "platform/platform.h"

namespace platform::windows {

// The wall clock in the current time zone (GetLocalTime).
LocalTime readLocalTime();

// The five time-format settings of the user's locale (GetLocaleInfoEx):
// time separator, 12/24-hour clock, leading zero, designator position, AM and PM.
core::TimeFormatSettings readTimeFormat();

// The system time in nanoseconds since 1970, read afresh at every call
// (GetSystemTimePreciseAsFileTime): the clock the timers' ticks land on.
long long wallClockNs();

// Nanoseconds on a clock that runs on at the pace of the wall clock and that
// no setting of the system time moves (QueryPerformanceCounter).
long long monotonicNs();

}  // namespace platform::windows
