// Where an installed copy keeps its settings on POSIX: in the user's
// configuration folder under the home (the same file, the same code), made
// for the user alone at the first write.
#include "tests/support/settings_place_fixture.h"

namespace test {
namespace {

// Runs the clock as an installed copy whose HOME is a folder inside the test's temporary one, then
// checks which settings path it picks, what it reads there and what the first write creates.
// SetUp() marks the platform as installed once the base fixture has prepared it. The tests then
// call start(), act on the window and compare the file, the folder modes and the message boxes.
// Between two starts they call restart(), because the next run uses the same sys.
class InstalledTest : public SettingsPlaceTest {
protected:
    fs::path home;
    void SetUp() override {
        SettingsPlaceTest::SetUp();
        home = dir / "home";
        fs::create_directory(home);
        sys.installed = true;
        sys.setEnv("HOME", home.string());
    }
    fs::path configIni() const { return home / ".config/velmora/Zamtrel.ini"; }
    // Ends the clock; the next start() is again an installed copy of `home`.
    void restart() {
        // The clock goes before the platform it runs on is reset. The installed flag and HOME are
        // set again, so the next start() does not depend on what the reset keeps.
        app.reset();
        sys.reset();
        sys.installed = true;
        sys.setEnv("HOME", home.string());
    }
    // Permission bits with setuid, setgid and sticky included. An error, such as a missing folder,
    // gives 0, which matches neither 0700 nor 0755.
    static unsigned mode(const fs::path& p) {
        std::error_code ec;
        auto perms = fs::status(p, ec).permissions();
        return ec ? 0 : static_cast<unsigned>(perms) & 07777;
    }
};

TEST_F(InstalledTest, TheFolderFollowsXdgConfigHomeWhenAbsoluteElseHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        std::string want;
    } cases[] = {
        {nullptr, home.string() + "/.config/velmora/"},
        {"", home.string() + "/.config/velmora/"},
        {"relative/config", home.string() + "/.config/velmora/"},
        {"./config", home.string() + "/.config/velmora/"},
        {"/srv/cfg", "/srv/cfg/velmora/"},
        {"/srv/cfg//", "/srv/cfg/velmora/"},
        {"/", "/velmora/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        // Erased each round, so the nullptr case is really unset and no value leaks from the round
        // before; "" stays a different case, set but empty.
        sys.environment().erase("XDG_CONFIG_HOME");
        if (c.xdg) sys.setEnv("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(sys.settingsFolder(false), c.want);
        EXPECT_EQ(vcl::SettingsPath(), c.want + "Zamtrel.ini");
    }
    sys.setEnv("HOME", home.string() + "/");
    sys.environment().erase("XDG_CONFIG_HOME");
    EXPECT_EQ(sys.settingsFolder(false), home.string() + "/.config/velmora/") << "one slash";
}

TEST_F(InstalledTest, TheStoredPlaceIsReadFromTheConfigFolderAndNothingIsMadeAtStart) {
    start();
    sys.advance(2000);
    EXPECT_EQ(clock().bounds().left, 10);
    EXPECT_FALSE(fs::exists(home / ".config")) << "no folder until a value changes";
    restart();

    // writeFile() makes no folders, so the parents must exist first.
    fs::create_directories(configIni().parent_path());
    writeFile(configIni(), "[Position]\nX=200\nY=150\n[Options]\nlaugh=0\n");
    writeFile(ini(), "[Position]\nX=5\nY=5\n");  // a portable copy's file is not ours
    start();
    EXPECT_EQ(clock().bounds().left, 200);
    EXPECT_EQ(clock().bounds().top, 150);
    EXPECT_FALSE(vcl::laugh);
}

TEST_F(InstalledTest, TheFirstWriteMakesTheFolderForTheUserAloneAndWritesThere) {
    struct Case {
        bool byDrag;  // else by the laugh item
        std::string want;
    } cases[] = {
        {true, "[Position]\nX=40\nY=30\n"},
        {false, "[Options]\nlaugh=0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byDrag ? "a drag" : "the laugh item");
        // Each round begins without the folder, so the file holds only what this one action
        // stored: a drag by (30, 20) from (10, 10) gives X=40 and Y=30 and no [Options].
        fs::remove_all(home / ".config");
        start();
        if (c.byDrag) drag(30, 20);
        else vcl::Form1->N8Click(nullptr);
        EXPECT_TRUE(sys.messageBoxes.empty());
        EXPECT_EQ(readFile(configIni()), c.want);
        EXPECT_EQ(mode(home / ".config"), 0700u);
        EXPECT_EQ(mode(home / ".config/velmora"), 0700u);
        EXPECT_FALSE(fs::exists(ini())) << "nothing beside the program";
        restart();
    }
}

TEST_F(InstalledTest, AnExistingConfigFolderIsUsedAsItIs) {
    fs::create_directory(home / ".config", home);
    // Set explicitly, so the umask has no say; 0755 differs from the 0700 of a folder the clock
    // makes, so a changed mode would show.
    fs::permissions(home / ".config", fs::perms(0755));
    start();
    vcl::Form1->N8Click(nullptr);
    EXPECT_EQ(mode(home / ".config"), 0755u) << "the user's own folder keeps its mode";
    EXPECT_EQ(mode(home / ".config/velmora"), 0700u);
    EXPECT_EQ(readFile(configIni()), "[Options]\nlaugh=0\n");
}

TEST_F(InstalledTest, AFolderThatCannotBeMadeShowsTheWriteErrorAndTheClockGoesOn) {
    // A plain file in the path stops folder creation even for root, which permission bits would
    // not.
    writeFile(dir / "plain-file", "");
    struct Case {
        const char* what;
        const char* xdgUnder;  // XDG_CONFIG_HOME below the test folder
    } cases[] = {
        {"a file where a folder should be", "plain-file"},
        {"a folder under a file", "plain-file/deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string xdg = (dir / c.xdgUnder).string();
        sys.setEnv("XDG_CONFIG_HOME", xdg);
        start();
        drag(7, 3);
        // Exactly one box for a move that stores both X and Y.
        ASSERT_EQ(sys.messageBoxes.size(), 1u);
        EXPECT_EQ(sys.messageBoxes[0].title, "Velmora");
        EXPECT_EQ(sys.messageBoxes[0].text, "Unable to write to " + xdg + "/velmora/Zamtrel.ini.");
        // The window started at 10 and moved by 7, although nothing was stored.
        EXPECT_EQ(clock().bounds().left, 17) << "the window stays where it was put";
        sys.advance(1000);
        EXPECT_TRUE(sys.running);
        restart();
    }
}

}  // namespace
}  // namespace test
