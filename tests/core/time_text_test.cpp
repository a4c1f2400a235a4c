// The time format settings read from LC_TIME items, and the time text and
// readout built from them.
#include "core/time_text.h"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <string>

namespace {

using core::TimeFormatSettings;

TimeFormatSettings settings(bool twelve, bool zero, bool before, std::string sep, std::string am = "AM",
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

std::string describe(const TimeFormatSettings& s) {
    return std::string(s.twelveHour ? "12h" : "24h") + (s.leadingZero ? " zero" : " no-zero") +
           (s.designatorBefore ? " before" : " after") + " sep[" + s.separator + "] am[" + s.am + "] pm[" + s.pm + "]";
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

const TimeFormatSettings kFallback = settings(false, true, false, ":");

const LangInfoCase kLangInfo[] = {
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

void expectSettings(const TimeFormatSettings& got, const TimeFormatSettings& want) {
    EXPECT_EQ(got.twelveHour, want.twelveHour);
    EXPECT_EQ(got.leadingZero, want.leadingZero);
    EXPECT_EQ(got.designatorBefore, want.designatorBefore);
    EXPECT_EQ(got.separator, want.separator);
    if (got.twelveHour) {  // designators of a 24-hour format are never shown
        EXPECT_EQ(got.am, want.am);
        EXPECT_EQ(got.pm, want.pm);
    }
}

TEST(TimeSettings, FromLangInfoTable) {
    for (const LangInfoCase& c : kLangInfo) {
        SCOPED_TRACE(std::string(c.locale ? c.locale : "hand-made") + " T_FMT \"" + c.tFmt + "\"");
        expectSettings(core::timeSettingsFromLangInfo(c.tFmt, c.tFmtAmPm, c.am, c.pm), c.expected);
    }
}

// The table's strings are the installed locales' own (when they are installed).
TEST(TimeSettings, TableMatchesInstalledLocales) {
    int checked = 0;
    for (const LangInfoCase& c : kLangInfo) {
        if (!c.locale) continue;
        locale_t loc = newlocale(LC_TIME_MASK, c.locale, nullptr);
        if (!loc) {
            std::printf("locale %s not installed (tools/ensure-locales): its row uses the table's strings\n", c.locale);
            continue;
        }
        SCOPED_TRACE(c.locale);
        EXPECT_STREQ(nl_langinfo_l(T_FMT, loc), c.tFmt);
        EXPECT_STREQ(nl_langinfo_l(T_FMT_AMPM, loc), c.tFmtAmPm);
        EXPECT_STREQ(nl_langinfo_l(AM_STR, loc), c.am);
        EXPECT_STREQ(nl_langinfo_l(PM_STR, loc), c.pm);
        expectSettings(core::timeSettingsFromLangInfo(nl_langinfo_l(T_FMT, loc), nl_langinfo_l(T_FMT_AMPM, loc),
                                                      nl_langinfo_l(AM_STR, loc), nl_langinfo_l(PM_STR, loc)),
                       c.expected);
        freelocale(loc);
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "none of the named locales is installed";
}

// From the locale's format to what the clock shows, at 14:05:03.
TEST(TimeSettings, ReadoutOfLocaleFormats) {
    struct Case {
        const char* tFmt;
        const char* am;
        const char* pm;
        const char* readout;
    };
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

struct TextCase {
    TimeFormatSettings s;
    int hour, minute, second;
    const char* text;
    const char* readout;
};

const TimeFormatSettings k24 = settings(false, true, false, ":");
const TimeFormatSettings k24NoZero = settings(false, false, false, ":");
const TimeFormatSettings k12After = settings(true, true, false, ":");
const TimeFormatSettings k12AfterNoZero = settings(true, false, false, ":");
const TimeFormatSettings k12Before = settings(true, false, true, ":");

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
        SCOPED_TRACE(describe(c.s) + " at " + std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" +
                     std::to_string(c.second));
        EXPECT_EQ(core::formatTime(c.s, c.hour, c.minute, c.second), c.text);
        EXPECT_EQ(core::readoutText(c.s, c.hour, c.minute, c.second), c.readout);
    }
}

}  // namespace
