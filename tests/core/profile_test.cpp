// The profile service: INI layout rules on text, then the file behaviour
// (atomic replacement, failures that lose nothing, two writers, hostile files).
#include "core/int_parse.h"
#include "core/profile.h"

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
using core::profile::profileSet;

namespace {

// ---- Layout rules: one table of text before, operation, value read or text after.

enum class Op { Get, Set };

struct LayoutCase {
    const char* what;
    std::string before;
    Op op;
    const char* section;
    const char* key;
    std::string value;                    // Set only
    std::optional<std::string> expected;  // Get: value read; Set: text after; nothing: missing / refused
};

const std::string kLong(3000, 'a');
const std::string kCapped(core::profile::kMaxValue, 'a');
using namespace std::string_literals;

const LayoutCase kLayout[] = {
    {"names ignore case", "[position]\nx=5\n", Op::Get, "Position", "X", "", "5"},
    {"blanks around names and value", "  [  Position  ]  \n  X  =  5  \n", Op::Get, "Position", "X", "", "5"},
    {"tabs are blanks", "\t[Position]\t\nX\t=\t5\t\n", Op::Get, "Position", "X", "", "5"},
    {"inner blanks are part of names", "[My Place]\nmy key=1\n", Op::Get, "my place", "MY KEY", "", "1"},
    {"name must match whole", "[Positions]\nX=1\n[Position]\nXY=2\n", Op::Get, "Position", "X", "", std::nullopt},
    {"double quotes removed", "[S]\nk=  \" a b \"  \n", Op::Get, "S", "k", "", " a b "},
    {"single quotes removed", "[S]\nk='a'\n", Op::Get, "S", "k", "", "a"},
    {"one pair only", "[S]\nk=\"\"a\"\"\n", Op::Get, "S", "k", "", "\"a\""},
    {"mismatched quotes kept", "[S]\nk=\"a'\n", Op::Get, "S", "k", "", "\"a'"},
    {"lone quote kept", "[S]\nk=\"\n", Op::Get, "S", "k", "", "\""},
    {"empty value found", "[S]\nk=\n", Op::Get, "S", "k", "", ""},
    {"split at first equals", "[S]\nk = a=b\n", Op::Get, "S", "k", "", "a=b"},
    {"first duplicate key wins", "[S]\nk=1\nK=2\n", Op::Get, "S", "k", "", "1"},
    {"first duplicate section wins", "[S]\nk=1\n[s]\nk=2\n", Op::Get, "S", "k", "", "1"},
    {"later duplicate section unread", "[S]\na=1\n[S]\nk=2\n", Op::Get, "S", "k", "", std::nullopt},
    {"comment line ignored", "[S]\n;k=1\n  ; k=2\nk=3\n", Op::Get, "S", "k", "", "3"},
    {"comment keeps the section open", "[S]\n; note\n\nk=3", Op::Get, "S", "k", "", "3"},
    {"text after bracket ignored", "[S] ; about S\nk=1\n", Op::Get, "S", "k", "", "1"},
    {"unclosed bracket opens nothing", "[T]\n[S\nk=1\n", Op::Get, "T", "k", "", "1"},
    {"line without equals ignored", "[S]\nk\nk=2\n", Op::Get, "S", "k", "", "2"},
    {"CRLF", "[S]\r\nk=1\r\n", Op::Get, "S", "k", "", "1"},
    {"lone CR", "[S]\rk=1\rj=2", Op::Get, "S", "j", "", "2"},
    {"no final line break", "[S]\nk=1", Op::Get, "S", "k", "", "1"},
    {"NUL bytes are ordinary bytes", "[S]\n\0\0=x\nk=a\0b\n"s, Op::Get, "S", "k", "", "a\0b"s},
    {"key before any section", "k=1\n[S]\nj=2\n", Op::Get, "S", "k", "", std::nullopt},
    {"key in another section", "[T]\nk=1\n[S]\n", Op::Get, "S", "k", "", std::nullopt},
    {"value capped", "[S]\nk=" + kLong + "\n", Op::Get, "S", "k", "", kCapped},
    {"quoted value capped", "[S]\nk=\"" + kLong + "\"\n", Op::Get, "S", "k", "", kCapped},
    {"quoted 2047 whole", "[S]\nk='" + kCapped + "'\n", Op::Get, "S", "k", "", kCapped},

    {"new file", "", Op::Set, "S", "k", "v", "[S]\nk=v\n"},
    {"replace in place, spelling and CRLF kept", "[s]\r\n  KEY = old \r\nz=1\r\n", Op::Set, "S", "key", "new",
     "[s]\r\nKEY=new\r\nz=1\r\n"},
    {"replace last line without break", "[S]\nk=1", Op::Set, "S", "k", "2", "[S]\nk=2"},
    {"replace first duplicate only", "[S]\nk=1\nk=2\n", Op::Set, "S", "k", "9", "[S]\nk=9\nk=2\n"},
    {"new key after last key of its section", "[A]\na=1\n\n; about B\n[B]\nb=1\n", Op::Set, "a", "c", "2",
     "[A]\na=1\nc=2\n\n; about B\n[B]\nb=1\n"},
    {"new key in empty section", "[A]\n; none yet\n[B]\n", Op::Set, "A", "k", "v", "[A]\nk=v\n; none yet\n[B]\n"},
    {"new key after last line without break", "[A]\na=1", Op::Set, "A", "b", "2", "[A]\na=1\nb=2\n"},
    {"new key into first duplicate section", "[A]\nx=1\n[B]\n[A]\ny=1\n", Op::Set, "A", "z", "9",
     "[A]\nx=1\nz=9\n[B]\n[A]\ny=1\n"},
    {"new section at end", "; top\n[A]\na=1\n", Op::Set, "B", "b", "2", "; top\n[A]\na=1\n[B]\nb=2\n"},
    {"new section after missing line break", "[A]\na=1", Op::Set, "B", "b", "2", "[A]\na=1\n[B]\nb=2\n"},
    {"new lines follow CRLF file", "[A]\r\na=1\r\n", Op::Set, "B", "b", "2", "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
    {"new lines follow lone-CR file", "[A]\ra=1\r", Op::Set, "A", "b", "2", "[A]\ra=1\rb=2\r"},
    {"key before any section left alone", "k=1\n", Op::Set, "A", "k", "2", "k=1\n[A]\nk=2\n"},
    {"commented key left alone", "[A]\n;k=1\n", Op::Set, "A", "k", "2", "[A]\nk=2\n;k=1\n"},
    {"long value stored whole", "", Op::Set, "A", "k", kLong, "[A]\nk=" + kLong + "\n"},
    {"refused: line break in value", "", Op::Set, "A", "k", "1\n[B]", std::nullopt},
    {"refused: equals in key", "", Op::Set, "A", "k=x", "1", std::nullopt},
    {"refused: empty key", "", Op::Set, "A", "", "1", std::nullopt},
    {"refused: bracket in section", "", Op::Set, "A]x", "k", "1", std::nullopt},
    {"refused: blank-padded key", "", Op::Set, "A", " k", "1", std::nullopt},
};

TEST(ProfileLayoutTest, TableOfCases) {
    for (const auto& c : kLayout) {
        SCOPED_TRACE(c.what);
        if (c.op == Op::Get) {
            EXPECT_EQ(profileGet(c.before, c.section, c.key), c.expected);
            std::istringstream stream(c.before);
            EXPECT_EQ(profileGet(stream, c.section, c.key), c.expected) << "streamed";
            continue;
        }
        auto after = profileSet(c.before, c.section, c.key, c.value);
        EXPECT_EQ(after, c.expected);
        if (after) {
            auto stored = profileGet(*after, c.section, c.key);
            EXPECT_EQ(stored, c.value.substr(0, core::profile::kMaxValue)) << "reads back";
        }
    }
}

// ---- Files.

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "profile_test.XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::all, ec);
        for (auto& entry : fs::recursive_directory_iterator(path_, ec)) fs::permissions(entry.path(), fs::perms::all, ec);
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Names in a folder other than the settings file and its lock: leftover temporaries.
std::vector<std::string> strayFiles(const std::string& folder, const std::string& name) {
    std::vector<std::string> stray;
    for (auto& entry : fs::directory_iterator(folder)) {
        std::string n = entry.path().filename().string();
        if (n != name && n != "." + name + ".lock") stray.push_back(n);
    }
    return stray;
}

// Runs body in a child process and returns its report: empty when all went
// well, "SKIP: why" when the case cannot be set up here.
std::string inChild(const std::function<std::string()>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "pipe failed";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string report = body();
        (void)!::write(pipeFds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child died: " + report;
    return report;
}

// Permission bits do not stop root: run as nobody.
std::string dropPrivileges() {
    if (::geteuid() != 0) return "";
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return "SKIP: cannot become nobody";
    return "";
}

#define CHILD_CHECK(cond) \
    if (!(cond)) return std::string("failed: " #cond)

class ProfileFileTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string ini = dir.file("Zamtrel.ini");
};

TEST_F(ProfileFileTest, ReadingAMissingFileGivesTheDefaultAndCreatesNothing) {
    EXPECT_EQ(core::profile::readString(ini, "Position", "X", "10"), "10");
    EXPECT_EQ(core::profile::readString(dir.path(), "Position", "X", "d"), "d") << "a folder as the file";
    EXPECT_FALSE(fs::exists(ini));
    EXPECT_TRUE(fs::is_empty(dir.path()));
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(core::profile::readString(fifo, "Position", "X", "d"), "d") << "a FIFO as the file";
    EXPECT_FALSE(core::profile::writeString(fifo, "Position", "X", "1")) << "a FIFO as the file";
    fs::remove(fifo);
}

TEST_F(ProfileFileTest, RoundTripKeepsCommentsAndForeignKeysByteForByte) {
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
    ASSERT_TRUE(core::profile::writeString(ini, "Position", "X", "-20"));
    ASSERT_TRUE(core::profile::writeString(ini, "Position", "Y", "300"));
    ASSERT_TRUE(core::profile::writeString(ini, "Options", "laugh", "0"));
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
    EXPECT_EQ(core::profile::readString(ini, "Other", "x", ""), "kept as is ; not ours");
    EXPECT_TRUE(strayFiles(dir.path(), "Zamtrel.ini").empty());
}

TEST_F(ProfileFileTest, ReplacementKeepsModeAndNewFileFollowsUmask) {
    ASSERT_TRUE(core::profile::writeString(ini, "S", "k", "1"));
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(ini).permissions(), static_cast<fs::perms>(0666 & ~mask));
    fs::permissions(ini, static_cast<fs::perms>(0640));
    ASSERT_TRUE(core::profile::writeString(ini, "S", "k", "2"));
    EXPECT_EQ(fs::status(ini).permissions(), static_cast<fs::perms>(0640));
    EXPECT_EQ(slurp(ini), "[S]\nk=2\n");
}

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
    std::function<std::string(const TempDir&)> setUp;  // in the child; returns the file, or "SKIP: ..."
};

const std::string kOld = "; keep me\n[Position]\nX=1\n";

std::string readOnlyFile(const TempDir& dir) {
    fs::create_directory(dir.file("rw"));
    fs::permissions(dir.file("rw"), fs::perms::all);
    spit(dir.file("rw/Zamtrel.ini"), kOld);
    fs::permissions(dir.file("rw/Zamtrel.ini"), static_cast<fs::perms>(0444));
    std::string drop = dropPrivileges();
    return drop.empty() ? dir.file("rw/Zamtrel.ini") : drop;
}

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
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "SKIP: no private mount namespace here";
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0) return "SKIP: cannot mount a tmpfs here";
    spit(mnt + "/Zamtrel.ini", kOld);
    core::profile::writeString(mnt + "/Zamtrel.ini", "Position", "X", "1");  // leaves its lock file
    int fd = ::open((mnt + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    std::string block(4096, 'f');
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
        fs::permissions(dir.path(), static_cast<fs::perms>(0755));
        std::string report = inChild([&]() -> std::string {
            std::string ini = c.setUp(dir);
            if (ini.rfind("SKIP", 0) == 0) return ini;
            CHILD_CHECK(!core::profile::writeString(ini, "Position", "X", "2"));
            CHILD_CHECK(!core::profile::writeString(ini, "Position", "Y", "123456"));
            CHILD_CHECK(slurp(ini) == kOld);
            auto stray = strayFiles(fs::path(ini).parent_path().string(), "Zamtrel.ini");
            CHILD_CHECK(stray.empty() || (stray.size() == 1 && stray[0] == "filler"));
            return "";
        });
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
        if (eq == std::string::npos || line.size() < 2 || line.substr(1, eq - 1) != line.substr(eq + 1)) return false;
        ++n;
    }
    if (keys) *keys = n;
    return text.empty() || (header && text.back() == '\n');
}

TEST_F(ProfileFileTest, TwoWritersLoseNoKeyAndReadersSeeOnlyWholeFiles) {
    constexpr int kWrites = 1000;
    pid_t pids[2];
    for (int w = 0; w < 2; ++w) {
        pids[w] = ::fork();
        if (pids[w] == 0) {
            char letter = w == 0 ? 'A' : 'B';
            for (int i = 0; i < kWrites; ++i) {
                std::string key = letter + std::to_string(i);
                if (!core::profile::writeString(ini, "Position", key, std::to_string(i))) ::_exit(1);
                if (core::profile::readString(ini, "Position", key, "") != std::to_string(i)) ::_exit(2);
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
    EXPECT_EQ(keys, 2u * kWrites);
    for (int i = 0; i < kWrites; i += 97) {
        EXPECT_EQ(profileGet(final, "Position", "A" + std::to_string(i)), std::to_string(i));
        EXPECT_EQ(profileGet(final, "Position", "B" + std::to_string(i)), std::to_string(i));
    }
}

// ---- Hostile files: the reader neither crashes nor hangs, and still finds what is there.

struct HostileCase {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* key;
    std::string expected;  // "<default>" when nothing is to be found
};

void randomBytes(const std::string& path, std::size_t size, bool withKey) {
    std::mt19937 random(20240517);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    spit(path, bytes + (withKey ? "\n[Position]\nX=7\n" : ""));
}

// 100 MB: a sparse run of NUL bytes (one enormous line), then the section.
void hundredMegabytes(const std::string& path) {
    constexpr off_t kSize = 100 << 20;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(::ftruncate(fd, kSize), 0);
    std::string tail = "\n[Other]\nX=1\n[Position]\nX=7\n";
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), kSize), static_cast<ssize_t>(tail.size()));
    ::close(fd);
}

const std::string kTenMegabytes(10 << 20, '1');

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
    EXPECT_EQ(slurp(ini), "[Position]\nX=" + kTenMegabytes + "\r\nY=5\n; end\r\n");
    EXPECT_EQ(core::readInteger(core::profile::readString(ini, "Position", "X", ""), 10), 10);
}

}  // namespace
