// The readout's tick and the laugh: at the top of the hour and on double-click.
#include "tests/support/clock_fixture.h"

#include "core/resources.h"
#include "core/wave.h"

namespace test {
namespace {

using vcl::Form1;

class TickTest : public ClockTest {
protected:
    const std::string& readout() { return Form1->Label1->Caption(); }
    std::size_t laughFrames() { return core::parseWave(core::findResource("WAVE", "LAUGH"))->frames(); }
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

}  // namespace
}  // namespace test
