// The profile service's file behaviour that needs a POSIX system: several
// processes, other users, private mounts, permissions and the process's own
// memory figures. The portable cases are in tests/core/profile_service_test.cpp.
#include "core/profile.h"
#include "platform/posix/posix_profile_file.h"
#include "tests/support/child_process.h"
#include "tests/support/file_fixture.h"
#include "tests/support/large_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using core::profile::profileGet;
using platform::posix::files;
using test::dropPrivileges;
using test::inChild;
using test::slurp;
using test::spit;
using test::TempDir;

namespace {

using namespace std::string_literals;
using test::hundredMegabytes;
using test::hundredMegabytesOfUtf16;
using test::kBom;
using test::le16;

// Names in a folder other than the settings file: leftover temporaries, or a lock file.
std::vector<std::string> strayFiles(const std::string& folder, const std::string& name) {
    // The result holds every name that namesIn reports except the given one, so an empty vector
    // means the write cleaned up after itself. A name that is absent removes nothing and raises no
    // error, so a test that also cares about the settings file has to check that file separately.
    std::vector<std::string> stray = test::namesIn(folder);
    stray.erase(std::remove(stray.begin(), stray.end(), name), stray.end());
    return stray;
}


class PosixProfileTest : public ::testing::Test {
protected:
    TempDir dir;
    // Initialised from dir, so it has to stay declared after it: members are constructed in
    // declaration order.
    std::string ini = dir.file("Zamtrel.ini");
};

TEST_F(PosixProfileTest, AFifoIsNeitherReadNorWritten) {
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Opening a FIFO for reading normally blocks until some process opens the other end, and here
    // none does. The read therefore has to give up on the file's type and hand back the default
    // "d" instead of waiting.
    EXPECT_EQ(core::profile::readString(files(), fifo, "Position", "X", "d"), "d") << "a FIFO as the file";
    EXPECT_FALSE(core::profile::writeString(files(), fifo, "Position", "X", "1")) << "a FIFO as the file";
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"fifo"});
}

TEST_F(PosixProfileTest, ReplacementKeepsModeAndNewFileFollowsUmask) {
    ASSERT_TRUE(core::profile::writeString(files(), ini, "S", "k", "1"));
    // The umask can only be read by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 the new file is expected to have 0666 & ~022 = 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(ini).permissions(), static_cast<fs::perms>(0666 & ~mask));
    // Under a umask of 022 a freshly created file would get 0644, so finding 0640 after the second
    // write shows that the mode was carried over from the old file.
    fs::permissions(ini, static_cast<fs::perms>(0640));
    ASSERT_TRUE(core::profile::writeString(files(), ini, "S", "k", "2"));
    EXPECT_EQ(fs::status(ini).permissions(), static_cast<fs::perms>(0640));
    EXPECT_EQ(slurp(ini), "[S]\nk=2\n");
}

TEST_F(PosixProfileTest, WriteThroughSymbolicLinkReplacesTheTarget) {
    fs::create_directory(dir.file("real"));
    fs::create_directory(dir.file("exe"));
    spit(dir.file("real/settings.ini"), "[S]\nk=1\n");
    // A relative link target is resolved from the folder holding the link, here exe, and not from
    // the working directory. A writer that follows the link by hand must do the same to reach
    // real/settings.ini.
    fs::create_symlink("../real/settings.ini", dir.file("exe/Zamtrel.ini"));
    std::string link = dir.file("exe/Zamtrel.ini");
    ASSERT_TRUE(core::profile::writeString(files(), link, "S", "k", "2"));
    // Renaming a new file onto the link's own path would turn the link into a regular file and
    // leave the target with k=1. This check and the next one catch both halves of that.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(slurp(dir.file("real/settings.ini")), "[S]\nk=2\n");
    // Both folders are searched, because a temporary could be placed beside the link as well as
    // beside its target.
    EXPECT_TRUE(strayFiles(dir.file("real"), "settings.ini").empty());
    EXPECT_TRUE(strayFiles(dir.file("exe"), "Zamtrel.ini").empty());
}

// ---- Writes that cannot be made leave the old file as it was.

struct RefusedCase {
    const char* name;  // the case's name in the test's
    std::function<std::string(const TempDir&)> setUp;  // in the child; returns the file, or "SKIP: ..."
};

// X is 1 here and the refused writes ask for other values, so they can't succeed merely by having
// nothing to change. The comment line lets the byte comparison notice a file that was parsed and
// written out again.
const std::string kOld = "; keep me\n[Position]\nX=1\n";

// The folder is open to everyone and only the file is 0444. A rename over the file would be
// allowed by the system, since that depends on the folder's permissions, so the refusal has to
// come from respecting the file's own mode. Privileges are dropped last because root isn't held
// back by mode bits; a non-empty answer from dropPrivileges is passed on in place of the path.
std::string readOnlyFile(const TempDir& dir) {
    fs::create_directory(dir.file("rw"));
    fs::permissions(dir.file("rw"), fs::perms::all);
    spit(dir.file("rw/Zamtrel.ini"), kOld);
    fs::permissions(dir.file("rw/Zamtrel.ini"), static_cast<fs::perms>(0444));
    std::string drop = dropPrivileges();
    return drop.empty() ? dir.file("rw/Zamtrel.ini") : drop;
}

// The reverse of readOnlyFile: the file is writable by all, but the 0555 folder allows no new name
// and no rename in it. Overwriting the file in place would work, and the test expects the write to
// be refused all the same.
std::string readOnlyFolder(const TempDir& dir) {
    fs::create_directory(dir.file("ro"));
    spit(dir.file("ro/Zamtrel.ini"), kOld);
    fs::permissions(dir.file("ro/Zamtrel.ini"), static_cast<fs::perms>(0666));
    fs::permissions(dir.file("ro"), static_cast<fs::perms>(0555));
    std::string drop = dropPrivileges();
    return drop.empty() ? dir.file("ro/Zamtrel.ini") : drop;
}

// A private mount of a 64 KiB tmpfs, filled up after the old file is written.
std::string fullDisk(const TempDir& dir) {
    std::string mnt = dir.file("disk");
    fs::create_directory(mnt);
    // Mounts are made private recursively after unshare, because a new namespace can still share
    // propagation with the old one and the tmpfs would then show up outside the child. The mount
    // goes away with the last process in the namespace, so nothing is unmounted here.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "SKIP: no private mount namespace here";
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0) return "SKIP: cannot mount a tmpfs here";
    // Written before the filler, while there is still room for it.
    spit(mnt + "/Zamtrel.ini", kOld);
      int fd = ::open((mnt + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    std::string block(4096, 'f');
    // Runs until write reports an error because the space is gone. With 4 KiB pages the 64 KiB
    // hold 16 blocks, one of which the old file already takes, so about 15 writes succeed.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
    return mnt + "/Zamtrel.ini";
}

const RefusedCase kRefused[] = {
    {"ReadOnlyFile", readOnlyFile},
    {"ReadOnlyFolder", readOnlyFolder},
    {"FullDisk", fullDisk},
};

class ProfileRefusedWriteTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ProfileRefusedWriteTest, OldFileStaysIntactAndWriteReportsFalse) {
    const RefusedCase& c = GetParam();
    TempDir dir;
    // The child may go on as another user, who needs search permission on this folder to reach the
    // file below it.
    fs::permissions(dir.path(), static_cast<fs::perms>(0755));
    // Dropping privileges and changing the mount namespace can't be undone by the process that did
    // it, so setUp and the checks share a child. An empty report means that everything held.
    std::string report = inChild([&]() -> std::string {
        std::string ini = c.setUp(dir);
        if (ini.rfind("SKIP", 0) == 0) return ini;
        CHILD_CHECK(!core::profile::writeString(files(), ini, "Position", "X", "2"));
        // The first write swaps one digit for another, while this one adds a line and needs more
        // room, so both replacing and growing are refused.
        CHILD_CHECK(!core::profile::writeString(files(), ini, "Position", "Y", "123456"));
        CHILD_CHECK(slurp(ini) == kOld);
        auto stray = strayFiles(fs::path(ini).parent_path().string(), "Zamtrel.ini");
        // The filler belongs to the full-disk setup and is the one extra name accepted.
        CHILD_CHECK(stray.empty() || (stray.size() == 1 && stray[0] == "filler"));
        return "";
    });
    // GTEST_SKIP ends the test by returning from its body, so it has to run here in the parent and
    // not in the child's lambda.
    if (report.rfind("SKIP", 0) == 0) GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
}

// The generator puts the case's name into the test's name, so names in kRefused must be unique and
// consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileRefusedWriteTest, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

// ---- Two clocks in one folder.

// Every line is the header or "<letter><n>=<n>", the header first and once.
bool wellFormed(const std::string& text, std::size_t* keys) {
    std::istringstream in(text);
    std::string line;
    std::size_t n = 0;
    bool header = false;
    while (std::getline(in, line)) {
        if (!header) {
            if (line != "[Position]") return false;
            header = true;
            continue;
        }
        std::size_t eq = line.find('=');
        // The digits after the letter must equal the value. For "A12=12", eq is 3 and both sides
        // give "12"; a line cut to "A12=1" compares "12" with "1" and fails.
        if (eq == std::string::npos || line.size() < 2 || line.substr(1, eq - 1) != line.substr(eq + 1)) return false;
        ++n;
    }
    // Reached only when no line was rejected; after an early false the caller's count keeps its
    // old value.
    if (keys) *keys = n;
    // Empty text passes because the reader may look before the first write has created the file.
    // Otherwise a final newline is required, which catches a cut just after a complete value.
    return text.empty() || (header && text.back() == '\n');
}

TEST_F(PosixProfileTest, TwoWritersLoseNoKeyAndReadersSeeOnlyWholeFiles) {
    constexpr int kWrites = 1000;
    pid_t pids[2];
    for (int w = 0; w < 2; ++w) {
        // The children leave through _exit, so they neither run the test's destructors, which
        // would include the shared folder's, nor flush output buffers copied from the parent.
        pids[w] = ::fork();
        if (pids[w] == 0) {
            char letter = w == 0 ? 'A' : 'B';
            for (int i = 0; i < kWrites; ++i) {
                std::string key = letter + std::to_string(i);
                if (!core::profile::writeString(files(), ini, "Position", key, std::to_string(i))) ::_exit(1);
                // The other writer may have replaced the file since this key was written, so
                // reading it back catches an update built on an outdated copy. Exit status 2 tells
                // this apart from a failed write, which is 1.
                if (core::profile::readString(files(), ini, "Position", key, "") != std::to_string(i)) ::_exit(2);
            }
            ::_exit(0);
        }
    }
    int torn = 0, reads = 0;
    for (int running = 2; running > 0;) {
        if (!wellFormed(slurp(ini), nullptr)) ++torn;
        ++reads;
        for (pid_t& pid : pids) {
            int status = 0;
            // WNOHANG lets the parent go on reading while the writers work. A collected pid is set
            // to 0 and passed over afterwards, since waitpid would take 0 to mean any child in the
            // process group.
            if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
                pid = 0;
                --running;
            }
        }
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    std::string final = slurp(ini);
    std::size_t keys = 0;
    EXPECT_TRUE(wellFormed(final, &keys));
    // The two letters keep the writers' keys apart, so 2000 lines are due. A lost update would
    // lower the count and a key written twice would raise it.
    EXPECT_EQ(keys, 2u * kWrites);
    // The step of 97 samples 11 keys per writer, from 0 to 970.
    for (int i = 0; i < kWrites; i += 97) {
        EXPECT_EQ(profileGet(final, "Position", "A" + std::to_string(i)), std::to_string(i));
        EXPECT_EQ(profileGet(final, "Position", "B" + std::to_string(i)), std::to_string(i));
    }
}

// ---- A write that changes no value touches nothing: no lock, no file, no
// failure even where nothing could be written.

struct UnchangedCase {
    const char* what;
    std::string stored;
    const char* value;
    bool unchanged;  // otherwise the write is refused in the read-only folder
};

// The matching rows show which differences don't count as a change: the section name's case,
// spaces, quotes, line endings and a leading byte-order mark. In the last row the key sits in the
// second of two equal sections; a lookup stops at the first, so the key counts as missing and the
// write needs a change.
const UnchangedCase kUnchanged[] = {
    {"same line", "[Position]\nX=5\nY=7\n", "5", true},
    {"same value, other spacing", "[position]\r\n  x =  5  \r\n", "5", true},
    {"same value, quoted", "[Position]\nX=\"5\"\n", "5", true},
    {"after a byte-order mark", kBom + "[Position]\nX=5\n", "5", true},
    {"first of two lines counts", "[Position]\nX=5\nX=6\n", "5", true},
    {"another value", "[Position]\nX=6\n", "5", false},
    {"value only begins the same", "[Position]\nX=55\n", "5", false},
    {"key missing", "[Position]\nY=5\n", "5", false},
    {"key only in a later duplicate section", "[Position]\n[Position]\nX=5\n", "5", false},
};

TEST(ProfileUnchangedWriteTest, NothingIsCreatedOrRefusedInAReadOnlyFolder) {
    for (const auto& c : kUnchanged) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::permissions(dir.path(), static_cast<fs::perms>(0755));
        std::string folder = dir.file("ro");
        fs::create_directory(folder);
        std::string ini = folder + "/Zamtrel.ini";
        spit(ini, c.stored);
        fs::permissions(folder, static_cast<fs::perms>(0555));
        struct stat before {};
        ASSERT_EQ(::stat(ini.c_str(), &before), 0);
        std::string report = inChild([&]() -> std::string {
            std::string drop = dropPrivileges();
            if (!drop.empty()) return drop;
            // One call covers both kinds of row: an unchanged value reports true although the
            // folder is 0555, and a real change reports false.
            CHILD_CHECK(core::profile::writeString(files(), ini, "Position", "X", c.value) == c.unchanged);
            return "";
        });
        EXPECT_EQ(report, "");
        struct stat after {};
        ASSERT_EQ(::stat(ini.c_str(), &after), 0);
        // A file put in place by rename has another inode number, while the modification time
        // below would reveal a rewrite in place.
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(slurp(ini), c.stored);
        EXPECT_EQ(test::namesIn(folder), std::vector<std::string>{"Zamtrel.ini"});
    }
}

// Here a rewrite would be permitted, so the inode and the spaces in "X = 5" show that the write
// was left out by choice and not prevented by permissions.
TEST_F(PosixProfileTest, UnchangedValueInAWritableFolderLeavesTheFileAsItIs) {
    spit(ini, "[Position]\nX = 5\n");
    struct stat before {};
    ASSERT_EQ(::stat(ini.c_str(), &before), 0);
    ASSERT_TRUE(core::profile::writeString(files(), ini, "Position", "X", "5"));
    struct stat after {};
    ASSERT_EQ(::stat(ini.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(slurp(ini), "[Position]\nX = 5\n");
    EXPECT_TRUE(strayFiles(dir.path(), "Zamtrel.ini").empty());
}

// ---- Memory: a write of a 100 MB file copies it through a bounded buffer.

// One memory figure of this process in KiB from /proc: "VmRSS" now, "VmHWM" the peak since the last reset.
long memoryKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon in the comparison keeps a field from matching a longer name that begins the same.
    // For "VmRSS:   1234 kB", stol skips the blanks and stops before the unit, giving 1234. A
    // field that isn't found gives -1.
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// How much two writes of ini (Y added, X replaced) grew a child's peak memory, in KiB.
long growthOfTwoWritesKiB(const std::string& ini) {
    std::string report = inChild([&]() -> std::string {
        long before = memoryKiB("VmRSS");
        // The temporary stream is destroyed at the end of this statement, which flushes the "5"
        // before the writes begin.
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        CHILD_CHECK(core::profile::writeString(files(), ini, "Position", "Y", "8"));
        CHILD_CHECK(core::profile::writeString(files(), ini, "Position", "X", "9"));
        long peak = memoryKiB("VmHWM");
        CHILD_CHECK(before > 0 && peak > 0);
        return "growth " + std::to_string(peak - before);
    });
    EXPECT_EQ(report.rfind("growth ", 0), 0u) << report;
    // The 7 is the length of "growth ", so "growth 412" yields 412. Any other report is a failed
    // check and becomes -1, which the callers' ASSERT_GE stops on.
    return report.rfind("growth ", 0) == 0 ? std::stol(report.substr(7)) : -1;
}

TEST_F(PosixProfileTest, WritingAHundredMegabyteFileKeepsMemoryBounded) {
    hundredMegabytes(ini);
    long growthKiB = growthOfTwoWritesKiB(ini);
    ASSERT_GE(growthKiB, 0);
    RecordProperty("growth_kib", static_cast<int>(growthKiB));
    // 16 MiB is well below the file's 100 MiB, so holding the whole file in memory even once would
    // exceed it.
    EXPECT_LT(growthKiB, 16 * 1024) << "a write of 100 MB grew the writer by " << growthKiB << " KiB";
    // The 4 is the length of "Y=8\n"; X=7 and X=9 are equally long and add nothing. The total is
    // 104857600 + 32 = 104857632 bytes.
    EXPECT_EQ(fs::file_size(ini), (100u << 20) + 28 + 4) << "Y=8 added, X=7 became X=9";
    EXPECT_EQ(core::profile::readString(files(), ini, "Position", "X", ""), "9");
    EXPECT_EQ(core::profile::readString(files(), ini, "Position", "Y", ""), "8");
    // The same key name in another section must keep its value when Position's X is replaced.
    EXPECT_EQ(core::profile::readString(files(), ini, "Other", "X", ""), "1");
    EXPECT_TRUE(strayFiles(dir.path(), "Zamtrel.ini").empty());
}

TEST_F(PosixProfileTest, WritingAHundredMegabyteUtf16FileKeepsMemoryBoundedAndTheFileUtf16) {
    hundredMegabytesOfUtf16(ini);
    long growthKiB = growthOfTwoWritesKiB(ini);
    ASSERT_GE(growthKiB, 0);
    RecordProperty("growth_kib", static_cast<int>(growthKiB));
    EXPECT_LT(growthKiB, 16 * 1024) << "a write of 100 MB grew the writer by " << growthKiB << " KiB";
    // The 28 + 4 characters take two bytes each in UTF-16, which makes 64 bytes on top of the 100
    // MiB.
    EXPECT_EQ(fs::file_size(ini), (100u << 20) + 2 * (28 + 4)) << "Y=8 added, X=7 became X=9, in UTF-16";
    std::ifstream in(ini, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    // FF FE followed by two zero bytes is a UTF-16 mark and a NUL character, but also the UTF-32
    // little-endian mark, so the file must not be mistaken for the latter. The s suffix keeps the
    // zero bytes, at which a plain C string would end.
    EXPECT_EQ(std::string(head, 4), "\xFF\xFE\0\0"s);
    const std::string last = le16("\nX=9\nY=8\n");
    std::string tail(last.size(), '\0');
    // Only the end is read, to avoid loading 100 MB. The size is unsigned, so it is cast to a
    // signed offset before being negated.
    in.seekg(-static_cast<std::streamoff>(last.size()), std::ios::end);
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    EXPECT_EQ(tail, last);
    EXPECT_EQ(core::profile::readString(files(), ini, "Position", "X", ""), "9");
    EXPECT_EQ(core::profile::readString(files(), ini, "Other", "X", ""), "1");
}

}  // namespace
