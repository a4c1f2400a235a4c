// The time format items of a few locales and hand-made formats, and the
// settings read from each: the core's table (tests/core/time_text_test.cpp)
// and the C library's own items for the named locales (tests/posix/).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/time_text.h"

namespace test {

using core::TimeFormatSettings;

inline TimeFormatSettings settings(bool twelve, bool zero, bool before, std::string sep, std::string am = "AM",
                                   std::string pm = "PM") {
    TimeFormatSettings s;
    s.twelveHour = twelve;
    s.leadingZero = zero;
    s.designatorBefore = before;
    s.separator = std::move(sep);
    s.am = std::move(am);
    s.pm = std::move(pm);
    return s;
}

// What the locales really carry (glibc 2.36): T_FMT, T_FMT_AMPM, AM_STR, PM_STR.
// `locale` names the installed locale whose items must equal these strings.
struct LangInfoCase {
    const char* locale;  // nullptr: a hand-made format
    const char* tFmt;
    const char* tFmtAmPm;
    const char* am;
    const char* pm;
    TimeFormatSettings expected;
};

inline const TimeFormatSettings kFallback = settings(false, true, false, ":");

inline const LangInfoCase kLangInfo[] = {
    {"C", "%H:%M:%S", "%I:%M:%S %p", "AM", "PM", settings(false, true, false, ":")},
    {"POSIX", "%H:%M:%S", "%I:%M:%S %p", "AM", "PM", settings(false, true, false, ":")},
    {"en_US.UTF-8", "%r", "%I:%M:%S %p", "AM", "PM", settings(true, true, false, ":")},
    {"en_GB.UTF-8", "%T", "%l:%M:%S %P %Z", "am", "pm", settings(false, true, false, ":", "am", "pm")},
    {"de_DE.UTF-8", "%T", "", "", "", settings(false, true, false, ":", "", "")},
    {"ru_RU.UTF-8", "%T", "", "", "", settings(false, true, false, ":", "", "")},
    // A different text after each field: no one separator, so ":".
    {"ja_JP.UTF-8", "%H時%M分%S秒", "%p%I時%M分%S秒", "午前", "午後",
     settings(false, true, false, ":", "午前", "午後")},
    {nullptr, "%H.%M.%S", "", "", "", settings(false, true, false, ".", "", "")},
    {nullptr, "%H.%M.%S Uhr", "", "", "", settings(false, true, false, ".", "", "")},  // text after the seconds
    {nullptr, "%H.%M:%S", "", "", "", settings(false, true, false, ":", "", "")},
    {nullptr, "%H:%M.%S", "", "", "", settings(false, true, false, ":", "", "")},
    {nullptr, "%H時%M", "", "", "", settings(false, true, false, "時", "", "")},       // no seconds: one text
    {nullptr, "%H時%M時%S", "", "", "", settings(false, true, false, "時", "", "")},
    {nullptr, "%H%M:%S", "", "", "", settings(false, true, false, ":", "", "")},
    {nullptr, "%H:%M%S", "", "", "", settings(false, true, false, ":", "", "")},
    {nullptr, "%H%M%p%S", "", "", "", settings(false, true, false, ":", "", "")},
    // The Japanese 12-hour format: designator first, without a blank.
    {nullptr, "%p%I時%M分%S秒", "", "午前", "午後", settings(true, true, true, ":", "午前", "午後")},
    {nullptr, "%l:%M:%S %p", "", "AM", "PM", settings(true, false, false, ":")},
    {nullptr, "%p %I:%M:%S", "", "AM", "PM", settings(true, true, true, ":")},
    {nullptr, "%-I:%M %p", "", "AM", "PM", settings(true, false, false, ":")},
    {nullptr, "%_H:%M", "", "", "", settings(false, false, false, ":", "", "")},
    {nullptr, "%0k:%M", "", "", "", settings(false, true, false, ":", "", "")},
    {nullptr, "%k:%M:%S", "", "", "", settings(false, false, false, ":", "", "")},
    {nullptr, "%R", "", "", "", settings(false, true, false, ":", "", "")},
    {nullptr, "%OH:%OM:%OS", "", "", "", settings(false, true, false, ":", "", "")},
    {nullptr, "%I:%M:%S %P", "", "AM", "PM", settings(true, true, false, ":", "am", "pm")},
    // %r of a locale without a 12-hour format: glibc's default, but no designators.
    {nullptr, "%r", "", "", "", settings(false, true, false, ":", "", "")},
    {nullptr, "%r", "", "AM", "PM", settings(true, true, false, ":")},
    {nullptr, "%H%M%S", "", "", "", settings(false, true, false, "", "", "")},
    {nullptr, "%H h %M min", "", "", "", settings(false, true, false, " h ", "", "")},
    {nullptr, "%H%%%M", "", "", "", settings(false, true, false, "%", "", "")},
    {nullptr, "", "", "AM", "PM", kFallback},
    {nullptr, "%S seconds", "", "AM", "PM", kFallback},   // no hour
    {nullptr, "%M:%H", "", "AM", "PM", kFallback},        // no minutes after the hour
    {nullptr, "%H:%", "", "AM", "PM", kFallback},         // format ends inside a conversion
    {nullptr, "%H%p%M", "", "AM", "PM", kFallback},       // no text between hour and minutes
    {nullptr, "%r", "%r", "AM", "PM", kFallback},         // %r that names itself
};

inline void expectSettings(const TimeFormatSettings& got, const TimeFormatSettings& want) {
    EXPECT_EQ(got.twelveHour, want.twelveHour);
    EXPECT_EQ(got.leadingZero, want.leadingZero);
    EXPECT_EQ(got.designatorBefore, want.designatorBefore);
    EXPECT_EQ(got.separator, want.separator);
    if (got.twelveHour) {  // designators of a 24-hour format are never shown
        EXPECT_EQ(got.am, want.am);
        EXPECT_EQ(got.pm, want.pm);
    }
}

}  // namespace test
