// The menu's layout and behaviour, with a fixed-width font so the sizes are
// known.
#include "platform/menu/menu_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace menu = platform::menu;
using platform::Button;
using platform::MenuItem;
using platform::OpenedBy;
using platform::menu::KeyAction;

namespace {

// Records what the menu asks of its surfaces.
struct Recorder : menu::View {
    // Calls in the order the model makes them, as "open 0" or "close 0", so tests can check the
    // first and the last.
    std::vector<std::string> log;
    void opened(std::size_t l) override { log.push_back("open " + std::to_string(l)); }
    void closed(std::size_t l) override { log.push_back("close " + std::to_string(l)); }
    void changed(std::size_t l) override { log.push_back("paint " + std::to_string(l)); }
};

// Counts bytes, not characters, and ignores the density: "Laugh" is 30 wide at either scale.
int sixPerByte(std::string_view s) { return 6 * int(s.size()); }

// The tests address these items by row: separators at 0 and 3, Laugh 1, the disabled Off 2, the
// submenu More 4, About 5. Adding or moving an item shifts the expected rows and sizes below.
// Commands have nonzero ids, since a result of 0 means dismissed.
std::vector<MenuItem> sample() {
    MenuItem sub{"More", false, true, 0, {{"Inner", false, true, 7, {}}, {"Second", false, true, 8, {}}}};
    return {
        {"-", false, true, 0, {}},
        {"Laugh", true, true, 1, {}},
        {"Off", false, false, 2, {}},
        {"-", false, true, 0, {}},
        sub,
        {"About", false, true, 3, {}},
    };
}

// The items and the view are declared before the model because members are initialized in that
// order and the model's constructor is handed both.
struct Fixture {
    std::vector<MenuItem> items = sample();
    Recorder view;
    menu::Model model;
    explicit Fixture(int s = 1) : model(items, menu::Metrics{s, 13 * s}, sixPerByte, view) {}
    // The lit row of an open level, or -1 when none is lit. The level must be open, as the index
    // is not checked.
    int hot(std::size_t level = 0) const { return model.levels()[level].hot; }
    // The middle of a row in its own level's coordinates, so it goes with the same level number in
    // motion and release. At density 1, row 1 spans 3 to 75 across and 12 to 30 down, giving (39,
    // 21).
    core::Point centre(int level, int row) const {
        const core::Rect& r = model.levels()[level].rows[row];
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

}  // namespace

TEST(MenuModel, LayoutAtOneAndTwoTimesTheDensity) {
    for (int s : {1, 2}) {
        Fixture f(s);
        menu::Level l = menu::layoutLevel(f.items, f.model.metrics(), sixPerByte);
        // At density 1 these are 18, 9 and 3, so the menu is 3 + 20 + 30 + 22 + 3 = 78 wide and 3
        // + 72 + 18 + 3 = 96 high.
        const int row = 13 * s + 5 * s, sep = 9 * s, edge = 3 * s;
        EXPECT_EQ(l.size.width, edge + 20 * s + 6 * 5 + 22 * s + edge) << s;  // "Laugh", "About": the widest
        EXPECT_EQ(l.size.height, edge + 4 * row + 2 * sep + edge) << s;
        ASSERT_EQ(l.rows.size(), 6u);
        EXPECT_EQ(l.rows[1], (core::Rect{edge, edge + sep, l.size.width - edge, edge + sep + row})) << s;
        // A row's top left corner belongs to it.
        EXPECT_EQ(menu::rowAt(l, {edge, edge + sep}), 1);
        EXPECT_EQ(menu::rowAt(l, {edge - 1, edge + sep}), -1);  // on the border
        EXPECT_EQ(menu::rowAt(l, {l.size.width / 2, l.size.height - 1}), -1);
    }
}

TEST(MenuModel, TheKeyboardOpensWithTheFirstChoosableItemLit) {
    Fixture byKeys, byMouse;
    byKeys.model.open(OpenedBy::Keyboard);
    byMouse.model.open(OpenedBy::Mouse);
    EXPECT_EQ(byKeys.hot(), 1);  // past the separator
    EXPECT_EQ(byMouse.hot(), -1);
}

TEST(MenuModel, KeysSkipSeparatorsAndDisabledItemsAndWrap) {
    struct Case {
        std::vector<KeyAction> keys;
        // The row lit after the keys, starting from row 1. Down passes Off and the separator to 4,
        // and a third Down wraps past row 0 back to 1.
        int hot;
    } cases[] = {
        {{KeyAction::Down}, 4},
        {{KeyAction::Down, KeyAction::Down}, 5},
        {{KeyAction::Down, KeyAction::Down, KeyAction::Down}, 1},
        {{KeyAction::Up}, 5},
        {{KeyAction::End}, 5},
        {{KeyAction::End, KeyAction::Home}, 1},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.model.open(OpenedBy::Keyboard);
        for (KeyAction k : c.keys) f.model.key(k);
        EXPECT_EQ(f.hot(), c.hot) << c.keys.size() << " keys";
        EXPECT_FALSE(f.model.done());
    }
}

TEST(MenuModel, ReturnChoosesEscapeDismisses) {
    Fixture chosen;
    chosen.model.open(OpenedBy::Keyboard);
    chosen.model.key(KeyAction::Return);
    EXPECT_TRUE(chosen.model.done());
    EXPECT_EQ(chosen.model.result(), 1);

    Fixture dismissed;
    dismissed.model.open(OpenedBy::Keyboard);
    dismissed.model.key(KeyAction::Escape);
    EXPECT_TRUE(dismissed.model.done());
    EXPECT_EQ(dismissed.model.result(), 0);
}

TEST(MenuModel, SubmenuByKeysOpensLitAndClosesByLeftOrEscape) {
    Fixture f;
    f.model.open(OpenedBy::Keyboard);
    f.model.key(KeyAction::Down);   // More
    f.model.key(KeyAction::Right);  // opened, Inner lit
    ASSERT_EQ(f.model.levels().size(), 2u);
    EXPECT_EQ(f.model.levels()[1].parentRow, 4);
    EXPECT_EQ(f.hot(1), 0);
    f.model.key(KeyAction::Down);
    EXPECT_EQ(f.hot(1), 1);
    f.model.key(KeyAction::Left);
    EXPECT_EQ(f.model.levels().size(), 1u);
    EXPECT_FALSE(f.model.done());
    // Inner is lit again on reopening, so one Down reaches Second, whose id is 8.
    f.model.key(KeyAction::Return);  // More again: opens, chooses nothing
    ASSERT_EQ(f.model.levels().size(), 2u);
    f.model.key(KeyAction::Down);
    f.model.key(KeyAction::Return);
    EXPECT_TRUE(f.model.done());
    EXPECT_EQ(f.model.result(), 8);
    EXPECT_EQ(f.view.log.front(), "open 0");
}

TEST(MenuModel, PointerChoosesOnReleaseOverAnEnabledCommand) {
    Fixture f;
    f.model.open(OpenedBy::Mouse);
    f.model.release(0, f.centre(0, 1), Button::Right);  // the opening click's release, not armed yet
    EXPECT_FALSE(f.model.done());
    f.model.motion(0, f.centre(0, 2));  // disabled: not lit
    EXPECT_EQ(f.hot(), -1);
    // A release over a disabled item neither chooses nor dismisses.
    f.model.release(0, f.centre(0, 2), Button::Left);
    EXPECT_FALSE(f.model.done());
    f.model.motion(0, f.centre(0, 4));  // the submenu opens at once
    EXPECT_EQ(f.model.levels().size(), 2u);
    f.model.motion(1, f.centre(1, 0));
    f.model.release(1, f.centre(1, 0), Button::Left);
    EXPECT_TRUE(f.model.done());
    EXPECT_EQ(f.model.result(), 7);
}

TEST(MenuModel, APressOnAnotherSurfaceDismissesAndSwallowsItsRelease) {
    Fixture f;
    f.model.open(OpenedBy::Mouse);
    f.model.motion(0, f.centre(0, 1));
    // Level -1 stands for a point on none of the menu's surfaces. The levels close on the press,
    // but done stays false until the matching release.
    f.model.press(-1, {0, 0}, Button::Right);
    EXPECT_FALSE(f.model.done());  // until the release, which no window of ours must get
    EXPECT_TRUE(f.model.levels().empty());
    EXPECT_EQ(f.view.log.back(), "close 0");
    f.model.release(-1, {0, 0}, Button::Right);
    EXPECT_TRUE(f.model.done());
    EXPECT_EQ(f.model.result(), 0);
}

TEST(MenuModel, LeavingTheMenusTakesOnlyTheInnermostHighlight) {
    Fixture f;
    f.model.open(OpenedBy::Mouse);
    f.model.motion(0, f.centre(0, 4));
    f.model.motion(1, f.centre(1, 1));
    f.model.motion(-1, {});
    ASSERT_EQ(f.model.levels().size(), 2u);
    // More stays lit because its submenu is still open; only the row under the pointer in the
    // submenu goes dark.
    EXPECT_EQ(f.hot(0), 4);
    EXPECT_EQ(f.hot(1), -1);
}
