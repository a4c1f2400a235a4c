// A move's X and Y on POSIX: one rewrite makes one file flush, one rename
// and one flush of the folder (counted at the system calls themselves), and
// a writer killed at any point of it leaves X and Y both old or both new.
#include "core/profile.h"
#include "platform/posix/posix_profile_file.h"
#include "tests/support/file_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>

// The executable's own fsync and renameat come before the C library's, so
// the file layer's calls are counted here and then made as they would be.
namespace {
std::atomic<int> fsyncs{0}, renames{0};
}  // namespace

extern "C" int fsync(int fd) {
    ++fsyncs;
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName) {
    ++renames;
    return static_cast<int>(::syscall(SYS_renameat, oldFolder, oldName, newFolder, newName));
}

namespace {

using core::profile::Change;
using platform::posix::files;
using test::slurp;
using test::spit;

const std::string kPadding(1 << 20, ';');  // another program's lines: a rewrite takes a while
const std::string kBefore = kPadding + "\n[Position]\nX=1\nY=1\n[Options]\nlaugh=1\n";

struct Calls {
    int fsyncs, renames;
};

template <class Body>
Calls counted(Body&& body) {
    fsyncs = renames = 0;
    body();
    return {fsyncs.load(), renames.load()};
}

TEST(PosixProfileBatchTest, AMoveIsOneFileFlushOneRenameAndOneFolderFlush) {
    test::TempDir dir;
    std::string ini = dir.file("Zamtrel.ini");
    spit(ini, kBefore);
    const Change move[] = {{"Position", "X", "2"}, {"Position", "Y", "3"}};
    Calls batch = counted([&] { ASSERT_TRUE(core::profile::writeStrings(files(), ini, move)); });
    EXPECT_EQ(batch.fsyncs, 2) << "the new file and the folder";
    EXPECT_EQ(batch.renames, 1);
    EXPECT_EQ(core::profile::readString(files(), ini, "Position", "X", ""), "2");
    EXPECT_EQ(core::profile::readString(files(), ini, "Position", "Y", ""), "3");
    // The same keys written one by one: each is a rewrite of its own.
    Calls single = counted([&] {
        ASSERT_TRUE(core::profile::writeString(files(), ini, "Position", "X", "4"));
        ASSERT_TRUE(core::profile::writeString(files(), ini, "Position", "Y", "5"));
    });
    EXPECT_EQ(single.fsyncs, 4);
    EXPECT_EQ(single.renames, 2);
    Calls read = counted([&] {
        const core::profile::Key keys[] = {{"Position", "X"}, {"Position", "Y"}, {"Options", "laugh"}};
        EXPECT_EQ(core::profile::readStrings(files(), ini, keys).size(), 3u);
    });
    EXPECT_EQ(read.fsyncs + read.renames, 0);
}

// The system's layer, but the writer kills itself at a chosen point of the rewrite.
class KilledAt : public core::profile::file::Layer {
public:
    // at: bytes of the new file written before the kill; -1: at the commit's start; -2: after the commit.
    explicit KilledAt(long at) : at_(at) {}

    core::profile::file::Opened openForReading(const std::string& path) override { return files().openForReading(path); }
    const char* newFileLineEnd() override { return files().newFileLineEnd(); }
    std::unique_ptr<core::profile::file::Rewrite> beginRewrite(const std::string& path) override {
        auto inner = files().beginRewrite(path);
        return inner ? std::make_unique<Killing>(std::move(inner), at_) : nullptr;
    }

private:
    class Killing : public core::profile::file::Rewrite {
    public:
        Killing(std::unique_ptr<Rewrite> inner, long at) : inner_(std::move(inner)), at_(at) {}
        core::profile::file::Source* old() override { return inner_->old(); }
        bool write(const char* bytes, std::size_t size) override {
            for (std::size_t i = 0; i < size; ++i, ++written_) {
                if (written_ == at_) {
                    inner_->write(bytes, i);
                    ::raise(SIGKILL);
                }
            }
            return inner_->write(bytes, size);
        }
        bool commit() override {
            if (at_ == -1) ::raise(SIGKILL);
            bool ok = inner_->commit();
            if (at_ == -2) ::raise(SIGKILL);
            return ok;
        }

    private:
        std::unique_ptr<Rewrite> inner_;
        long at_;
        long written_ = 0;
    };
    long at_;
};

// Runs body in a child and waits for it; true when a kill ended it.
template <class Body>
bool killedChild(Body&& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

struct KillCase {
    const char* what;
    long at;
    const char* x;  // X and Y afterwards
};

const long kAfterX = static_cast<long>(kBefore.find("X=1") + 3);  // the new X is in the copy, the new Y not yet

const KillCase kKills[] = {
    {"while the copy is written, between the new X and the new Y", kAfterX, "1"},
    {"with the whole copy written, before it replaces the file", -1, "1"},
    {"after the copy replaced the file", -2, "7"},
};

TEST(PosixProfileBatchTest, AWriterKilledAnywhereInAMoveLeavesXAndYTogether) {
    for (const KillCase& c : kKills) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        std::string ini = dir.file("Zamtrel.ini");
        spit(ini, kBefore);
        EXPECT_TRUE(killedChild([&] {
            KilledAt layer(c.at);
            const Change move[] = {{"Position", "X", "7"}, {"Position", "Y", "7"}};
            core::profile::writeStrings(layer, ini, move);
        }));
        EXPECT_EQ(core::profile::readString(files(), ini, "Position", "X", ""), c.x);
        EXPECT_EQ(core::profile::readString(files(), ini, "Position", "Y", ""), c.x);
        EXPECT_EQ(core::profile::readString(files(), ini, "Options", "laugh", ""), "1");
    }
}

// The same from outside: a writer that moves without pause is killed at
// random moments; each time the file holds X and Y of one move.
TEST(PosixProfileBatchTest, KilledAtRandomMomentsTheFileHoldsXAndYOfOneMove) {
    test::TempDir dir;
    std::string ini = dir.file("Zamtrel.ini");
    spit(ini, kBefore);
    std::mt19937 random(42);
    int apart = 0, midRewrite = 0;
    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        pid_t pid = ::fork();
        if (pid == 0) {
            for (int i = 0;; ++i) {
                std::string x = std::to_string(round * 100000 + i), y = std::to_string(round * 100000 + i);
                const Change move[] = {{"Position", "X", x}, {"Position", "Y", y}};
                core::profile::writeStrings(files(), ini, move);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        for (const std::string& name : test::namesIn(dir.path()))
            if (name != "Zamtrel.ini") ++midRewrite;
        auto x = core::profile::readString(files(), ini, "Position", "X", "none");
        auto y = core::profile::readString(files(), ini, "Position", "Y", "none");
        if (x != y || x == "none") ++apart;
    }
    std::cout << "[          ] in " << midRewrite << " of " << kRounds << " rounds the kill fell inside a rewrite\n";
    EXPECT_EQ(apart, 0);
    EXPECT_EQ(core::profile::readString(files(), ini, "Options", "laugh", ""), "1");
}

}  // namespace
