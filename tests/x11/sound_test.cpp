// ALSA playback, run by tests/scripts/sound_test.sh with ALSA pointed at a
// file sink (VELMORA_SOUND_CAPTURE names the file), at a file sink on a FIFO
// that nobody reads (VELMORA_SOUND_FIFO names it) or at a card that does not
// exist (VELMORA_SOUND_NODEVICE=1); and the bounded wait the sound plays
// under. Needs no display.
#include "platform/posix/alsa_sound.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/resources.h"
#include "core/wave.h"
#include "platform/posix/bounded_wait.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put(Bytes& b, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A PCM file of `frames` frames of a ramp, for when the laugh is not there.
Bytes makeWaveFile(int channels, int rate, int bits, std::uint32_t frames) {
    const int align = channels * bits / 8;
    const std::uint32_t dataSize = frames * std::uint32_t(align);
    Bytes b = {'R', 'I', 'F', 'F'};
    put(b, 36 + dataSize + (dataSize & 1), 4);
    for (char c : std::string("WAVEfmt ")) b.push_back(std::uint8_t(c));
    put(b, 16, 4);
    put(b, 1, 2);
    put(b, std::uint32_t(channels), 2);
    put(b, std::uint32_t(rate), 4);
    put(b, std::uint32_t(rate * align), 4);
    put(b, std::uint32_t(align), 2);
    put(b, std::uint32_t(bits), 2);
    for (char c : std::string("data")) b.push_back(std::uint8_t(c));
    put(b, dataSize, 4);
    for (std::uint32_t i = 0; i < dataSize; ++i) b.push_back(std::uint8_t(i * 7));
    if (dataSize & 1) b.push_back(0);
    return b;
}

// The embedded laugh, or a stand-in of the same format and length.
std::span<const std::uint8_t> laughBytes() {
    static const Bytes standIn = makeWaveFile(1, 11025, 8, 44705);
    std::span<const std::uint8_t> laugh = core::findResource("WAVE", "LAUGH");
    if (!laugh.empty()) return laugh;
    std::printf("the laugh resource is empty: playing a stand-in of 44705 frames, 8-bit mono 11025 Hz\n");
    return standIn;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double secondsToPlay(const core::Wave& w) {
    auto start = std::chrono::steady_clock::now();
    platform::posix::playWave(w);
    return secondsSince(start);
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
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
    double took = secondsToPlay(*w);
    std::printf("played %zu frames (%.3f s of sound) in %.3f s\n", w->frames(), w->seconds(), took);
    EXPECT_EQ(readFile(captureFile()), Bytes(w->samples.begin(), w->samples.end()));
    EXPECT_GE(took, w->seconds() - 0.15) << "returned before the sound's end";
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
    core::Wave empty;
    empty.formatTag = 1, empty.channels = 1, empty.sampleRate = 11025, empty.bitsPerSample = 8, empty.blockAlign = 1;
    platform::posix::playWave(empty);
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
    double took = secondsToPlay(*w);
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
// length and a second, not for ever; while that sound is stuck, a second one
// is not started and the call returns at once; once the sink takes the
// samples, only the first sound comes out, and sounds play again.
TEST(Sound, StuckSinkHoldsTheCallerOnlyForTheSoundAndASecond) {
    const char* fifo = std::getenv("VELMORA_SOUND_FIFO");
    if (!fifo || !*fifo) GTEST_SKIP() << "run by tests/scripts/sound_test.sh (VELMORA_SOUND_FIFO)";
    static const Bytes file = makeWaveFile(1, 11025, 8, 11025);  // one second
    std::optional<core::Wave> w = core::parseWave(file);
    ASSERT_TRUE(w);
    const Bytes pcm(w->samples.begin(), w->samples.end());

    double first = secondsToPlay(*w);
    std::printf("a stuck sound of %.3f s held the call %.3f s\n", w->seconds(), first);
    EXPECT_GE(first, w->seconds()) << "a stuck sound must still hold the clock for its length";
    EXPECT_LT(first, w->seconds() + 1 + 5) << "the wait for a stuck sound is bounded";
    double second = secondsToPlay(*w);
    EXPECT_LT(second, w->seconds() / 2) << "a second sound waited behind the stuck one";

    // Now read: the stuck sound comes out, and only it (a second writer would keep the FIFO open).
    auto drain = [fifo] {
        Bytes got;
        int fd = open(fifo, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return got;
        std::uint8_t buf[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0) break;  // a writer that never ends: give up, the test fails
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            got.insert(got.end(), buf, buf + n);
        }
        close(fd);
        return got;
    };
    EXPECT_EQ(drain(), pcm) << "exactly the first sound, once";

    // With a reader, the next sound plays whole and lasts its length again. The
    // stuck one may take a moment to let go after its last byte: until then
    // the call returns at once, and is tried again.
    int fd = open(fifo, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    double third = 0;
    for (int i = 0; i < 100 && third < w->seconds() / 2; ++i) {
        third = secondsToPlay(*w);
        if (third < w->seconds() / 2) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Bytes again(pcm.size() + 1);  // the sound fits the FIFO's buffer: nothing waited for the reader
    ssize_t n = read(fd, again.data(), again.size());
    again.resize(n > 0 ? std::size_t(n) : 0);
    close(fd);
    EXPECT_EQ(again, pcm);
    EXPECT_GE(third, w->seconds() - 0.15);
}

// The bounded wait itself, with work we hold and release.
struct Gate {
    int fd[2] = {-1, -1};
    Gate() { EXPECT_EQ(pipe(fd), 0); }
    ~Gate() { close(fd[0]); close(fd[1]); }
    void wait() const { char c; (void)!read(fd[0], &c, 1); }
    void open() const { (void)!write(fd[1], "x", 1); }
};

TEST(BoundedWait, WorkThatEndsIsWaitedForAndWorkThatHangsIsNot) {
    using platform::posix::WaitEnd;
    using namespace std::chrono_literals;
    platform::posix::BoundedRunner runner;
    std::atomic<int> ran{0};
    EXPECT_EQ(runner.run([&] { std::this_thread::sleep_for(200ms); ++ran; }, 30s), WaitEnd::Done);
    EXPECT_EQ(ran, 1) << "Done before the work ended";

    Gate gate;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runner.run([&] { gate.wait(); ++ran; }, 300ms), WaitEnd::TimedOut);
    EXPECT_GE(secondsSince(start), 0.3);
    EXPECT_LT(secondsSince(start), 10.0) << "the limit did not end the wait";
    EXPECT_TRUE(runner.busy());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(runner.run([&] { ran += 100; }, 30s), WaitEnd::Busy);

    gate.open();
    for (int i = 0; i < 1000 && runner.busy(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(runner.busy()) << "the released work never ended";
    EXPECT_EQ(ran, 2) << "work refused while busy must never run";
    EXPECT_EQ(runner.run([&] { ++ran; }, 30s), WaitEnd::Done);
    EXPECT_EQ(ran, 3);
}

// The display connection as the watched descriptor: events arriving on it
// leave the wait alone, the peer going away ends it at once.
TEST(BoundedWait, TheWatchedConnectionEndsTheWaitOnlyWhenItsPeerGoesAway) {
    using platform::posix::WaitEnd;
    using namespace std::chrono_literals;
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    platform::posix::BoundedRunner runner;
    Gate gate;
    ASSERT_EQ(write(sv[1], "event", 5), 5);  // pending input, unread
    EXPECT_EQ(runner.run([&] { gate.wait(); }, 300ms, sv[0]), WaitEnd::TimedOut);
    gate.open();
    for (int i = 0; i < 1000 && runner.busy(); ++i) std::this_thread::sleep_for(10ms);

    Gate stuck;
    std::thread peer([&] { std::this_thread::sleep_for(200ms); close(sv[1]); });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runner.run([&] { stuck.wait(); }, 60s, sv[0]), WaitEnd::HungUp);
    EXPECT_LT(secondsSince(start), 30.0) << "the lost peer was noticed only at the limit";
    peer.join();
    stuck.open();
    char buf[8];
    EXPECT_EQ(read(sv[0], buf, sizeof buf), 5) << "the wait must not read what came in";
    close(sv[0]);
    for (int i = 0; i < 1000 && runner.busy(); ++i) std::this_thread::sleep_for(10ms);
}

}  // namespace
