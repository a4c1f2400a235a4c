// The profile service: INI layout rules on text, then the file behaviour
// (atomic replacement, failures that lose nothing, two writers, hostile files).
#include "core/int_parse.h"
#include "core/profile.h"
#include "tests/support/child_process.h"
#include "tests/support/chunked_source.h"
#include "tests/support/file_fixture.h"
#include "tests/support/profile_layout_cases.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
using core::profile::profileGet;
using test::dropPrivileges;
using test::inChild;
using test::slurp;
using test::spit;
using test::TempDir;
using core::profile::profileSet;

namespace {

using namespace std::string_literals;
using test::kBom;
using test::le16;
using test::utf16be;
using test::utf16le;

// ---- Layout rules (the table is shared with the comparison with the system under Wine).

using test::kLayout;
using test::Op;

// A Get row runs twice, over the whole text and over a source that hands the same text out in
// chunks, and both must give the same answer. A Set row compares the new text byte for byte and
// then reads the key back from it.
TEST(ProfileLayoutTest, TableOfCases) {
    for (const auto& c : kLayout) {
        SCOPED_TRACE(c.what);
        if (c.op == Op::Get) {
            EXPECT_EQ(profileGet(c.before, c.section, c.key), c.expected);
            test::ChunkedSource chunks(c.before);
            EXPECT_EQ(profileGet(chunks, c.section, c.key), c.expected) << "read in chunks";
            continue;
        }
        auto after = profileSet(c.before, c.section, c.key, c.value);
        EXPECT_EQ(after, c.expected);
        // A refused change yields no text, so there is nothing to read back and the comparison
        // above has already settled the case.
        if (after) {
            // Reading cuts a value at kMaxValue, so a longer one is expected back as its first
            // kMaxValue characters, although the text holds what the row's expected text says.
            auto stored = profileGet(*after, c.section, c.key);
            EXPECT_EQ(stored, c.value.substr(0, core::profile::kMaxValue)) << "reads back";
        }
    }
}

// ---- Files.

// Names in a folder other than the settings file: leftover temporaries, or a lock file.
std::vector<std::string> strayFiles(const std::string& folder, const std::string& name) {
    std::vector<std::string> stray = test::namesIn(folder);
    // std::remove shifts the kept names forward and erase cuts off the leftover tail. If the name
    // is not in the folder, the full list comes back, so an empty result does not prove that the
    // file itself exists.
    stray.erase(std::remove(stray.begin(), stray.end(), name), stray.end());
    return stray;
}


class ProfileFileTest : public ::testing::Test {
protected:
    // Must be declared before ini, whose initializer calls dir.file(): members are built in
    // declaration order. GoogleTest builds a new fixture for each test, so each one starts without
    // a settings file.
    TempDir dir;
    std::string ini = dir.file("Zamtrel.ini");
};

TEST_F(ProfileFileTest, ReadingAMissingFileGivesTheDefaultAndCreatesNothing) {
    EXPECT_EQ(core::profile::readString(ini, "Position", "X", "10"), "10");
    EXPECT_EQ(core::profile::readString(dir.path(), "Position", "X", "d"), "d") << "a folder as the file";
    EXPECT_FALSE(fs::exists(ini));
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // A plain blocking open of a FIFO waits until the other end is opened, so a service that
    // opened it like a regular file would hang here instead of returning the default.
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(core::profile::readString(fifo, "Position", "X", "d"), "d") << "a FIFO as the file";
    EXPECT_FALSE(core::profile::writeString(fifo, "Position", "X", "1")) << "a FIFO as the file";
    fs::remove(fifo);
}

TEST_F(ProfileFileTest, RoundTripKeepsCommentsAndForeignKeysByteForByte) {
    // The sample is built from things a rewrite could spoil: a foreign section with the same key,
    // odd spacing, a line without an equals sign and bytes that are not UTF-8. The last line has
    // no line break, so a section appended later has to end that line first.
    const std::string before =
        "; Velmora settings\r\n"
        "[Other]\r\n"
        "X = kept as is ; not ours\r\n"
        "\r\n"
        "[POSITION]\r\n"
        "  x = 7   \r\n"
        "Theme=\"dark\"\r\n"
        "\r\n"
        "; trailing note\r\n"
        "[Unknown]\r\n"
        "\t odd  line without equals\r\n"
        "bin=\x01\x02\xff";
    spit(ini, before);
    // The three writes take different paths: X replaces a line found without regard to case, Y is
    // a new key in an existing section, and Options is a section that does not exist yet.
    ASSERT_TRUE(core::profile::writeString(ini, "Position", "X", "-20"));
    ASSERT_TRUE(core::profile::writeString(ini, "Position", "Y", "300"));
    ASSERT_TRUE(core::profile::writeString(ini, "Options", "laugh", "0"));
    // "  x = 7   " becomes "x=-20": the stored spelling of the key stays, the blanks around it go.
    // Y lands after the last key of its section, ahead of the blank line and the note, so those
    // keep their place before [Unknown].
    const std::string after =
        "; Velmora settings\r\n"
        "[Other]\r\n"
        "X = kept as is ; not ours\r\n"
        "\r\n"
        "[POSITION]\r\n"
        "x=-20\r\n"
        "Theme=\"dark\"\r\n"
        "Y=300\r\n"
        "\r\n"
        "; trailing note\r\n"
        "[Unknown]\r\n"
        "\t odd  line without equals\r\n"
        "bin=\x01\x02\xff\r\n"
        "[Options]\r\n"
        "laugh=0\r\n";
    EXPECT_EQ(slurp(ini), after);
    EXPECT_EQ(core::profile::readString(ini, "position", "x", ""), "-20");
    EXPECT_EQ(core::profile::readString(ini, "Position", "Theme", ""), "dark");
    // A semicolon inside a value is part of the value; it does not start a comment there.
    EXPECT_EQ(core::profile::readString(ini, "Other", "x", ""), "kept as is ; not ours");
    EXPECT_TRUE(strayFiles(dir.path(), "Zamtrel.ini").empty());
}

TEST_F(ProfileFileTest, ReplacementKeepsModeAndNewFileFollowsUmask) {
    ASSERT_TRUE(core::profile::writeString(ini, "S", "k", "1"));
    // umask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the new file is expected to have mode 0644, from 0666 & ~022.
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(ini).permissions(), static_cast<fs::perms>(0666 & ~mask));
    // 0640 differs from what a new file gets under the usual mask of 022, so a replacement that
    // forgot to copy the old mode would show up.
    fs::permissions(ini, static_cast<fs::perms>(0640));
    ASSERT_TRUE(core::profile::writeString(ini, "S", "k", "2"));
    EXPECT_EQ(fs::status(ini).permissions(), static_cast<fs::perms>(0640));
    EXPECT_EQ(slurp(ini), "[S]\nk=2\n");
}

// A rename onto the link's own path would turn the link into a regular file and leave the real
// settings stale. The link is relative, so its target has to be resolved from the folder exe and
// not from the working directory. Both folders are searched for leftovers, since a temporary could
// end up in either.
TEST_F(ProfileFileTest, WriteThroughSymbolicLinkReplacesTheTarget) {
    fs::create_directory(dir.file("real"));
    fs::create_directory(dir.file("exe"));
    spit(dir.file("real/settings.ini"), "[S]\nk=1\n");
    fs::create_symlink("../real/settings.ini", dir.file("exe/Zamtrel.ini"));
    std::string link = dir.file("exe/Zamtrel.ini");
    ASSERT_TRUE(core::profile::writeString(link, "S", "k", "2"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(slurp(dir.file("real/settings.ini")), "[S]\nk=2\n");
    EXPECT_TRUE(strayFiles(dir.file("real"), "settings.ini").empty());
    EXPECT_TRUE(strayFiles(dir.file("exe"), "Zamtrel.ini").empty());
}

// ---- Writes that cannot be made leave the old file as it was.

struct RefusedCase {
    const char* what;
    // Runs in a child process because dropped privileges and a new mount namespace would otherwise
    // stay in force for the tests that follow.
    std::function<std::string(const TempDir&)> setUp;  // in the child; returns the file, or "SKIP: ..."
};

const std::string kOld = "; keep me\n[Position]\nX=1\n";

// The folder is open to all, so a rename over the file would succeed in spite of its 0444 mode.
// The refusal therefore has to come from the service respecting the mode of the file itself.
std::string readOnlyFile(const TempDir& dir) {
    fs::create_directory(dir.file("rw"));
    fs::permissions(dir.file("rw"), fs::perms::all);
    spit(dir.file("rw/Zamtrel.ini"), kOld);
    fs::permissions(dir.file("rw/Zamtrel.ini"), static_cast<fs::perms>(0444));
    // Comes last: the steps above need the rights of the test's user, and root would pass the
    // permission bits, so without the drop the write would not be refused.
    std::string drop = dropPrivileges();
    return drop.empty() ? dir.file("rw/Zamtrel.ini") : drop;
}

// The reverse of readOnlyFile: the file may be written, but the folder lets nobody without
// privileges create or rename an entry. The write must then fail and not fall back to overwriting
// in place, which could lose the old text halfway.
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
    // The namespace is made private, recursively, before the tmpfs is mounted; otherwise the mount
    // could spread to the parent's namespace. It goes away with the child, so no unmount is
    // needed.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "SKIP: no private mount namespace here";
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0) return "SKIP: cannot mount a tmpfs here";
    // Has to come before the filler, while there is still room for the old file.
    spit(mnt + "/Zamtrel.ini", kOld);
      int fd = ::open((mnt + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    std::string block(4096, 'f');
    // Writes until the file system takes no more. 64 KiB is sixteen blocks of 4096 bytes and the
    // old file needs some of that, so the loop ends after a few rounds.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
    return mnt + "/Zamtrel.ini";
}

const RefusedCase kRefused[] = {
    {"read-only file", readOnlyFile},
    {"read-only folder", readOnlyFolder},
    {"full disk", fullDisk},
};

TEST(ProfileRefusedWriteTest, OldFileStaysIntactAndWriteReportsFalse) {
    for (const auto& c : kRefused) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Lets the child pass through this folder to the file after it has given up its
        // privileges.
        fs::permissions(dir.path(), static_cast<fs::perms>(0755));
        // A failed expectation inside a forked child would not reach the parent's GoogleTest, so
        // the child answers with text: empty for success, "SKIP..." when the setup is not possible
        // here, anything else for a failure.
        std::string report = inChild([&]() -> std::string {
            std::string ini = c.setUp(dir);
            if (ini.rfind("SKIP", 0) == 0) return ini;
            // The first write keeps the file's length, X=1 to X=2, and the second makes it longer.
            // Both have to be refused, and the old text is compared only after both.
            CHILD_CHECK(!core::profile::writeString(ini, "Position", "X", "2"));
            CHILD_CHECK(!core::profile::writeString(ini, "Position", "Y", "123456"));
            CHILD_CHECK(slurp(ini) == kOld);
            auto stray = strayFiles(fs::path(ini).parent_path().string(), "Zamtrel.ini");
            // "filler" exists only in the full-disk case, where the setup created it; another name
            // would be a temporary or lock file left behind by the refused write.
            CHILD_CHECK(stray.empty() || (stray.size() == 1 && stray[0] == "filler"));
            return "";
        });
        // GTEST_SKIP would leave the whole test, so a case that cannot be set up is only printed
        // and the loop goes on with the rest.
        if (report.rfind("SKIP", 0) == 0) {
            std::cout << "[  SKIPPED ] " << c.what << ": " << report << "\n";
            continue;
        }
        EXPECT_EQ(report, "");
    }
}

// ---- Two clocks in one folder.

// Every line is the header or "<letter><n>=<n>", the header first and once.
bool wellFormed(const std::string& text, std::size_t* keys) {
    // keys may be null when the caller wants only the verdict, and it is filled only if no line
    // was rejected.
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
        // For "A12=12" the equals sign is at 3, and "12" on its left matches "12" on its right. A
        // line torn to "A12=1" fails this, and so does an empty line, which has no equals sign.
        if (eq == std::string::npos || line.size() < 2 || line.substr(1, eq - 1) != line.substr(eq + 1)) return false;
        ++n;
    }
    if (keys) *keys = n;
    // Empty text passes because the parent may look before the first write has made the file. The
    // final line break is required because a text cut right after "A12=12" would otherwise look
    // whole.
    return text.empty() || (header && text.back() == '\n');
}

// Each write reads the file, adds a key and replaces the file. If the two processes were not kept
// apart, one would put back a copy without the key the other had just added. The parent reads all
// the while to catch a half-written file.
TEST_F(ProfileFileTest, TwoWritersLoseNoKeyAndReadersSeeOnlyWholeFiles) {
    constexpr int kWrites = 1000;
    pid_t pids[2];
    for (int w = 0; w < 2; ++w) {
        pids[w] = ::fork();
        if (pids[w] == 0) {
            // Each writer has its own letter, so the keys A0 to A999 and B0 to B999 never collide
            // and a missing one can only be a lost write.
            char letter = w == 0 ? 'A' : 'B';
            for (int i = 0; i < kWrites; ++i) {
                std::string key = letter + std::to_string(i);
                // Exit status 1 stands for a refused write and 2 for a key that did not read back.
                // _exit leaves the child without running the fixture's destructors, which belong
                // to the parent.
                if (!core::profile::writeString(ini, "Position", key, std::to_string(i))) ::_exit(1);
                if (core::profile::readString(ini, "Position", key, "") != std::to_string(i)) ::_exit(2);
            }
            ::_exit(0);
        }
    }
    int torn = 0, reads = 0;
    // WNOHANG lets the parent go on reading while the writers work. A writer that has ended gets
    // pid 0, so it is neither waited for nor counted a second time.
    for (int running = 2; running > 0;) {
        if (!wellFormed(slurp(ini), nullptr)) ++torn;
        ++reads;
        for (pid_t& pid : pids) {
            int status = 0;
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
    // The count proves that all 2000 keys survived; the loop below only samples the values, at 0,
    // 97, 194 and so on up to 970.
    EXPECT_EQ(keys, 2u * kWrites);
    for (int i = 0; i < kWrites; i += 97) {
        EXPECT_EQ(profileGet(final, "Position", "A" + std::to_string(i)), std::to_string(i));
        EXPECT_EQ(profileGet(final, "Position", "B" + std::to_string(i)), std::to_string(i));
    }
}

// ---- Hostile files: the reader neither crashes nor hangs, and still finds what is there.

struct HostileCase {
    const char* what;
    // Writes the file at the given path. The cases share one path, so each maker has to replace
    // what the one before it left there.
    std::function<void(const std::string&)> make;
    const char* key;
    std::string expected;  // "<default>" when nothing is to be found
};

void randomBytes(const std::string& path, std::size_t size, bool withKey) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(20240517);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    // The leading line break puts the section header on a line of its own, whatever the random
    // bytes ended with.
    spit(path, bytes + (withKey ? "\n[Position]\nX=7\n" : ""));
}

// 100 MB: a sparse run of NUL bytes (one enormous line), then the section.
void hundredMegabytes(const std::string& path) {
    // 104857600 bytes. ftruncate extends the file without writing them, which keeps the setup
    // quick where sparse files are supported. O_TRUNC above clears the content of an earlier case.
    constexpr off_t kSize = 100 << 20;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(::ftruncate(fd, kSize), 0);
    // 28 bytes, a number the memory tests count on for the final file size. X=1 under [Other] is a
    // decoy: a reader that ignored sections would return 1 and not 7.
    std::string tail = "\n[Other]\nX=1\n[Position]\nX=7\n";
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), kSize), static_cast<ssize_t>(tail.size()));
    ::close(fd);
}

// 100 MB of UTF-16LE: its mark, a sparse run of U+0000 (one enormous line), then the section.
void hundredMegabytesOfUtf16(const std::string& path) {
    constexpr off_t kSize = 100 << 20;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The two-byte mark lies inside the kSize bytes, and kSize is even, so the tail starts on a
    // whole UTF-16 unit.
    ASSERT_EQ(::pwrite(fd, "\xFF\xFE", 2, 0), 2);
    ASSERT_EQ(::ftruncate(fd, kSize), 0);
    std::string tail = le16("\n[Other]\nX=1\n[Position]\nX=7\n");
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), kSize), static_cast<ssize_t>(tail.size()));
    ::close(fd);
}

// UTF-16LE of random units (lone surrogates, line breaks and all) after the mark, then the section.
void randomUnits(const std::string& path) {
    std::mt19937 random(20261225);
    // An even number of bytes, 524288 units, so the section that follows is aligned and its line
    // break is seen as one.
    std::string units(1 << 20, '\0');
    for (char& b : units) b = static_cast<char>(random());
    spit(path, "\xFF\xFE" + units + le16("\n[Position]\nX=7\n"));
}

const std::string kTenMegabytes(10 << 20, '1');

// In the first row "\000" takes three octal digits, so "\0007" is a NUL followed by the character
// 7, and the s suffix keeps the text from ending at the first NUL. The value rows expect a cut at
// kMaxValue, and the Y rows show that the reader still finds the next key after a cut value or a
// long run of blanks.
const HostileCase kHostile[] = {
    {"NUL bytes", [](const std::string& p) { spit(p, std::string(5000, '\0') + "\n[Position]\0\nX=\0007\n"s); },
     "X", "\0007"s},
    {"binary garbage", [](const std::string& p) { randomBytes(p, 1 << 20, false); }, "X", "<default>"},
    {"binary garbage, then the key", [](const std::string& p) { randomBytes(p, 1 << 20, true); }, "X", "7"},
    {"100 MB", hundredMegabytes, "X", "7"},
    {"10 MB value", [](const std::string& p) { spit(p, "[Position]\nX=" + kTenMegabytes + "\nY=3"); }, "X",
     std::string(core::profile::kMaxValue, '1')},
    {"after a 10 MB value", [](const std::string& p) { spit(p, "[Position]\nX=" + kTenMegabytes + "\nY=3"); }, "Y",
     "3"},
    {"10 MB of blanks before a key", [](const std::string& p) { spit(p, "[Position]\n" + std::string(10 << 20, ' ') + "Y=4 "); },
     "Y", "4"},
    {"UTF-16LE garbage, then the key", randomUnits, "X", "7"},
    {"100 MB of UTF-16LE", hundredMegabytesOfUtf16, "X", "7"},
    {"UTF-16LE, 10 MB value", [](const std::string& p) { spit(p, utf16le("[Position]\nX=" + kTenMegabytes + "\nY=3")); },
     "X", std::string(core::profile::kMaxValue, '1')},
};

TEST_F(ProfileFileTest, HostileFilesAreReadSafely) {
    for (const auto& c : kHostile) {
        SCOPED_TRACE(c.what);
        c.make(ini);
        EXPECT_EQ(core::profile::readString(ini, "Position", c.key, "<default>"), c.expected);
    }
}

TEST_F(ProfileFileTest, WriterKeepsAHugeLineWhole) {
    std::string before = "[Position]\nX=" + kTenMegabytes + "\r\n; end\r\n";
    spit(ini, before);
    ASSERT_TRUE(core::profile::writeString(ini, "Position", "Y", "5"));
    // Reading cuts a long value, but writing another key must copy the full line. Y gets "\n", as
    // the first line of the file has, although the line just above it ends in "\r\n".
    EXPECT_EQ(slurp(ini), "[Position]\nX=" + kTenMegabytes + "\r\nY=5\n; end\r\n");
    // So many ones make no usable integer, so readInteger answers with the fallback 10 passed to
    // it.
    EXPECT_EQ(core::readInteger(core::profile::readString(ini, "Position", "X", ""), 10), 10);
}

// ---- A write that changes no value touches nothing: no lock, no file, no
// failure even where nothing could be written.

struct UnchangedCase {
    const char* what;
    std::string stored;
    const char* value;
    bool unchanged;  // otherwise the write is refused in the read-only folder
};

// A write counts as unchanged when the value a reader would get already equals the new one, so
// blanks, quotes and the case of names do not matter. The first match decides: X=5 before X=6 is
// unchanged, while X=5 in a second [Position] is out of a reader's reach and the key counts as
// missing.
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
        // The folder is closed only after the file has been written into it.
        fs::permissions(folder, static_cast<fs::perms>(0555));
        struct stat before {};
        ASSERT_EQ(::stat(ini.c_str(), &before), 0);
        std::string report = inChild([&]() -> std::string {
            std::string drop = dropPrivileges();
            if (!drop.empty()) return drop;
            // Rows with unchanged set must succeed although nothing can be written here; the
            // others must be refused. The checks after the child hold for both kinds, since
            // neither may alter the file.
            CHILD_CHECK(core::profile::writeString(ini, "Position", "X", c.value) == c.unchanged);
            return "";
        });
        EXPECT_EQ(report, "");
        struct stat after {};
        ASSERT_EQ(::stat(ini.c_str(), &after), 0);
        // A replacement by rename would bring a new inode, while a rewrite in place would keep the
        // inode and move the modification time, so both are compared.
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(slurp(ini), c.stored);
        EXPECT_EQ(test::namesIn(folder), std::vector<std::string>{"Zamtrel.ini"});
    }
}

// Nothing would stop a write here, so a result of true says little. The same inode and the kept
// blanks in "X = 5" show that no write took place; a rewritten line would read "X=5".
TEST_F(ProfileFileTest, UnchangedValueInAWritableFolderLeavesTheFileAsItIs) {
    spit(ini, "[Position]\nX = 5\n");
    struct stat before {};
    ASSERT_EQ(::stat(ini.c_str(), &before), 0);
    ASSERT_TRUE(core::profile::writeString(ini, "Position", "X", "5"));
    struct stat after {};
    ASSERT_EQ(::stat(ini.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(slurp(ini), "[Position]\nX = 5\n");
    EXPECT_TRUE(strayFiles(dir.path(), "Zamtrel.ini").empty());
}

// ---- A byte-order mark an editor wrote: the first section is found, and
// writes keep the mark and the one section.

TEST_F(ProfileFileTest, ByteOrderMarkIsReadPastAndKept) {
    // If the mark were taken as part of the first line, [Position] would not be recognised: reads
    // would give the default and a write would add a second [Position].
    spit(ini, kBom + "[Position]\r\nX=100\r\nY=120\r\n");
    EXPECT_EQ(core::profile::readString(ini, "Position", "X", "10"), "100");
    EXPECT_EQ(core::profile::readString(ini, "Position", "Y", "10"), "120");
    ASSERT_TRUE(core::profile::writeString(ini, "Position", "X", "140"));
    ASSERT_TRUE(core::profile::writeString(ini, "Position", "Y", "150"));
    ASSERT_TRUE(core::profile::writeString(ini, "Options", "laugh", "0"));
    EXPECT_EQ(slurp(ini), kBom + "[Position]\r\nX=140\r\nY=150\r\n[Options]\r\nlaugh=0\r\n");
}

// ---- UTF-16 files, as the system's profile service reads and writes them.

struct Utf16Case {
    const char* what;
    // Puts the byte-order mark in front as well, so its result is a complete file and can be
    // compared with one directly.
    std::string (*encode)(std::string_view);
};

const Utf16Case kUtf16[] = {{"UTF-16LE", utf16le}, {"UTF-16BE", utf16be}};

TEST_F(ProfileFileTest, Utf16FileIsReadAndRewrittenInItsByteOrderKeepingEveryOtherUnit) {
    for (const auto& c : kUtf16) {
        SCOPED_TRACE(c.what);
        spit(ini, c.encode("; Velmora\r\n[Other]\r\nX = 5\r\n\r\n[POSITION]\r\n  x = 100 \r\nY=120\r\n; end\r\n"));
        EXPECT_EQ(core::profile::readString(ini, "Position", "X", "10"), "100");
        EXPECT_EQ(core::profile::readString(ini, "Position", "Y", "10"), "120");
        // Options is not in the file yet, so this is the default; the write below then has to
        // append the section in the file's own byte order.
        EXPECT_EQ(core::profile::readString(ini, "Options", "laugh", "1"), "1");
        ASSERT_TRUE(core::profile::writeString(ini, "Position", "X", "140"));
        ASSERT_TRUE(core::profile::writeString(ini, "Position", "Y", "150"));
        ASSERT_TRUE(core::profile::writeString(ini, "Options", "laugh", "0"));
        EXPECT_EQ(slurp(ini), c.encode("; Velmora\r\n[Other]\r\nX = 5\r\n\r\n[POSITION]\r\nx=140\r\nY=150\r\n; end\r\n"
                                       "[Options]\r\nlaugh=0\r\n"));
        EXPECT_EQ(core::profile::readString(ini, "Other", "X", ""), "5");
        EXPECT_TRUE(strayFiles(dir.path(), "Zamtrel.ini").empty());
    }
}

TEST_F(ProfileFileTest, Utf16FileThatDoesNotDecodeWholeIsReadButNeverRewritten) {
    // One byte too many, so the last unit is incomplete. The whole units before it can still be
    // read, but a rewrite could not carry the stray byte over faithfully.
    const std::string odd = utf16le("[Position]\r\nX=100\r\n") + "Z";
    spit(ini, odd);
    EXPECT_EQ(core::profile::readString(ini, "Position", "X", "10"), "100");
    EXPECT_FALSE(core::profile::writeString(ini, "Position", "X", "5")) << "an odd last byte";
    EXPECT_FALSE(core::profile::writeString(ini, "Options", "laugh", "0"));
    // Succeeds although the file cannot be rewritten, because an unchanged value needs no write.
    EXPECT_TRUE(core::profile::writeString(ini, "Position", "X", "100")) << "the value is there already";
    EXPECT_EQ(slurp(ini), odd);
    EXPECT_TRUE(strayFiles(dir.path(), "Zamtrel.ini").empty());

    // This file decodes completely; here it is the value that cannot be converted, as the byte
    // 0xFF does not occur in UTF-8.
    spit(ini, utf16le("[Position]\r\n"));
    EXPECT_FALSE(core::profile::writeString(ini, "Position", "X", "\xFF")) << "a value of no UTF-8";
    EXPECT_EQ(slurp(ini), utf16le("[Position]\r\n"));
}

// ---- Line ends of a new file, and of a file without any: the platform's.

TEST_F(ProfileFileTest, ANewFileOrOneWithoutALineBreakEndsLinesAsThePlatformDoes) {
    ASSERT_STREQ(core::profile::file::newFileLineEnd(), "\n") << "POSIX";
    ASSERT_TRUE(core::profile::writeString(ini, "Position", "X", "1"));
    EXPECT_EQ(slurp(ini), "[Position]\nX=1\n");
    // A single line without a break gives no hint, so the platform's line end is used both to
    // finish that line and for the new ones.
    spit(ini, "; mine");
    ASSERT_TRUE(core::profile::writeString(ini, "Position", "X", "1"));
    EXPECT_EQ(slurp(ini), "; mine\n[Position]\nX=1\n");
    spit(ini, "[Position]\r\n");
    ASSERT_TRUE(core::profile::writeString(ini, "Options", "laugh", "0"));
    EXPECT_EQ(slurp(ini), "[Position]\r\n[Options]\r\nlaugh=0\r\n") << "an existing file keeps its own";
}

struct LineEndCase {
    std::string before;
    std::string after;  // with key k=1 in [S], "\r\n" for a text without line breaks
};

// The first four rows hold no line break, a lone byte-order mark included, and take the caller's
// "\r\n". The last three keep their own, and a lone "\r" counts: "[S]\rj=1" has its open last line
// ended with "\r" before k=1 is added.
const LineEndCase kLineEnds[] = {
    {"", "[S]\r\nk=1\r\n"},
    {"; mine", "; mine\r\n[S]\r\nk=1\r\n"},
    {kBom, kBom + "[S]\r\nk=1\r\n"},
    {"\xFF\xFE", utf16le("[S]\r\nk=1\r\n")},
    {"[S]\nj=1\n", "[S]\nj=1\nk=1\n"},
    {"[S]\rj=1", "[S]\rj=1\rk=1\r"},
    {utf16le("[S]\n"), utf16le("[S]\nk=1\n")},
};

TEST(ProfileLayoutTest, TheLineEndForATextWithoutAnyIsTheCallersOnly) {
    for (const auto& c : kLineEnds) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(profileSet(c.before, "S", "k", "1", "\r\n"), c.after);
    }
}

// ---- Memory: a write of a 100 MB file copies it through a bounded buffer.

// One memory figure of this process in KiB from /proc: "VmRSS" now, "VmHWM" the peak since the last reset.
long memoryKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon in the comparison makes the whole field name match. std::stol skips the blanks
    // before the number and stops at the unit after it. A field that is not found gives -1.
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// How much two writes of ini (Y added, X replaced) grew a child's peak memory, in KiB.
long growthOfTwoWritesKiB(const std::string& ini) {
    // Measured in a child so that the peak belongs to the two writes and not to what the test
    // process does around them.
    std::string report = inChild([&]() -> std::string {
        long before = memoryKiB("VmRSS");
        // Writing 5 makes Linux reset the peak to the present resident size. The temporary stream
        // is closed at the end of this statement, so the reset has taken effect before the first
        // write starts.
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        CHILD_CHECK(core::profile::writeString(ini, "Position", "Y", "8"));
        CHILD_CHECK(core::profile::writeString(ini, "Position", "X", "9"));
        long peak = memoryKiB("VmHWM");
        CHILD_CHECK(before > 0 && peak > 0);
        // The prefix tells a measured number from the text of a failed check; without it the
        // function returns -1, and the callers stop there.
        return "growth " + std::to_string(peak - before);
    });
    EXPECT_EQ(report.rfind("growth ", 0), 0u) << report;
    return report.rfind("growth ", 0) == 0 ? std::stol(report.substr(7)) : -1;
}

TEST_F(ProfileFileTest, WritingAHundredMegabyteFileKeepsMemoryBounded) {
    hundredMegabytes(ini);
    long growthKiB = growthOfTwoWritesKiB(ini);
    ASSERT_GE(growthKiB, 0);
    RecordProperty("growth_kib", static_cast<int>(growthKiB));
    // 16 MiB is less than a sixth of the file, so a writer that loaded the file whole would go far
    // past it.
    EXPECT_LT(growthKiB, 16 * 1024) << "a write of 100 MB grew the writer by " << growthKiB << " KiB";
    // 28 bytes are the tail from hundredMegabytes and 4 are "Y=8\n"; X=9 is as long as X=7 and
    // adds nothing.
    EXPECT_EQ(fs::file_size(ini), (100u << 20) + 28 + 4) << "Y=8 added, X=7 became X=9";
    EXPECT_EQ(core::profile::readString(ini, "Position", "X", ""), "9");
    EXPECT_EQ(core::profile::readString(ini, "Position", "Y", ""), "8");
    EXPECT_EQ(core::profile::readString(ini, "Other", "X", ""), "1");
    EXPECT_TRUE(strayFiles(dir.path(), "Zamtrel.ini").empty());
}

TEST_F(ProfileFileTest, WritingAHundredMegabyteUtf16FileKeepsMemoryBoundedAndTheFileUtf16) {
    hundredMegabytesOfUtf16(ini);
    long growthKiB = growthOfTwoWritesKiB(ini);
    ASSERT_GE(growthKiB, 0);
    RecordProperty("growth_kib", static_cast<int>(growthKiB));
    EXPECT_LT(growthKiB, 16 * 1024) << "a write of 100 MB grew the writer by " << growthKiB << " KiB";
    // The same 32 characters at two bytes each make 64; the mark is already counted in the 100 MB.
    EXPECT_EQ(fs::file_size(ini), (100u << 20) + 2 * (28 + 4)) << "Y=8 added, X=7 became X=9, in UTF-16";
    std::ifstream in(ini, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    // The mark must still be there, followed by the first U+0000 of the long run and not by a
    // second mark.
    EXPECT_EQ(std::string(head, 4), "\xFF\xFE\0\0"s);
    const std::string last = le16("\nX=9\nY=8\n");
    std::string tail(last.size(), '\0');
    // The size is made signed before it is negated, since negating an unsigned size would wrap to
    // a huge offset. The expected end is 9 characters, so 18 bytes are read.
    in.seekg(-static_cast<std::streamoff>(last.size()), std::ios::end);
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    EXPECT_EQ(tail, last);
    EXPECT_EQ(core::profile::readString(ini, "Position", "X", ""), "9");
    EXPECT_EQ(core::profile::readString(ini, "Other", "X", ""), "1");
}

}  // namespace
