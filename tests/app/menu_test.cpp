// The context menu and the about window.
#include "tests/support/clock_fixture.h"

namespace test {
namespace {

using platform::Button;
using vcl::Form1;

// Exercises the context menu and the about window on the headless platform. Each test starts the
// clock, installs a menuAnswer callback and opens the menu, since the id the callback returns
// decides which item runs; an answer of 0 chooses nothing. The effects are then read from what sys
// recorded, from the vcl globals and from the settings file. A settings file that a test needs
// must be written before start().
class MenuTest : public ClockTest {
protected:
    // Chooses the item with this caption wherever it is in the menu.
    void choose(const std::string& caption) {
        // The caption is captured by value because the callback stays installed in sys after
        // choose() returns and answers later menus too, until a test replaces it.
        sys.menuAnswer = [caption](const std::vector<platform::MenuItem>& items, core::Point) {
            // The search is held in a std::function so that the lambda can call itself by name for
            // the submenus.
            std::function<int(const std::vector<platform::MenuItem>&)> find = [&](const auto& list) {
                for (const auto& i : list) {
                    if (i.caption == caption) return i.id;
                    // Depth first: an item is compared before its submenu is searched. "Смеяться
                    // каждый час" matches no top-level caption and is found inside the first item.
                    // A nonzero id ends the search, so 0 must mean "not here".
                    if (int id = find(i.items)) return id;
                }
                return 0;
            };
            return find(items);
        };
        // This is a whole click on the picture, so its release stores the window's position before
        // the menu opens. Tests that compare the settings file or count error boxes have to allow
        // for that write.
        sys.click(clock(), Button::Right, {80, 100});
    }
    // Reads the newest menu as it was when shown, so the mark is the one from before the choice
    // took effect. At least one menu must have been shown.
    bool checkMark() { return sys.menusShown.back()[0].items[0].checked; }
};

TEST_F(MenuTest, TheMenuOpensAtTheCursorWithItsItemsInOrder) {
    start();
    sys.menuAnswer = [](auto&, auto) { return 0; };
    sys.click(clock(), Button::Right, {80, 100});
    ASSERT_EQ(sys.menusShown.size(), 1u);
    // The menu's position is in screen coordinates: the clock opens at (10, 10) and the click is
    // at (80, 100) inside it, which gives (90, 110).
    EXPECT_EQ(sys.menuPositions[0], (core::Point{10 + 80, 10 + 100}));
    const auto& m = sys.menusShown[0];
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0].caption, "Настройка");
    ASSERT_EQ(m[0].items.size(), 1u);
    EXPECT_EQ(m[0].items[0].caption, "Смеяться каждый час");
    EXPECT_TRUE(m[0].items[0].checked);
    EXPECT_EQ(m[1].caption, "-");
    EXPECT_EQ(m[2].caption, "О программе");
    EXPECT_EQ(m[3].caption, "-");
    EXPECT_EQ(m[4].caption, "Закрыть");
    sys.click(clock(), Button::Right, labelCentre());
    EXPECT_EQ(sys.menusShown.size(), 2u) << "the readout has the same menu";
}

// The Menu key or Shift+F10 on the focused clock: the same menu, opened at
// the middle of the watch, wherever the clock stands; its items work as by mouse.
TEST_F(MenuTest, TheKeyboardsMenuKeyOpensTheMenuAtTheMiddleOfTheWatch) {
    writeFile(ini(), "[Position]\nX=300\nY=-40\n");
    start();
    sys.menuAnswer = [](const std::vector<platform::MenuItem>& items, core::Point) { return items[0].items[0].id; };
    // The key involves no button release, so the position is not stored and the chosen item alone
    // changes the file.
    sys.contextKey(clock());
    ASSERT_EQ(sys.menusShown.size(), 1u);
    // With integer halves the middle is (300 + 93, -40 + 148) = (393, 108).
    EXPECT_EQ(sys.menuPositions[0], (core::Point{300 + 186 / 2, -40 + 297 / 2}));
    EXPECT_EQ(sys.menusShown[0].size(), 5u);
    EXPECT_EQ(sys.menusShown[0][4].caption, "Закрыть");
    EXPECT_FALSE(vcl::laugh) << "the chosen item ran";
    EXPECT_EQ(readFile(ini()), "[Position]\nX=300\nY=-40\n[Options]\nlaugh=0\n");

    sys.menuAnswer = [](auto&, auto) { return 0; };
    sys.click(clock(), Button::Right, {80, 100});
    sys.contextKey(clock());
    EXPECT_EQ(sys.menusShown.size(), 3u) << "the key again, after a right-click";
    // The right-click in between was at (380, 60) on the screen. The second key press must not
    // reuse that point.
    EXPECT_EQ(sys.menuPositions[2], sys.menuPositions[0]);
    vcl::Form2->Show();
    ASSERT_NE(sys.find(" Привет"), nullptr);
    sys.contextKey(*sys.find(" Привет"));
    EXPECT_EQ(sys.menusShown.size(), 3u) << "the about window has no menu";
}

TEST_F(MenuTest, TheLaughItemTurnsOverMarkAndFlagAndWritesEachTime) {
    writeFile(ini(), "; keep me\n[Position]\nX=10\nY=10\n");
    start();
    choose("Смеяться каждый час");
    EXPECT_FALSE(vcl::laugh);
    EXPECT_FALSE(Form1->N8->Checked);
    // The leading comment and the existing section survive, and the new section is added at the
    // end. The position stored by the click equals the old one, so it leaves no trace here.
    EXPECT_EQ(readFile(ini()), "; keep me\n[Position]\nX=10\nY=10\n[Options]\nlaugh=0\n");
    choose("Смеяться каждый час");
    EXPECT_TRUE(checkMark() == false) << "the menu showed the mark as it was";
    EXPECT_TRUE(vcl::laugh);
    EXPECT_TRUE(Form1->N8->Checked);
    EXPECT_EQ(readFile(ini()), "; keep me\n[Position]\nX=10\nY=10\n[Options]\nlaugh=1\n");
}

TEST_F(MenuTest, WithTheOptionOffTheHourIsSilentAndOnAgainItLaughs) {
    sys.setTime(2026, 12, 22, 13, 59, 50);
    start();
    choose("Смеяться каждый час");
    // From 13:59:50 this reaches 14:00:10, past one full hour with the option off.
    sys.advance(20'000);
    EXPECT_TRUE(sys.sounds.empty());
    choose("Смеяться каждый час");
    // Now 15:00:10. Exactly one sound means that 15:00 laughed and the missed 14:00 was not made
    // up for.
    sys.advance(3600'000);
    EXPECT_EQ(sys.sounds.size(), 1u);
}

TEST_F(MenuTest, AFailedWriteKeepsTheNewStateAndShowsTheError) {
    // A directory where the settings file belongs makes every write to it fail.
    fs::create_directory(ini());
    start();
    choose("Смеяться каждый час");
    EXPECT_FALSE(vcl::laugh);
    EXPECT_FALSE(Form1->N8->Checked);
    // The click's own position write fails first, so there can be more than one box; the last one
    // is checked for its text.
    ASSERT_FALSE(sys.messageBoxes.empty());
    EXPECT_EQ(sys.messageBoxes.back().text, "Unable to write to " + ini().string() + ".");
}

TEST_F(MenuTest, TheAboutWindowIsCentredOnTheClocksMonitorAndKeepsItsPlace) {
    // Two monitors side by side, each 1024 by 768. The clock at X=1300 stands on the right one, so
    // centring on the whole desktop or on the first monitor would give another place.
    sys.screenInfo = {{2048, 768}, 24, {{{0, 0, 1024, 768}}, {{1024, 0, 2048, 768}}}};
    writeFile(ini(), "[Position]\nX=1300\nY=200\n");
    start();
    choose("О программе");
    auto* about = sys.find(" Привет");
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->shown);
    EXPECT_TRUE(about->skipTaskbarAtFirstShow);
    EXPECT_FALSE(about->params.decorated);
    // For a window of 215 by 192 the left edge is 1024 + 404 = 1428 and the top edge is 288.
    EXPECT_EQ(about->bounds(), (core::Rect{1024 + (1024 - 215) / 2, (768 - 192) / 2, 1024 + (1024 - 215) / 2 + 215, (768 - 192) / 2 + 192}));
    about->paintAll();
    EXPECT_NE(about->pixels.pixel(100, 20), vcl::clBtnFace) << "the greeting fills the window";
    EXPECT_EQ(vcl::Form2->Image1->Cursor, vcl::TCursor::crHandPoint);

    sys.click(*about, Button::Left, {100, 100});
    EXPECT_FALSE(about->shown) << "a click hides it";
    // Moved while hidden: if the next showing centred the window again, its left edge would be
    // 1428 and not 5.
    about->moveTo({5, 5});
    choose("О программе");
    EXPECT_TRUE(about->shown);
    EXPECT_EQ(about->bounds().left, 5) << "later showings keep the place";
    int raises = about->raises;
    choose("О программе");
    EXPECT_GT(about->raises, raises) << "shown again: brought to the front";
    sys.close(*about);
    EXPECT_FALSE(about->shown);
    EXPECT_FALSE(sys.quitRequested) << "closing the about window only hides it";
    EXPECT_FALSE(clock().skipTaskbar == false) << "still no taskbar entry";
}

// The keyboard's menu asks for its first item highlighted; the mouse's does not.
TEST_F(MenuTest, AMenuOpenedByTheKeyboardSaysSoAndOneByTheMouseDoesNot) {
    start();
    sys.menuAnswer = [](auto&, auto) { return 0; };
    sys.contextKey(clock());
    sys.click(clock(), Button::Right, {80, 100});
    sys.click(clock(), Button::Right, labelCentre());
    ASSERT_EQ(sys.menuOpenings.size(), 3u);
    EXPECT_EQ(sys.menuOpenings[0], platform::OpenedBy::Keyboard);
    EXPECT_EQ(sys.menuOpenings[1], platform::OpenedBy::Mouse);
    EXPECT_EQ(sys.menuOpenings[2], platform::OpenedBy::Mouse);
}

// Shown from the menu, the about window is brought to the front with the
// focus; Escape, Return and Space hide it as a click does, other keys and
// chords of them do not, and the clock goes on.
TEST_F(MenuTest, TheAboutWindowTakesTheFocusAndTheClosingKeysHideIt) {
    struct Case { unsigned key, shift; bool hides; };
    // Shift is ignored for Space, while Ctrl with Escape and Alt with Return leave the window
    // open.
    const Case cases[] = {
        {platform::KeyEscape, 0, true}, {platform::KeyReturn, 0, true}, {platform::KeySpace, 0, true},
        {platform::KeySpace, platform::ShiftKey, true}, {platform::KeyEscape, platform::CtrlKey, false},
        {platform::KeyReturn, platform::AltKey, false}, {'A', 0, false}, {0x70 /* F1 */, 0, false},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key) + " shift " + std::to_string(c.shift));
        choose("О программе");
        auto* about = sys.find(" Привет");
        ASSERT_NE(about, nullptr);
        ASSERT_TRUE(about->shown);
        EXPECT_GT(about->raises, 0) << "shown with the focus";
        // Counted after the showing, so that a further raise caused by the key itself would be
        // noticed.
        int raises = about->raises;
        sys.key(*about, c.key, c.shift);
        EXPECT_EQ(about->shown, !c.hides);
        EXPECT_EQ(about->raises, raises) << "a key does not bring it back";
        EXPECT_FALSE(sys.quitRequested);
        EXPECT_TRUE(clock().shown);
        // A key that does not close leaves the window up; hiding it here makes the next round test
        // a fresh showing.
        if (about->shown) vcl::Form2->Hide();
    }
    sys.key(clock(), platform::KeyEscape);
    EXPECT_TRUE(clock().shown) << "the clock is not hidden by Escape";
    EXPECT_FALSE(sys.quitRequested);
}

TEST_F(MenuTest, CloseEndsTheProgramAlsoWithTheAboutWindowShownAndWritesNothing) {
    writeFile(ini(), "[Position]\r\nX=10\r\nY=10\r\n");
    start();
    choose("О программе");
    choose("Закрыть");
    EXPECT_TRUE(sys.quitRequested);
    // Compared byte for byte: the CRLF line ends must outlast both right-clicks, whose releases
    // store the position, as well as the quit.
    EXPECT_EQ(readFile(ini()), "[Position]\r\nX=10\r\nY=10\r\n");
}

}  // namespace
}  // namespace test
