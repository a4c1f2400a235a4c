// The time text from the user's locale settings, and the clock's readout.
#pragma once
#include <string>
#include <string_view>

namespace core {

// The five settings a long time format is built from.
struct TimeFormatSettings {
    bool twelveHour = false;        // a 12-hour clock with a designator
    bool leadingZero = true;        // the hour always in two digits
    bool designatorBefore = false;  // the designator before the time, else after
    std::string separator = ":";    // as the locale gives it, any length
    std::string am = "AM", pm = "PM";
};

// Derives the settings from the C library's LC_TIME items
// (nl_langinfo T_FMT, T_FMT_AMPM, AM_STR, PM_STR). The separator is the text
// between hour and minutes; when the text between minutes and seconds is not
// the same, it is ":".
TimeFormatSettings timeSettingsFromLangInfo(std::string_view tFmt, std::string_view tFmtAmPm,
                                            std::string_view amStr, std::string_view pmStr);

// The long time text: designator part, hour, separator, minutes, separator,
// seconds. A separator of more than one character becomes ":", an empty one
// is nothing; on the 12-hour clock 0 shows as 12 and 13..23 as 1..11.
std::string formatTime(const TimeFormatSettings& s, int hour, int minute, int second);

// The readout: one blank, the time text with the hour always in two digits, one blank.
std::string readoutText(const TimeFormatSettings& s, int hour, int minute, int second);

}  // namespace core
