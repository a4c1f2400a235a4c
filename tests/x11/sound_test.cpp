// ALSA playback in a child under the bounded sound's rules, run by
// tests/scripts/sound_test.sh with ALSA pointed at a file sink
// (VELMORA_SOUND_CAPTURE names the file), at a file sink on a FIFO that
// nobody reads (VELMORA_SOUND_FIFO names it) or at a card that does not
// exist (VELMORA_SOUND_NODEVICE=1). Needs no display. The bounded wait the
// sound plays under is tested in tests/posix, the rules in tests/core.
#include "platform/posix/posix_sound.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/bounded_sound.h"
#include "platform/posix/posix_resources.h"
#include "core/wave.h"
#include "tests/support/wave_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using test::makeWaveFile;

// The embedded laugh, or a stand-in of the same format and length.
std::span<const std::uint8_t> laughBytes() {
    static const Bytes standIn = makeWaveFile(1, 11025, 8, 44705);
    std::span<const std::uint8_t> laugh = platform::posix::findResource("WAVE", "LAUGH");
    if (!laugh.empty()) return laugh;
    std::printf("the laugh resource is empty: playing a stand-in of 44705 frames, 8-bit mono 11025 Hz\n");
    return standIn;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The sound of the WAVE file played as the clock plays its own: one output
// for every test, as one program has one.
core::SoundEnd play(std::span<const std::uint8_t> file) {
    static platform::posix::ChildSound sound;
    return core::playBounded("", file, sound);
}

double secondsToPlay(std::span<const std::uint8_t> file) {
    auto start = std::chrono::steady_clock::now();
    play(file);
    return secondsSince(start);
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool mapsLibasound() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libasound") != std::string::npos) return true;
    return false;
}

const char* captureFile() {
    const char* path = std::getenv("VELMORA_SOUND_CAPTURE");
    return path && *path ? path : nullptr;
}

// The sink gets every sample unchanged, and the call lasts the sound's length
// although the sink takes the samples at once.
void expectPlayedWhole(std::span<const std::uint8_t> file, int minimumFrames) {
    std::optional<core::Wave> w = core::parseWave(file);
    ASSERT_TRUE(w);
    ASSERT_GE(int(w->frames()), minimumFrames);
    double took = secondsToPlay(file);
    std::printf("played %zu frames (%.3f s of sound) in %.3f s\n", w->frames(), w->seconds(), took);
    EXPECT_EQ(readFile(captureFile()), Bytes(w->samples.begin(), w->samples.end()));
    EXPECT_GE(took, w->seconds() - 0.15) << "returned before the sound's end";
    EXPECT_FALSE(mapsLibasound()) << "libasound mapped into the caller: the sound did not play in a child";
}

TEST(Sound, CapturedLaughIsWholeAndSynchronous) {
    if (!captureFile()) GTEST_SKIP() << "run by tests/scripts/sound_test.sh (VELMORA_SOUND_CAPTURE)";
    expectPlayedWhole(laughBytes(), 44705);
}

TEST(Sound, CapturedSixteenBitStereo) {
    if (!captureFile()) GTEST_SKIP() << "run by tests/scripts/sound_test.sh (VELMORA_SOUND_CAPTURE)";
    expectPlayedWhole(makeWaveFile(2, 22050, 16, 11025), 11025);
}

// A wave without samples does not even open the device: the sink's file,
// which every open truncates, keeps what it held.
TEST(Sound, NothingToPlayOpensNoDevice) {
    if (!captureFile()) GTEST_SKIP() << "run by tests/scripts/sound_test.sh (VELMORA_SOUND_CAPTURE)";
    std::ofstream(captureFile(), std::ios::binary) << "marker";
    EXPECT_EQ(play(makeWaveFile(1, 11025, 8, 0)), core::SoundEnd::Unplayable);
    EXPECT_EQ(readFile(captureFile()), Bytes({'m', 'a', 'r', 'k', 'e', 'r'}));
}

// No device: no sound, no message, and no waiting out the sound's length.
TEST(Sound, NoDeviceIsQuickAndSilent) {
    if (!std::getenv("VELMORA_SOUND_NODEVICE")) GTEST_SKIP() << "run by tests/scripts/sound_test.sh";
    std::optional<core::Wave> w = core::parseWave(laughBytes());
    ASSERT_TRUE(w);
    char errPath[] = "/tmp/velmora_sound_err_XXXXXX";
    int errFd = mkstemp(errPath);
    ASSERT_GE(errFd, 0);
    int savedErr = dup(2);
    dup2(errFd, 2);
    double took = secondsToPlay(laughBytes());
    dup2(savedErr, 2);
    close(savedErr);
    close(errFd);
    std::string err;
    for (std::uint8_t c : readFile(errPath)) err += char(c);
    unlink(errPath);
    EXPECT_EQ(err, "");
    EXPECT_LT(took, w->seconds() / 2) << "waited for a sound that was not played";
}

// A sink that never takes the samples (a file sink on a FIFO nobody reads,
// the picture of a sound server that hangs) holds the call for the sound's
// length and a second, not for ever; the stuck sound is then ended: it does
// not stay behind as a child, and nothing of it reaches a reader that comes
// later; the next sound is tried again and held as long; once the sink takes
// the samples, sounds play whole again. libasound never maps into the caller.
TEST(Sound, StuckSinkHoldsTheCallerOnlyForTheSoundAndASecond) {
    const char* fifo = std::getenv("VELMORA_SOUND_FIFO");
    if (!fifo || !*fifo) GTEST_SKIP() << "run by tests/scripts/sound_test.sh (VELMORA_SOUND_FIFO)";
    static const Bytes file = makeWaveFile(1, 11025, 8, 11025);  // one second
    std::optional<core::Wave> w = core::parseWave(file);
    ASSERT_TRUE(w);
    const Bytes pcm(w->samples.begin(), w->samples.end());

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt == 0 ? "the first sound" : "the next one");
        double took = secondsToPlay(file);
        std::printf("a stuck sound of %.3f s held the call %.3f s\n", w->seconds(), took);
        EXPECT_GE(took, w->seconds()) << "a stuck sound must still hold the clock for its length";
        EXPECT_LT(took, w->seconds() + 1 + 5) << "the wait for a stuck sound is bounded";
        int status;
        EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "the stuck sound's child stays behind";
        EXPECT_EQ(errno, ECHILD);
    }
    EXPECT_FALSE(mapsLibasound()) << "libasound mapped into the caller";

    // A reader now: no writer holds the FIFO, nothing of the stuck sounds comes.
    int fd = open(fifo, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::uint8_t byte;
    EXPECT_EQ(read(fd, &byte, 1), 0) << "a stuck sound still writes";

    // With the reader, the next sound plays whole and lasts its length again.
    double played = secondsToPlay(file);
    Bytes again(pcm.size() + 1);  // the sound fits the FIFO's buffer: nothing waited for the reader
    ssize_t n = read(fd, again.data(), again.size());
    again.resize(n > 0 ? std::size_t(n) : 0);
    close(fd);
    EXPECT_EQ(again, pcm);
    EXPECT_GE(played, w->seconds() - 0.15);
}

}  // namespace
