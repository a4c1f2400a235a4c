// The settings file read both ways under Windows: through the program's own
// profile code (core, over the Windows file layer) and through the system's
// GetPrivateProfileStringA, case by case over the layout table the profile
// code's own test runs (tests/support/profile_layout_cases.h): files with
// comments, quotes, duplicate sections and keys, each kind of line end, long
// values, byte-order marks, UTF-16 files of both byte orders. The two agree
// on every file but the few listed below: the program keeps the Linux build's
// reading where the system's differs by a rule of its own, its C-string
// answer or a fault of Wine's. A value beyond ASCII is compared as the
// system's wide reading in UTF-8 when the file is UTF-16: its ANSI reading is
// in the code page, the program's values are UTF-8. Then the writes: a new file and a UTF-16 one,
// written by each side, come out byte for byte alike.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/profile.h"
#include "platform/windows/windows_profile_file.h"
#include "tests/support/profile_layout_cases.h"

#include <windows.h>

namespace {

using test::kLayout;
using test::LayoutCase;
using test::Op;

// Where the system reads otherwise, and what it reads.
struct Difference {
    const char* what;  // the case of the table
    std::optional<std::string> system;  // nothing: what it reads is not the same each time
    const char* why;
};

const Difference kDifferences[] = {
    {"line without equals ignored", "<default>",
     "to the system a line without \"=\" is a key without a value, so a later line of that key is not read"},
    {"NUL bytes are ordinary bytes", "a", "the system answers with a C string, which ends at the first NUL"},
    {"quoted 2047 whole", std::string(core::profile::kMaxValue - 1, 'a'),
     "Wine's copy of a quoted value that just fills the 2048 bytes drops its last character with the quote"},
    {"UTF-16LE: an odd last byte after a value", std::nullopt,
     "Wine takes the odd byte and the byte after the end of its buffer as one more unit of the value"},
};

const std::string kDefault = "<default>";

std::string tempFolder() {
    char buf[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, buf);
    std::string dir = std::string(buf, n) + "velmora-profile-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

void spit(const std::string& path, const std::string& bytes) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    if (!bytes.empty()) WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr);
    CloseHandle(h);
}

// The program reads a value of at most 2047 characters (core::profile::kMaxValue), as the system does with this buffer.
std::string systemRead(const std::string& path, const char* section, const char* key) {
    std::vector<char> buf(2048);
    DWORD n = GetPrivateProfileStringA(section, key, kDefault.c_str(), buf.data(), DWORD(buf.size()), path.c_str());
    return std::string(buf.data(), n);
}

std::wstring wide(const std::string& utf8) {
    std::wstring w(utf8.size(), L'\0');
    w.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), int(w.size())));
    return w;
}

std::string utf8(const std::wstring& w) {
    std::string s(w.size() * 3, '\0');
    s.resize(WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), int(s.size()), nullptr, nullptr));
    return s;
}

bool ascii(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool utf16(const std::string& file) { return file.rfind("\xFF\xFE", 0) == 0 || file.rfind("\xFE\xFF", 0) == 0; }

// The system's reading to compare with the program's value: ANSI for ASCII
// and for an 8-bit file (whose bytes both take as they are), the wide
// reading in UTF-8 beyond ASCII in a UTF-16 file.
std::string systemReadLike(const std::string& program, const std::string& file, const std::string& path,
                           const char* section, const char* key) {
    if (ascii(program) || !utf16(file)) return systemRead(path, section, key);
    std::vector<wchar_t> buf(2048);
    DWORD n = GetPrivateProfileStringW(wide(section).c_str(), wide(key).c_str(), wide(kDefault).c_str(), buf.data(),
                                       DWORD(buf.size()), wide(path).c_str());
    return utf8(std::wstring(buf.data(), n));
}

std::string slurp(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<none>";
    std::string all;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) all.append(buf, n);
    CloseHandle(h);
    return all;
}

class ProfileCompare : public ::testing::Test {
protected:
    std::string dir = tempFolder();
    std::string path = dir + "\\Zamtrel.ini";
    void TearDown() override {
        DeleteFileA(path.c_str());
        RemoveDirectoryA(dir.c_str());
    }
};

TEST_F(ProfileCompare, EveryFileOfTheTableReadsTheSameBothWays) {
    std::set<std::string> seen;
    for (const LayoutCase& c : kLayout) {
        if (c.op != Op::Get) continue;
        SCOPED_TRACE(c.what);
        spit(path, c.before);
        std::string program = core::profile::readString(platform::windows::files(), path, c.section, c.key, kDefault);
        EXPECT_EQ(program, c.expected.value_or(kDefault)) << "the program, over the Windows file layer";
        std::string system = systemReadLike(program, c.before, path, c.section, c.key);
        const Difference* d = nullptr;
        for (const Difference& x : kDifferences)
            if (c.what == std::string(x.what)) d = &x;
        if (d) {
            seen.insert(d->what);
            if (d->system) {
                EXPECT_EQ(system, *d->system) << d->why;
                EXPECT_NE(system, program) << "listed as a difference, but both read alike";
            }
        } else {
            EXPECT_EQ(system, program) << "the system reads otherwise";
        }
    }
    EXPECT_EQ(seen.size(), std::size(kDifferences)) << "a listed difference has no case in the table";
}

TEST_F(ProfileCompare, AMissingFileReadsAsTheDefaultBothWays) {
    DeleteFileA(path.c_str());
    EXPECT_EQ(core::profile::readString(platform::windows::files(), path, "Position", "X", kDefault), kDefault);
    EXPECT_EQ(systemRead(path, "Position", "X"), kDefault);
}

// Every write of the table that the program makes, the system reads back.
TEST_F(ProfileCompare, TheSystemReadsWhatTheProgramWrote) {
    for (const LayoutCase& c : kLayout) {
        if (c.op != Op::Set || !c.expected) continue;
        SCOPED_TRACE(c.what);
        spit(path, c.before);
        ASSERT_TRUE(core::profile::writeString(platform::windows::files(), path, c.section, c.key, c.value));
        std::string stored = c.value.substr(0, core::profile::kMaxValue);
        EXPECT_EQ(systemReadLike(stored, c.before, path, c.section, c.key), stored);
    }
}

// What one side writes, the other reads: the clock's three keys, written
// in the clock's order over files of each layout.
TEST_F(ProfileCompare, WritesOfEachSideReadBackThroughTheOther) {
    // nullptr: no file yet.
    const char* starts[] = {nullptr, "", "[Position]\nX=1\n", "[options]\r\nLAUGH=1\r\n[Position]\r\nY=2\r\n",
                            "; kept\n[Other]\na=b\n"};
    for (const char* start : starts) {
        SCOPED_TRACE(start ? start : "no file");
        DeleteFileA(path.c_str());
        if (start) spit(path, start);
        ASSERT_TRUE(core::profile::writeString(platform::windows::files(), path, "Position", "X", "-20"));
        ASSERT_TRUE(core::profile::writeString(platform::windows::files(), path, "Position", "Y", "300"));
        ASSERT_TRUE(core::profile::writeString(platform::windows::files(), path, "Options", "laugh", "0"));
        EXPECT_EQ(systemRead(path, "Position", "X"), "-20");
        EXPECT_EQ(systemRead(path, "Position", "Y"), "300");
        EXPECT_EQ(systemRead(path, "Options", "laugh"), "0");
        EXPECT_EQ(systemRead(path, "Other", "a"), std::string(start && *start == ';' ? "b" : kDefault));

        DeleteFileA(path.c_str());
        if (start) spit(path, start);
        ASSERT_TRUE(WritePrivateProfileStringA("Position", "X", "77", path.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringA("Options", "laugh", "1", path.c_str()));
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());  // the system's cache to disk
        EXPECT_EQ(core::profile::readString(platform::windows::files(), path, "Position", "X", kDefault), "77");
        EXPECT_EQ(core::profile::readString(platform::windows::files(), path, "Options", "laugh", kDefault), "1");
    }
}

// The clock's three writes, in its order, made by each side on the same
// file: a new file (its lines end in CR LF, as Windows' do), an empty one,
// UTF-16 files of each byte order; both come out byte for byte alike.
TEST_F(ProfileCompare, TheProgramWritesNewAndUtf16FilesAsTheSystemDoes) {
    EXPECT_STREQ(platform::windows::files().newFileLineEnd(), "\r\n");
    const std::optional<std::string> starts[] = {
        std::nullopt,
        "",
        "\xFF\xFE",
        test::utf16le("[Position]\r\nX=1\r\nY=2\r\n"),
        test::utf16be("[Other]\r\na=b\r\n[Position]\r\nX=1\r\n"),
        test::utf16le("[Options]\r\nlaugh=1\r\n[Position]\r\nY=" + test::kBeyondAscii + "\r\n"),
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start ? *start : "no file");
        auto make = [&] {
            DeleteFileA(path.c_str());
            if (start) spit(path, *start);
        };
        make();
        ASSERT_TRUE(WritePrivateProfileStringA("Position", "X", "-20", path.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringA("Position", "Y", "300", path.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringA("Options", "laugh", "0", path.c_str()));
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());  // the system's cache to disk
        std::string system = slurp(path);
        make();
        ASSERT_TRUE(core::profile::writeString(platform::windows::files(), path, "Position", "X", "-20"));
        ASSERT_TRUE(core::profile::writeString(platform::windows::files(), path, "Position", "Y", "300"));
        ASSERT_TRUE(core::profile::writeString(platform::windows::files(), path, "Options", "laugh", "0"));
        EXPECT_EQ(slurp(path), system);
        EXPECT_EQ(core::profile::readString(platform::windows::files(), path, "Position", "Y", kDefault), "300");
    }
}

// A UTF-16 file that does not decode whole is not rewritten: the system
// would turn its odd last byte into a character.
TEST_F(ProfileCompare, AUtf16FileWithAnOddLastByteIsLeftAsItIs) {
    const std::string odd = test::utf16le("[Position]\r\nX=1\r\n") + "Z";
    spit(path, odd);
    EXPECT_EQ(core::profile::readString(platform::windows::files(), path, "Position", "X", kDefault), "1");
    EXPECT_FALSE(core::profile::writeString(platform::windows::files(), path, "Position", "X", "2"));
    EXPECT_EQ(slurp(path), odd);
}

}  // namespace
