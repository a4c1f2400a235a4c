// The settings file read both ways under Windows: through the program's own
// profile code (core, over the Windows file layer) and through the system's
// GetPrivateProfileStringA. For every file of the table the two agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/profile.h"

#include <windows.h>

namespace {

using namespace std::string_literals;

struct ReadCase {
    const char* what;
    std::string text;
    const char* section;
    const char* key;
};

const std::string kLong(3000, 'v');

const ReadCase kCases[] = {
    {"plain", "[Position]\nX=5\nY=7\n", "Position", "Y"},
    {"names ignore case", "[position]\nx=5\n", "Position", "X"},
    {"value case kept", "[S]\nk=MiXeD\n", "s", "K"},
    {"blanks around names and value", "  [  Position  ]  \n  X  =  5  \n", "Position", "X"},
    {"tabs are blanks", "\t[Position]\t\nX\t=\t5\t\n", "Position", "X"},
    {"inner blanks are part of names", "[My Place]\nmy key=1\n", "my place", "MY KEY"},
    {"name must match whole", "[Positions]\nX=1\n[Position]\nXY=2\n", "Position", "X"},
    {"double quotes removed", "[S]\nk=\"a b\"\n", "S", "k"},
    {"single quotes removed", "[S]\nk='a'\n", "S", "k"},
    {"mismatched quotes kept", "[S]\nk=\"a'\n", "S", "k"},
    {"lone quote kept", "[S]\nk=\"\n", "S", "k"},
    {"empty value found", "[S]\nk=\n", "S", "k"},
    {"missing key", "[S]\nj=1\n", "S", "k"},
    {"missing section", "[T]\nk=1\n", "S", "k"},
    {"split at first equals", "[S]\nk = a=b\n", "S", "k"},
    {"first duplicate key wins", "[S]\nk=1\nK=2\n", "S", "k"},
    {"first duplicate section wins", "[S]\nk=1\n[s]\nk=2\n", "S", "k"},
    {"comment line ignored", "[S]\n;k=1\nk=3\n", "S", "k"},
    {"comment keeps the section open", "[S]\n; note\n\nk=3", "S", "k"},
    {"CRLF", "[S]\r\nk=1\r\n", "S", "k"},
    {"CRLF, last key", "[S]\r\nj=0\r\nk=1\r\n", "S", "k"},
    {"no final line break", "[S]\nk=1", "S", "k"},
    {"key before any section", "k=1\n[S]\nj=2\n", "S", "k"},
    {"key in another section", "[T]\nk=1\n[S]\n", "S", "k"},
    {"negative number", "[Position]\nX=-20\n", "Position", "X"},
    {"hex number text", "[Position]\nX=0x1F\n", "Position", "X"},
    {"long value capped at 2047", "[S]\nk=" + kLong + "\n", "S", "k"},
    {"empty file", "", "S", "k"},
    {"the clock's own file", "[Position]\r\nX=110\r\nY=60\r\n[Options]\r\nlaugh=0\r\n", "Options", "laugh"},
};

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

std::string systemRead(const std::string& path, const char* section, const char* key) {
    std::vector<char> buf(2048);
    DWORD n = GetPrivateProfileStringA(section, key, "<default>", buf.data(), DWORD(buf.size()), path.c_str());
    return std::string(buf.data(), n);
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
    for (const ReadCase& c : kCases) {
        SCOPED_TRACE(c.what);
        spit(path, c.text);
        EXPECT_EQ(core::profile::readString(path, c.section, c.key, "<default>"), systemRead(path, c.section, c.key));
    }
}

// The one known difference: to the system a line without "=" is a key with
// no value, so a later line of the same key is not read; the program's code
// skips such a line. The Linux and Windows builds agree with each other.
TEST_F(ProfileCompare, ALineWithoutEqualsIsAKeyOnlyToTheSystem) {
    spit(path, "[S]\nk\nk=2\n");
    EXPECT_EQ(core::profile::readString(path, "S", "k", "<default>"), "2");
    EXPECT_EQ(systemRead(path, "S", "k"), "<default>");
}

TEST_F(ProfileCompare, AMissingFileReadsAsTheDefaultBothWays) {
    DeleteFileA(path.c_str());
    EXPECT_EQ(core::profile::readString(path, "Position", "X", "<default>"), "<default>");
    EXPECT_EQ(systemRead(path, "Position", "X"), "<default>");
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
        ASSERT_TRUE(core::profile::writeString(path, "Position", "X", "-20"));
        ASSERT_TRUE(core::profile::writeString(path, "Position", "Y", "300"));
        ASSERT_TRUE(core::profile::writeString(path, "Options", "laugh", "0"));
        EXPECT_EQ(systemRead(path, "Position", "X"), "-20");
        EXPECT_EQ(systemRead(path, "Position", "Y"), "300");
        EXPECT_EQ(systemRead(path, "Options", "laugh"), "0");
        EXPECT_EQ(systemRead(path, "Other", "a"), std::string(start && *start == ';' ? "b" : "<default>"));

        DeleteFileA(path.c_str());
        if (start) spit(path, start);
        ASSERT_TRUE(WritePrivateProfileStringA("Position", "X", "77", path.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringA("Options", "laugh", "1", path.c_str()));
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());  // the system's cache to disk
        EXPECT_EQ(core::profile::readString(path, "Position", "X", "<default>"), "77");
        EXPECT_EQ(core::profile::readString(path, "Options", "laugh", "<default>"), "1");
    }
}

}  // namespace
