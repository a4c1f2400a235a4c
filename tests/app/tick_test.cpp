// The readout's tick and the laugh: at the top of the hour and on double-click.
#include "tests/support/clock_fixture.h"

#include "tests/support/program_resources.h"
#include "core/wave.h"

namespace test {
namespace {

using vcl::Form1;

class TickTest : public ClockTest {
protected:
    const std::string& readout() { return Form1->Label1->Caption(); }
    std::size_t laughFrames() { return core::parseWave(test::programResource("WAVE", "LAUGH"))->frames(); }
};

TEST_F(TickTest, ReadoutFollowsTheClockOnTheHalfSeconds) {
    sys.setTime(2026, 12, 22, 9, 59, 58, 700);
    start();
    EXPECT_EQ(readout(), " 00:00:00 ");
    sys.advance(299);  // 9:59:58.999: no tick yet
    EXPECT_EQ(readout(), " 00:00:00 ");
    sys.advance(1);    // 9:59:59.000
    EXPECT_EQ(readout(), " 09:59:59 ");
    EXPECT_EQ(Form1->Label1->Left(), 58);
    EXPECT_EQ(Form1->Label1->Width(), 48);
    sys.advance(1000);
    EXPECT_EQ(readout(), " 10:00:00 ");
}

struct FormatCase {
    const char* what;
    core::TimeFormatSettings format;
    int h, m, s;
    const char* readout;
};

TEST_F(TickTest, ReadoutTableForLocaleFormats) {
    core::TimeFormatSettings h24{false, false, false, ":", "", ""};
    core::TimeFormatSettings h24z{false, true, false, ":", "", ""};
    core::TimeFormatSettings us{true, true, false, ":", "AM", "PM"};
    core::TimeFormatSettings usNoZero{true, false, false, ":", "AM", "PM"};
    core::TimeFormatSettings before{true, false, true, ":", "AM", "PM"};
    core::TimeFormatSettings dot{false, true, false, ".", "", ""};
    const FormatCase cases[] = {
        {"24h", h24, 9, 5, 3, " 09:05:03 "},
        {"24h zero", h24z, 14, 0, 0, " 14:00:00 "},
        {"midnight", h24, 0, 0, 0, " 00:00:00 "},
        {"12h after", us, 10, 0, 0, " 10:00:00 AM "},
        {"12h after, no zero", usNoZero, 9, 5, 3, " 09:05:03 AM "},
        {"12h noon", us, 12, 0, 0, " 12:00:00 PM "},
        {"12h midnight", us, 0, 30, 0, " 12:30:00 AM "},
        {"12h before", before, 14, 0, 0, " PM 02:00:00 "},
        {"dot", dot, 14, 0, 0, " 14.00.00 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sys.format = c.format;
        sys.setTime(2026, 12, 22, c.h, c.m, c.s, 400);
        start();
        sys.advance(100);
        EXPECT_EQ(readout(), c.readout);
        // Every format laughs at the top of the hour.
        EXPECT_EQ(sys.sounds.size(), c.m == 0 && c.s == 0 ? 1u : 0u);
        app.reset();
        sys.reset();
    }
}

// The format is the platform's at each tick: a change of the locale that the
// system announces while the clock runs shows at the next tick.
TEST_F(TickTest, AChangedFormatShowsAtTheNextTick) {
    sys.format = {false, true, false, ":", "", ""};
    sys.setTime(2026, 12, 22, 9, 5, 2, 400);
    start();
    sys.advance(100);
    EXPECT_EQ(readout(), " 09:05:02 ");
    sys.format = {false, true, false, ".", "", ""};
    sys.advance(500);
    EXPECT_EQ(readout(), " 09.05.03 ");
    sys.format = {true, true, false, ":", "AM", "PM"};
    sys.advance(500);
    EXPECT_EQ(readout(), " 09:05:03 AM ");
}

TEST_F(TickTest, LaughsOncePerHourAndMissedTicksAreNotMadeUp) {
    sys.setTime(2026, 12, 22, 13, 59, 58);
    start();
    sys.advance(10'000);  // to 14:00:08
    ASSERT_EQ(sys.sounds.size(), 1u);
    EXPECT_EQ(sys.sounds[0].atMs % 86'400'000, 14LL * 3600 * 1000);
    EXPECT_EQ(sys.sounds[0].frames, laughFrames());
    // The laugh held the clock for its four seconds: the next tick showed the time then.
    EXPECT_EQ(readout(), " 14:00:08 ");
    sys.advance(3600'000);
    EXPECT_EQ(sys.sounds.size(), 2u) << "and once more at three";
}

TEST_F(TickTest, ASoundThatCannotPlayIsTriedAtEveryTickOfThatSecond) {
    sys.setTime(2026, 12, 22, 13, 59, 59, 600);
    sys.soundWorks = false;
    start();
    sys.advance(1'500);  // ticks at 14:00:00.000 and 14:00:00.500, then 14:00:01.000
    EXPECT_EQ(sys.soundAttempts, 2);
    EXPECT_TRUE(sys.messageBoxes.empty()) << "silently";
}

TEST_F(TickTest, WithTheFlagOffOnlyDoubleClicksLaugh) {
    writeFile(ini(), "[Options]\nlaugh=0\n");
    sys.setTime(2026, 12, 22, 13, 59, 58);
    start();
    sys.advance(5'000);
    EXPECT_TRUE(sys.sounds.empty());
    sys.doubleClick(clock(), platform::Button::Left, {80, 100});
    EXPECT_EQ(sys.sounds.size(), 1u);
    sys.moveScript = nullptr;
    sys.doubleClick(clock(), platform::Button::Left, labelCentre());
    EXPECT_EQ(sys.sounds.size(), 2u);
}

TEST_F(TickTest, ALaughJustBeforeTheHourThatCoversItsFirstSecondSkipsIt) {
    sys.setTime(2026, 12, 22, 13, 59, 57, 100);
    start();
    sys.doubleClick(clock(), platform::Button::Left, {80, 100});  // plays until 14:00:01.155
    ASSERT_EQ(sys.sounds.size(), 1u);
    sys.advance(5'000);
    EXPECT_EQ(sys.sounds.size(), 1u) << "no tick ran during 14:00:00";
}

// The system time set while the clock sleeps, as a user or NTP does it: the
// readout turns to the new time at its next half second, never later than one
// interval after the sleep under way, and goes on from there.
TEST_F(TickTest, TheReadoutFollowsTheSystemTimeSetBackOrForward) {
    struct Case {
        long long stepMs;
        long long waitMs;       // after the step, to the first tick of the new time
        const char* first;      // the readout then
        const char* secondLater;
    };
    const Case cases[] = {
        {-30'000, 300, " 10:19:31 ", " 10:19:32 "},     // 10:20:01.2 -> 10:19:31.2: next tick at .5
        {-3'600'000, 300, " 09:20:01 ", " 09:20:02 "},
        {-1'600, 400, " 10:20:00 ", " 10:20:01 "},      // 10:19:59.6: the sleep under way ends at .9
        {3'600'000, 300, " 11:20:01 ", " 11:20:02 "},
        {30'250, 550, " 10:20:32 ", " 10:20:33 "},      // 10:20:31.45: its sleep ends at .75, the next tick is 32.0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("set by " + std::to_string(c.stepMs) + " ms");
        sys.setTime(2026, 12, 22, 10, 20, 0, 200);
        start();
        sys.advance(1'000);
        ASSERT_EQ(readout(), " 10:20:01 ");
        sys.stepClock(c.stepMs);
        sys.advance(c.waitMs - 1);
        EXPECT_EQ(readout(), " 10:20:01 ") << "not before the sleep under way has ended";
        sys.advance(1);
        EXPECT_EQ(readout(), c.first);
        sys.advance(1'000);
        EXPECT_EQ(readout(), c.secondLater);
        EXPECT_LE(sys.longestSleepMs, 500) << "no sleep longer than the timer's interval";
        app.reset();
        sys.reset();
    }
}

// Set back across the top of the hour, the clock shows the hour again and laughs.
TEST_F(TickTest, AClockSetBackAcrossTheHourLaughsAtIt) {
    sys.setTime(2026, 12, 22, 14, 0, 5, 200);
    start();
    sys.advance(1'000);
    ASSERT_TRUE(sys.sounds.empty());
    sys.stepClock(-30'000);  // 13:59:36.2
    sys.advance(30'000);
    ASSERT_EQ(sys.sounds.size(), 1u);
    EXPECT_EQ(sys.sounds[0].atMs % 86'400'000, 14LL * 3600 * 1000);
}

}  // namespace
}  // namespace test
