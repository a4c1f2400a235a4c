// Clocks that share one settings file, whatever the platform's file layer:
// writers on threads of their own, each with its own handles, so the layer's
// lock keeps them apart as it keeps processes apart (flock on POSIX is held
// by the open folder, a named mutex on Windows by its handle). Standard C++
// only, so it runs under Wine too; the same with processes is in
// profile_test.cpp (POSIX).
#include "core/profile.h"
#include "core/profile_file.h"
#include "platform/platform.h"
#include "tests/support/file_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using core::profile::file::Found;

// The running platform's layer, as the program reaches it.
core::profile::file::Layer& files() { return platform::current().files(); }

// The file as a reader of the program sees it (no lock, sharing everything);
// nothing when there is no file.
std::optional<std::string> readWhole(const std::string& path) {
    auto opened = files().openForReading(path);
    if (opened.found != Found::file) return std::nullopt;
    std::string all, chunk(4096, '\0');
    for (std::ptrdiff_t n; (n = opened.source->read(chunk.data(), chunk.size())) > 0;)
        all.append(chunk, 0, static_cast<std::size_t>(n));
    return all;
}

std::size_t keyLines(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = text.find('='); at != std::string::npos; at = text.find('=', at + 1)) ++n;
    return n;
}

struct SharedCase {
    const char* what;
    std::optional<std::string> start;  // the file before the writers; nothing: no file
};

const SharedCase kShared[] = {
    {"the writers race to make the first file", std::nullopt},
    {"the file holds another clock's key", "[Options]\r\nlaugh=0\r\n"},
};

TEST(ProfileWritersTest, WritersOnOneFileLoseNoKeyAndReadersSeeOnlyWholeFiles) {
    constexpr int kWriters = 3, kWrites = 60;
    for (const SharedCase& c : kShared) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        std::string ini = dir.file("Zamtrel.ini");
        if (c.start) test::spit(ini, *c.start);
        std::atomic<int> refused{0}, running{kWriters};
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w)
            writers.emplace_back([&, w] {
                for (int i = 0; i < kWrites; ++i) {
                    std::string key = std::string(1, char('A' + w)) + std::to_string(i);
                    if (!core::profile::writeString(files(), ini, "Position", key, std::to_string(i))) ++refused;
                }
                --running;
            });
        // Every read is a whole file: no fewer keys than the read before, and
        // its last line ended. (A first file may show empty while it is made.)
        std::size_t lastKeys = 0;
        int torn = 0, reads = 0;
        while (running > 0) {
            std::optional<std::string> now = readWhole(ini);
            ++reads;
            if (!now || now->empty()) {
                if (lastKeys > 0) ++torn;
                continue;
            }
            std::size_t keys = keyLines(*now);
            if (keys < lastKeys || now->back() != '\n') ++torn;
            lastKeys = keys;
        }
        for (std::thread& t : writers) t.join();
        EXPECT_EQ(refused, 0) << "writes refused";
        EXPECT_EQ(torn, 0) << "of " << reads << " reads";
        std::optional<std::string> final = readWhole(ini);
        ASSERT_TRUE(final);
        EXPECT_EQ(keyLines(*final), std::size_t(kWriters * kWrites) + (c.start ? 1 : 0));
        for (int w = 0; w < kWriters; ++w)
            for (int i = 0; i < kWrites; i += 7) {
                std::string key = std::string(1, char('A' + w)) + std::to_string(i);
                EXPECT_EQ(core::profile::profileGet(*final, "Position", key), std::to_string(i)) << key;
            }
        if (c.start) {
            EXPECT_EQ(core::profile::profileGet(*final, "Options", "laugh"), "0");
        }
        EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"Zamtrel.ini"}) << "no lock file, no copy left";
    }
}

// Clocks that each move again and again: every reader's file holds each
// clock's X and Y from the same move (never one without the other), and
// no clock loses the other's keys, nor a key none of them writes.
TEST(ProfileWritersTest, XAndYOfOneBatchChangeTogetherWhateverTheOtherWritersDo) {
    constexpr int kWriters = 3, kMoves = 60;
    test::TempDir dir;
    std::string ini = dir.file("Zamtrel.ini");
    test::spit(ini, "[Options]\r\nlaugh=0\r\n");
    std::atomic<int> refused{0}, running{kWriters};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            std::string x = "X" + std::to_string(w), y = "Y" + std::to_string(w);
            for (int i = 1; i <= kMoves; ++i) {
                std::string at = std::to_string(i), other = std::to_string(i * 1000);
                const core::profile::Change move[] = {{"Position", x, at}, {"Position", y, other}};
                if (!core::profile::writeStrings(files(), ini, move)) ++refused;
            }
            --running;
        });
    // Y is always X times a thousand, or both are missing.
    auto halves = [](const std::string& text) {
        int bad = 0;
        for (int w = 0; w < kWriters; ++w) {
            auto x = core::profile::profileGet(text, "Position", "X" + std::to_string(w));
            auto y = core::profile::profileGet(text, "Position", "Y" + std::to_string(w));
            if (x.has_value() != y.has_value() || (x && *y != std::to_string(std::stoi(*x) * 1000))) ++bad;
        }
        return bad;
    };
    int halfMoves = 0, reads = 0;
    while (running > 0) {
        std::optional<std::string> now = readWhole(ini);
        ++reads;
        if (now) halfMoves += halves(*now);
    }
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(refused, 0) << "writes refused";
    EXPECT_EQ(halfMoves, 0) << "of " << reads << " reads";
    std::optional<std::string> final = readWhole(ini);
    ASSERT_TRUE(final);
    for (int w = 0; w < kWriters; ++w) {
        EXPECT_EQ(core::profile::profileGet(*final, "Position", "X" + std::to_string(w)), std::to_string(kMoves));
        EXPECT_EQ(core::profile::profileGet(*final, "Position", "Y" + std::to_string(w)), std::to_string(kMoves * 1000));
    }
    EXPECT_EQ(core::profile::profileGet(*final, "Options", "laugh"), "0");
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"Zamtrel.ini"}) << "no lock file, no copy left";
}

}  // namespace
