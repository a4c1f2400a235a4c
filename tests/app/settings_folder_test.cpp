// Where the settings go: beside the program for the portable build; and
// --reset-position. The installed copy's folder under the POSIX home is in
// tests/posix_app/settings_folder_test.cpp.
#include "tests/support/settings_place_fixture.h"

namespace test {
namespace {

TEST_F(ClockTest, ThePortableBuildKeepsItsSettingsBesideTheProgram) {
    EXPECT_EQ(sys.settingsFolder(true), (dir / "").string()) << "the folder with its separator";
    sys.exePath = "/x/velmora";
    EXPECT_EQ(vcl::SettingsPath(true), "/x/Zamtrel.ini");
    EXPECT_FALSE(fs::exists("/x")) << "the portable build makes no folder";
}

TEST_F(SettingsPlaceTest, ResetPositionOpensAtTenTenAndKeepsTheStoredPlaceUntilAMove) {
    // The same in both builds; the portable file is simpler to read.
    const std::string stored = "[Position]\nX=900\nY=700\n[Options]\nlaugh=0\n";
    writeFile(ini(), stored);
    vcl::resetPosition = true;
    start();
    EXPECT_EQ(clock().bounds().left, 10);
    EXPECT_EQ(clock().bounds().top, 10);
    EXPECT_FALSE(vcl::laugh) << "the other settings are read as usual";
    sys.advance(1500);
    EXPECT_EQ(readFile(ini()), stored) << "nothing written until the clock moves";
    drag(5, 6);
    EXPECT_EQ(readFile(ini()), "[Position]\nX=15\nY=16\n[Options]\nlaugh=0\n");
    app.reset();
    sys.reset();

    vcl::resetPosition = false;
    start();
    EXPECT_EQ(clock().bounds().left, 15) << "without the option: the stored place";
}

}  // namespace
}  // namespace test
