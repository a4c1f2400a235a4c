// The local time and the user's time format from the C library.
#pragma once
#include "core/time_text.h"
#include "platform/platform.h"

namespace platform::posix {

// The wall clock in the current time zone, reread at every call (TZ, DST).
LocalTime readLocalTime();

// The time format of the user's LC_TIME locale.
core::TimeFormatSettings readTimeFormat();

}  // namespace platform::posix
