// Where the Windows program keeps its settings: a copy marked by the
// installer in the user's roaming application data, made only for a write;
// any other copy beside itself. Under Wine, on the system's own calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/windows/windows_settings_folder.h"
#include "platform/windows/windows_wide.h"
#include "tests/support/file_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace win = platform::windows;

fs::path native(const std::string& utf8) { return fs::path(win::widen(utf8)); }
// Whole-file writes and reads by UTF-8 names (the system's wide names).
void put(const std::string& utf8, const std::string& text) { std::ofstream(native(utf8), std::ios::binary) << text; }
std::string get(const std::string& utf8) {
    std::ifstream in(native(utf8), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A program folder (whose name no single code page holds) and a roaming
// folder, both scratch.
class SettingsFolderTest : public testing::Test {
protected:
    SettingsFolderTest() {
        fs::create_directories(native(program));
        fs::create_directories(native(roaming));
    }
    void mark() { put(program + win::installedMarker, "installed\r\n"); }

    test::TempDir tmp;
    std::string program = tmp.path() + "\\Часы 時計\\";
    std::string roaming = tmp.path() + "\\Roaming\\";
};

struct Case {
    const char* what;
    bool marked;
    bool roamingKnown;
    bool create;
    bool expectRoaming;  // else beside the program
};

class SettingsFolderCases : public SettingsFolderTest, public testing::WithParamInterface<Case> {};

TEST_P(SettingsFolderCases, ThePlaceAndWhetherItIsMade) {
    const Case& c = GetParam();
    if (c.marked) mark();
    std::string got = win::settingsFolder(program, c.roamingKnown ? roaming : std::string(), c.create);
    const std::string own = roaming + "Velmora\\";
    EXPECT_EQ(got, c.expectRoaming ? own : program) << c.what;
    EXPECT_EQ(fs::is_directory(native(own)), c.expectRoaming && c.create)
        << c.what << ": the folder is made for a write only";
    EXPECT_FALSE(fs::exists(native(program + "Zamtrel.ini"))) << "the folder is chosen, no file written";
}

INSTANTIATE_TEST_SUITE_P(Copies, SettingsFolderCases, testing::Values(
    Case{"portable, read", false, true, false, false},
    Case{"portable, write", false, true, true, false},
    Case{"installed, read", true, true, false, true},
    Case{"installed, write", true, true, true, true},
    Case{"installed, the system names no roaming folder", true, false, true, false}));

TEST_F(SettingsFolderTest, AFolderOfTheMarkersNameIsNoMark) {
    fs::create_directories(native(program + win::installedMarker));
    EXPECT_EQ(win::settingsFolder(program, roaming, true), program);
}

TEST_F(SettingsFolderTest, AnExistingFolderIsKeptWithWhatItHolds) {
    mark();
    fs::create_directories(native(roaming + "Velmora"));
    put(roaming + "Velmora\\Zamtrel.ini", "[Position]\r\nX=1\r\n");
    EXPECT_EQ(win::settingsFolder(program, roaming, true), roaming + "Velmora\\");
    EXPECT_EQ(get(roaming + "Velmora\\Zamtrel.ini"), "[Position]\r\nX=1\r\n");
}

TEST_F(SettingsFolderTest, AFolderThatCannotBeMadeIsStillNamedAndFailsAtTheWrite) {
    mark();
    const std::string missing = roaming + "gone\\";  // its parent is not there
    EXPECT_EQ(win::settingsFolder(program, missing, true), missing + "Velmora\\");
    EXPECT_FALSE(fs::exists(native(missing)));
}

TEST(RoamingAppData, IsTheUsersAppDataFolder) {
    const char* env = std::getenv("APPDATA");
    ASSERT_TRUE(env && *env) << "the system sets %APPDATA%";
    std::string got = win::roamingAppData(false);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got, std::string(env) + "\\") << "with its separator";
}

// The running program's own answer: this test program's folder, until a
// mark is put beside it. Read only, so nothing is made in the user's folder.
TEST(RunningProgram, ItsFolderOrWithTheMarkTheUsersVelmoraFolder) {
    const std::string self = win::executableFolder();
    ASSERT_FALSE(self.empty());
    const std::string marker = self + win::installedMarker;
    ASSERT_FALSE(fs::exists(native(marker)));
    EXPECT_EQ(win::settingsFolder(false), self);
    put(marker, "installed\r\n");
    std::string marked = win::settingsFolder(false);
    fs::remove(native(marker));
    EXPECT_EQ(marked, win::roamingAppData(false) + "Velmora\\");
}

}  // namespace
