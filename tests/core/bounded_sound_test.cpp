// The bounded sound's rules over a fake output: the limit it sets, a stuck
// sound that makes later ones skip until it has ended, files that start
// nothing, and a sound that lasts its length on a device that takes the
// samples at once.
#include "core/bounded_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/wave_file.h"

namespace {

using namespace std::chrono_literals;
using Apart = core::SoundOutput::Apart;
using core::SoundEnd;

// Plays nothing; records what the runner asked of it. A job given up stays
// stuck until `freed`.
struct FakeOutput final : core::SoundOutput {
    bool plays = true;           // playBlocking's answer
    bool runsJob = true;         // false: the job never runs (a player that hangs before playing)
    Apart answer = Apart::Ended;
    bool stuckNow = false;
    std::vector<std::chrono::milliseconds> limits;
    std::vector<std::string> names;
    std::vector<std::size_t> frames;

    bool playBlocking(std::string_view name, const core::Wave& w) override {
        names.emplace_back(name);
        frames.push_back(w.frames());
        return plays;
    }
    Apart runApart(std::function<void()> job, std::chrono::milliseconds limit) override {
        limits.push_back(limit);
        if (runsJob) job();
        if (answer == Apart::GivenUp) stuckNow = true;
        return answer;
    }
    bool stuck() override { return stuckNow; }
};

const std::vector<std::uint8_t> kSecond = test::makeWaveFile(1, 11025, 8, 11025);
const std::vector<std::uint8_t> kLaughLike = test::makeWaveFile(1, 11025, 8, 44705);  // 4.0548 s

TEST(BoundedSound, TheLimitIsTheSoundsLengthAndOneGrace) {
    struct Case {
        const char* what;
        const std::vector<std::uint8_t>& file;
        std::chrono::milliseconds limit;
    };
    const Case cases[] = {
        {"one second", kSecond, 2000ms},
        {"the laugh's length, rounded up", kLaughLike, 5055ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeOutput out;
        out.runsJob = false;
        EXPECT_EQ(core::playBounded("LAUGH", c.file, out), SoundEnd::Ended);
        ASSERT_EQ(out.limits.size(), 1u);
        EXPECT_EQ(out.limits[0], c.limit);
        EXPECT_EQ(c.limit, std::chrono::ceil<std::chrono::milliseconds>(
                               std::chrono::duration<double>(core::parseWave(c.file)->seconds())) +
                               core::kSoundGrace);
    }
}

TEST(BoundedSound, TheJobPlaysTheNamedSoundsSamples) {
    FakeOutput out;
    out.plays = false;  // no device: nothing to wait out
    EXPECT_EQ(core::playBounded("LAUGH", kLaughLike, out), SoundEnd::Ended);
    EXPECT_EQ(out.names, std::vector<std::string>{"LAUGH"});
    EXPECT_EQ(out.frames, std::vector<std::size_t>{44705});
}

// Reaching the limit gives the sound up; while it still runs every later
// sound is skipped without starting; once it has ended, the next one plays.
TEST(BoundedSound, AStuckSoundSkipsLaterOnesUntilItEnds) {
    FakeOutput out;
    out.runsJob = false;
    out.answer = Apart::GivenUp;
    EXPECT_EQ(core::playBounded("LAUGH", kSecond, out), SoundEnd::GivenUp);
    out.answer = Apart::Ended;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(core::playBounded("LAUGH", kSecond, out), SoundEnd::Skipped);
    EXPECT_EQ(out.limits.size(), 1u) << "a sound was started behind the stuck one";
    out.stuckNow = false;  // the stuck one has ended by itself, or its child is gone
    EXPECT_EQ(core::playBounded("LAUGH", kSecond, out), SoundEnd::Ended);
    EXPECT_EQ(out.limits.size(), 2u);
}

TEST(BoundedSound, NoStartIsReported) {
    FakeOutput out;
    out.runsJob = false;
    out.answer = Apart::NotStarted;
    EXPECT_EQ(core::playBounded("LAUGH", kSecond, out), SoundEnd::NotStarted);
    EXPECT_FALSE(out.stuck());
}

TEST(BoundedSound, AFileThatIsNoSoundStartsNothing) {
    const std::vector<std::uint8_t> truncated(kSecond.begin(), kSecond.begin() + 30);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
    };
    const Case cases[] = {
        {"no bytes (no such resource)", {}},
        {"not a WAVE", {'n', 'o', 'p', 'e'}},
        {"cut off in its header", truncated},
        {"no samples", test::makeWaveFile(1, 11025, 8, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeOutput out;
        EXPECT_EQ(core::playBounded("LAUGH", c.file, out), SoundEnd::Unplayable);
        EXPECT_TRUE(out.limits.empty());
        EXPECT_TRUE(out.names.empty());
    }
}

// A device that takes the samples at once (its play call returns at once)
// still holds the job for the sound's length, measured on the clock the
// runner waits by, so the bound holds however loaded the machine.
TEST(BoundedSound, ASoundPlayedLastsAtLeastItsLength) {
    const std::vector<std::uint8_t> fifthOfASecond = test::makeWaveFile(1, 11025, 8, 2205);
    FakeOutput out;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(core::playBounded("LAUGH", fifthOfASecond, out), SoundEnd::Ended);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
}

}  // namespace
