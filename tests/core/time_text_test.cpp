// The time format settings read from LC_TIME items, and the time text and
// readout built from them (the C library's own items: tests/posix/).
#include "core/time_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/lang_info_cases.h"

namespace {

using core::TimeFormatSettings;
using test::kLangInfo;
using test::LangInfoCase;
using test::settings;

// Names the settings in failure traces, for example "24h zero after sep[:] am[AM] pm[PM]". The
// brackets make blank or empty texts visible.
std::string describe(const TimeFormatSettings& s) {
    return std::string(s.twelveHour ? "12h" : "24h") + (s.leadingZero ? " zero" : " no-zero") +
           (s.designatorBefore ? " before" : " after") + " sep[" + s.separator + "] am[" + s.am + "] pm[" + s.pm + "]";
}

TEST(TimeSettings, FromLangInfoTable) {
    for (const LangInfoCase& c : kLangInfo) {
        // locale is null for hand-made cases, and a std::string must not be built from null.
        SCOPED_TRACE(std::string(c.locale ? c.locale : "hand-made") + " T_FMT \"" + c.tFmt + "\"");
        test::expectSettings(core::timeSettingsFromLangInfo(c.tFmt, c.tFmtAmPm, c.am, c.pm), c.expected);
    }
}

// From the locale's format to what the clock shows, at 14:05:03.
TEST(TimeSettings, ReadoutOfLocaleFormats) {
    struct Case {
        const char* tFmt;
        const char* am;
        const char* pm;
        const char* readout;
    };
    // The separator is kept when the same single character stands in both gaps. 時 and 分 differ, as
    // do "." and ":" in "%H.%M:%S", so these fall back to ":"; "%H%M%S" has none and its digits
    // run together. Text after the seconds, such as " Uhr", is dropped.
    const Case cases[] = {
        {"%H:%M:%S", "AM", "PM", " 14:05:03 "},
        {"%H時%M分%S秒", "午前", "午後", " 14:05:03 "},           // ja_JP
        {"%p%I時%M分%S秒", "午前", "午後", " 午後 02:05:03 "},     // ja_JP, 12-hour
        {"%H.%M.%S", "", "", " 14.05.03 "},
        {"%H.%M.%S Uhr", "", "", " 14.05.03 "},
        {"%H.%M:%S", "", "", " 14:05:03 "},
        {"%H h %M min %S s", "", "", " 14:05:03 "},
        {"%H%M%S", "", "", " 140503 "},
        {"%I:%M:%S %p", "AM", "PM", " 02:05:03 PM "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tFmt);
        core::TimeFormatSettings s = core::timeSettingsFromLangInfo(c.tFmt, "", c.am, c.pm);
        EXPECT_EQ(core::readoutText(s, 14, 5, 3), c.readout);
    }
}

// text follows leadingZero, while readout pads the hour to two digits regardless and has a blank
// at each end: 9:05:03 without the zero still reads " 09:05:03 ".
struct TextCase {
    TimeFormatSettings s;
    int hour, minute, second;
    const char* text;
    const char* readout;
};

// The arguments run twelveHour, leadingZero, designatorBefore, separator, then the two
// designators, "AM" and "PM" when left out. These constants must stay above kText, which copies
// them: objects in one file are initialised in the order of their definition.
const TimeFormatSettings k24 = settings(false, true, false, ":");
const TimeFormatSettings k24NoZero = settings(false, false, false, ":");
const TimeFormatSettings k12After = settings(true, true, false, ":");
const TimeFormatSettings k12AfterNoZero = settings(true, false, false, ":");
const TimeFormatSettings k12Before = settings(true, false, true, ":");

// On the 12-hour clock hour 0 is 12 AM, 12 is 12 PM and 13 is 1 PM. A separator counts by
// characters, not bytes, so 時 stays while "時分" gives way to ":"; an empty one stays empty. Empty
// designators still leave their blank, hence the two at the end of that readout. A 24-hour clock
// ignores designators.
const TextCase kText[] = {
    {k24, 9, 5, 3, "09:05:03", " 09:05:03 "},
    {k24, 14, 0, 0, "14:00:00", " 14:00:00 "},
    {k24, 0, 0, 0, "00:00:00", " 00:00:00 "},
    {k24, 23, 59, 59, "23:59:59", " 23:59:59 "},
    {k24NoZero, 9, 5, 3, "9:05:03", " 09:05:03 "},
    {k24NoZero, 9, 59, 59, "9:59:59", " 09:59:59 "},
    {k24NoZero, 10, 0, 0, "10:00:00", " 10:00:00 "},
    {k24NoZero, 0, 0, 0, "0:00:00", " 00:00:00 "},
    {k12After, 9, 5, 3, "09:05:03 AM", " 09:05:03 AM "},
    {k12After, 14, 0, 0, "02:00:00 PM", " 02:00:00 PM "},
    {k12After, 0, 0, 0, "12:00:00 AM", " 12:00:00 AM "},
    {k12After, 11, 59, 59, "11:59:59 AM", " 11:59:59 AM "},
    {k12After, 12, 0, 0, "12:00:00 PM", " 12:00:00 PM "},
    {k12After, 23, 59, 59, "11:59:59 PM", " 11:59:59 PM "},
    {k12AfterNoZero, 9, 59, 59, "9:59:59 AM", " 09:59:59 AM "},
    {k12AfterNoZero, 10, 0, 0, "10:00:00 AM", " 10:00:00 AM "},
    {k12AfterNoZero, 13, 0, 0, "1:00:00 PM", " 01:00:00 PM "},
    {k12Before, 9, 5, 3, "AM 9:05:03", " AM 09:05:03 "},
    {k12Before, 14, 0, 0, "PM 2:00:00", " PM 02:00:00 "},
    {settings(true, true, true, "時", "午前", "午後"), 14, 5, 3, "午後 02時05時03", " 午後 02時05時03 "},
    {settings(false, true, false, "."), 9, 5, 3, "09.05.03", " 09.05.03 "},
    {settings(false, false, false, "."), 14, 0, 0, "14.00.00", " 14.00.00 "},
    {settings(false, true, false, "時"), 14, 0, 0, "14時00時00", " 14時00時00 "},  // one character, three bytes
    {settings(false, true, false, " h "), 14, 0, 0, "14:00:00", " 14:00:00 "},     // longer: ":"
    {settings(false, true, false, "時分"), 9, 5, 3, "09:05:03", " 09:05:03 "},
    {settings(false, false, false, ""), 9, 5, 3, "90503", " 090503 "},
    {settings(true, true, false, ":", "", ""), 9, 5, 3, "09:05:03 ", " 09:05:03  "},  // the blank stays
    {settings(false, true, false, ":", "vorm.", "nachm."), 9, 5, 3, "09:05:03", " 09:05:03 "},
};

TEST(TimeText, FormatAndReadoutTable) {
    for (const TextCase& c : kText) {
        // The settings and the time together identify the row, as the table has no names.
        SCOPED_TRACE(describe(c.s) + " at " + std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" +
                     std::to_string(c.second));
        EXPECT_EQ(core::formatTime(c.s, c.hour, c.minute, c.second), c.text);
        EXPECT_EQ(core::readoutText(c.s, c.hour, c.minute, c.second), c.readout);
    }
}

}  // namespace
