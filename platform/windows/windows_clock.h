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

// Milliseconds since some fixed moment of the wall clock (for timers that
// land on its whole and half seconds).
long long wallClockMs();

}  // namespace platform::windows
