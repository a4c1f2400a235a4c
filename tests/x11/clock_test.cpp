// The local time and the time format from the C library. The faked clock and
// the locale cases run under tests/scripts/sound_test.sh, which sets them up.
#include "platform/posix/posix_clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Sets TZ for one scope and puts back what was there.
class ZoneScope {
public:
    explicit ZoneScope(const char* tz) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", tz, 1);
    }
    ~ZoneScope() {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

int secondOfDay(const platform::LocalTime& t) { return (t.hour * 60 + t.minute) * 60 + t.second; }

// A zone set while the program runs shows at the very next reading.
TEST(Clock, TimeZoneChangeShowsAtOnce) {
    platform::LocalTime utc{}, tokyo{};
    {
        ZoneScope zone("UTC0");
        utc = platform::posix::readLocalTime();
        setenv("TZ", "JST-9", 1);
        tokyo = platform::posix::readLocalTime();
    }
    int ahead = ((secondOfDay(tokyo) - secondOfDay(utc)) % 86400 + 86400) % 86400;
    EXPECT_GE(ahead, 9 * 3600);
    EXPECT_LE(ahead, 9 * 3600 + 1);
}

// Calendar fields as people read them: the full year, months from 1.
TEST(Clock, FieldsAreCalendarValues) {
    ZoneScope zone("UTC0");
    std::time_t before = std::time(nullptr);
    platform::LocalTime t = platform::posix::readLocalTime();
    std::time_t after = std::time(nullptr);
    std::tm ref{}, refAfter{};
    gmtime_r(&before, &ref);
    gmtime_r(&after, &refAfter);
    if (ref.tm_mday != refAfter.tm_mday) GTEST_SKIP() << "read across midnight";
    EXPECT_EQ(t.year, ref.tm_year + 1900);
    EXPECT_EQ(t.month, ref.tm_mon + 1);
    EXPECT_EQ(t.day, ref.tm_mday);
    EXPECT_GE(t.millisecond, 0);
    EXPECT_LE(t.millisecond, 999);
}

// Under faketime, with the expected "YYYY-MM-DD HH:MM" in VELMORA_EXPECT_LOCAL_TIME.
TEST(Clock, FakedWallClock) {
    const char* expected = std::getenv("VELMORA_EXPECT_LOCAL_TIME");
    if (!expected) GTEST_SKIP() << "run by tests/scripts/sound_test.sh under faketime";
    platform::LocalTime t = platform::posix::readLocalTime();
    char got[32];
    std::snprintf(got, sizeof got, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    EXPECT_STREQ(got, expected);
}

// Under LC_TIME=<locale>, with VELMORA_EXPECT_TWELVE_HOUR 1 or 0.
TEST(Clock, TimeFormatOfTheUsersLocale) {
    const char* twelve = std::getenv("VELMORA_EXPECT_TWELVE_HOUR");
    if (!twelve) GTEST_SKIP() << "run by tests/scripts/sound_test.sh with LC_TIME set";
    core::TimeFormatSettings s = platform::posix::readTimeFormat();
    EXPECT_EQ(s.twelveHour, std::string(twelve) == "1");
    EXPECT_EQ(s.separator, ":");
}

}  // namespace
