// The local time and the user's time format from the C library.
#pragma once
#include "core/time_text.h"
#include "platform/platform.h"

namespace platform::posix {

// The wall clock in the current time zone, reread at every call (TZ, DST).
LocalTime readLocalTime();

// The system time, in nanoseconds since 1970, read afresh at every call (a
// kernel timer on this clock would not see every way the clock is set, nor a
// clock faked in the C library, as tests do).
long long wallClockNs();

// Nanoseconds on a clock that runs on at the pace of the wall clock and that
// no setting of the system time moves (it stands while the machine sleeps).
long long monotonicNs();

// The time format of the user's LC_TIME locale.
core::TimeFormatSettings readTimeFormat();

}  // namespace platform::posix
