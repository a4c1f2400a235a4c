// Moving the clock by the picture and by the readout, and saving the place.
#include <optional>

#include "tests/support/clock_fixture.h"

namespace test {
namespace {

using platform::Button;

// Moves the clock in its two ways and checks the window's place against the settings file. On the
// picture, a press starts the drag, motions move the window and the release stores the place; on
// the readout, the press alone runs the window system's move, played here by sys.moveScript, and
// stores the result when that returns. Tests that loop drop the app, reset the platform and remove
// the settings file, so that each round starts at the default place (10, 10).
class MoveTest : public ClockTest {
protected:
    // As a new file holds it: lines end as the platform's do.
    std::string position(int x, int y) {
        // The line end is asked of the running platform, so the expected text fits wherever the
        // tests run.
        std::string br = platform::current().files().newFileLineEnd();
        return "[Position]" + br + "X=" + std::to_string(x) + br + "Y=" + std::to_string(y) + br;
    }
};

TEST_F(MoveTest, APlainClickOnThePictureOrTheReadoutWritesTheUnchangedPosition) {
    // The first point takes the picture's path, press and release; the second takes the readout's,
    // where no moveScript is set and the system move therefore changes nothing.
    for (core::Point at : {core::Point{80, 100}, labelCentre()}) {
        start();
        sys.click(clock(), Button::Left, at);
        EXPECT_EQ(readFile(ini()), position(10, 10));
        fs::remove(ini());
        // The app goes before the platform state it runs on is reset.
        app.reset();
        sys.reset();
    }
}

TEST_F(MoveTest, DraggingThePictureWithAnyButtonMovesTheWindowByTheCursorsPath) {
    for (Button b : {Button::Left, Button::Right, Button::Middle}) {
        start();
        // The right button's release opens the menu as well; answering 0 keeps any item from
        // running.
        sys.menuAnswer = [](auto&, auto) { return 0; };
        auto& w = clock();
        sys.press(w, b, {80, 100});
        // The window follows, so in window coordinates the cursor moves by its path less the window's.
        sys.motion(w, {80 + 30, 100 + 20});
        // The window opened at (10, 10), so the path of (30, 20) brings it to (40, 30).
        EXPECT_EQ(w.bounds().left, 40);
        EXPECT_EQ(w.bounds().top, 30);
        // Offsets count from the grabbed point (80, 100), not from the last motion: -5 and +1 move
        // the window from (40, 30) to (35, 31).
        sys.motion(w, {80 - 5, 100 + 1});
        EXPECT_EQ(w.bounds().left, 35);
        EXPECT_EQ(w.bounds().top, 31);
        // Released over the grabbed point, which adds no further movement, so the stored place is
        // that of the last motion.
        sys.release(w, b, {80, 100});
        EXPECT_EQ(readFile(ini()), position(35, 31));
        sys.motion(w, {90, 110});
        EXPECT_EQ(w.bounds().left, 35) << "the drag ended with the release";
        app.reset();
        sys.reset();
        fs::remove(ini());
    }
}

// What is stored at the end of a drag by the picture is where the window is,
// asked of the window system: not where the program asked it to go (a window
// manager may refuse the moves) nor a place another client falsely reported.
TEST_F(MoveTest, TheDragByThePictureStoresTheWindowsRealPlace) {
    // The drag is an offset from the press, and stored is the place expected both on the screen
    // and in the file. A false report changes what the program believes but not where the window
    // is, so a drag of (30, 20) after one still ends at (40, 30), counted from the real (10, 10).
    struct Case {
        const char* what;
        bool refused;                          // the window system keeps the window where it is
        std::optional<core::Point> falseReport;  // sent before the press
        core::Point drag;
        core::Point stored;
    } cases[] = {
        {"moves refused, a drag", true, std::nullopt, {30, 20}, {10, 10}},
        {"moves refused, a click", true, std::nullopt, {0, 0}, {10, 10}},
        {"a false report off the screen, a click", false, core::Point{30000, -20000}, {0, 0}, {10, 10}},
        {"a false report on the screen, a click", false, core::Point{500, 400}, {0, 0}, {10, 10}},
        {"a false report, a drag: from the real place", false, core::Point{30000, -20000}, {30, 20}, {40, 30}},
        {"moves refused and a false report, a drag", true, core::Point{30000, -20000}, {30, 20}, {10, 10}},
        {"neither, a drag", false, std::nullopt, {30, 20}, {40, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        auto& w = clock();
        // Set after start(), when the window already has its opening place.
        sys.refuseMoves = c.refused;
        if (c.falseReport) w.falseMoveReport(*c.falseReport);
        sys.press(w, Button::Left, {80, 100});
        // Without a drag no motion is sent at all, which makes the case a plain click.
        if (!(c.drag == core::Point{0, 0})) sys.motion(w, {80 + c.drag.x, 100 + c.drag.y});
        // The release repeats the motion's coordinates. In the last case the window is already at
        // (40, 30) and must stay there, so the release may not count as one more step.
        sys.release(w, Button::Left, {80 + c.drag.x, 100 + c.drag.y});
        // placed() is where the window system has the window, while bounds() is what the program
        // was told; after the release the two must agree again.
        EXPECT_EQ(w.placed().left, c.stored.x);
        EXPECT_EQ(w.placed().top, c.stored.y);
        EXPECT_EQ(readFile(ini()), position(c.stored.x, c.stored.y));
        EXPECT_EQ(w.bounds(), w.placed()) << "the program knows the real place too";
        EXPECT_EQ(vcl::Form1->Left(), c.stored.x);
        EXPECT_EQ(vcl::Form1->Top(), c.stored.y);
        app.reset();
        sys.reset();
        fs::remove(ini());
    }
}

TEST_F(MoveTest, AReadoutMoveStoresTheRealPlaceAfterAFalseReport) {
    start();
    auto& w = clock();
    w.falseMoveReport({30000, -20000});
    // Moves from placed(), the real (10, 10), to (50, 15). Starting from bounds() would carry on
    // from the false report.
    sys.moveScript = [](platform::headless::HeadlessWindow& m) { m.moveTo({m.placed().left + 40, m.placed().top + 5}); };
    sys.press(w, Button::Left, labelCentre());
    EXPECT_EQ(readFile(ini()), position(50, 15));
}

TEST_F(MoveTest, ARightClickOnThePictureWritesAtTheReleaseThenOpensTheMenu) {
    start();
    bool writtenBeforeMenu = false;
    sys.menuAnswer = [&](auto&, auto) {
        writtenBeforeMenu = fs::exists(ini());
        return 0;
    };
    sys.press(clock(), Button::Right, {80, 100});
    EXPECT_FALSE(fs::exists(ini()));
    sys.release(clock(), Button::Right, {80, 100});
    // The callback looked for the file while the menu was open, which proves the order: position
    // first, menu second.
    EXPECT_TRUE(writtenBeforeMenu);
    EXPECT_EQ(sys.menusShown.size(), 1u);
}

TEST_F(MoveTest, ADoubleClickOnThePictureWritesTwiceAndLaughs) {
    start();
    auto& w = clock();
    sys.click(w, Button::Left, {80, 100});
    ASSERT_TRUE(fs::exists(ini()));
    // Removed so that its return can only come from the second release.
    fs::remove(ini());
    // The last argument marks this press as the second of a double click.
    sys.press(w, Button::Left, {80, 100}, true);
    sys.release(w, Button::Left, {80, 100});
    EXPECT_TRUE(fs::exists(ini())) << "the second release wrote again";
    EXPECT_EQ(sys.sounds.size(), 1u);
}

TEST_F(MoveTest, EveryPressOnTheReadoutRunsTheSystemMoveThenWrites) {
    for (Button b : {Button::Left, Button::Right, Button::Middle}) {
        start();
        sys.moveScript = [](platform::headless::HeadlessWindow& w) { w.moveTo({w.bounds().left + 40, w.bounds().top + 5}); };
        sys.press(clock(), b, labelCentre());
        EXPECT_EQ(sys.captureReleases, 1);
        EXPECT_EQ(sys.systemMoves, 1);
        // There has been no release yet: the place is stored as soon as the system move returns,
        // at (10 + 40, 10 + 5).
        EXPECT_EQ(readFile(ini()), position(50, 15));
        EXPECT_TRUE(sys.menusShown.empty()) << "a move is no right-click";
        app.reset();
        sys.reset();
        fs::remove(ini());
    }
}

TEST_F(MoveTest, AMoveThatPutsTheWindowBackWritesTheOldPosition) {
    writeFile(ini(), position(200, 300));
    start();
    // Goes away and comes back within one system move, like a move cancelled by the user. An X of
    // 300 in the file would mean that a place on the way was stored.
    sys.moveScript = [](platform::headless::HeadlessWindow& w) {
        w.moveTo({w.bounds().left + 100, w.bounds().top});
        w.moveTo({200, 300});  // Escape
    };
    sys.press(clock(), Button::Left, labelCentre());
    EXPECT_EQ(readFile(ini()), position(200, 300));
}

TEST_F(MoveTest, ARightClickOnTheReadoutWithoutMovingOpensTheMenu) {
    start();
    sys.menuAnswer = [](auto&, auto) { return 0; };
    // No moveScript is set, so the window ends where it began and the press counts as a
    // right-click. The menu opens without waiting for the release.
    sys.press(clock(), Button::Right, labelCentre());
    EXPECT_EQ(sys.menusShown.size(), 1u);
}

TEST_F(MoveTest, AWriteThatFailsShowsTheErrorAndStopsBeforeY) {
    fs::create_directory(ini());  // the settings file cannot be replaced
    start();
    auto& w = clock();
    sys.press(w, Button::Left, {80, 100});
    sys.motion(w, {90, 100});
    sys.release(w, Button::Left, {90, 100});
    // X is written before Y, and each failed write would show a box of its own.
    ASSERT_EQ(sys.messageBoxes.size(), 1u) << "one error: Y was not tried after X failed";
    EXPECT_EQ(sys.messageBoxes[0].title, "Velmora");
    EXPECT_EQ(sys.messageBoxes[0].text, "Unable to write to " + ini().string() + ".");
    EXPECT_EQ(w.bounds().left, 20) << "the window stays where it was moved";
    // The error must not stop the timer: a second later the readout has to show a time.
    sys.advance(1000);
    EXPECT_NE(vcl::Form1->Label1->Caption(), " 00:00:00 ") << "the clock goes on";
}

}  // namespace
}  // namespace test
