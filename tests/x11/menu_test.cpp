// The popup menu on a real X server: keyboard and pointer use, what it shows,
// where it opens. A "user" thread with its own connection drives input with
// xdotool once the menu holds the keyboard grab, while the test's thread sits
// in the menu's modal loop.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/x11_context.h"
#include "platform/x11/x11_menu.h"
#include "tests/x11/x11_test_support.h"

namespace {

using platform::MenuItem;
using platform::x11::runPopupMenu;

enum Id { Close = 1, About = 2, Laugh = 8, First = 20, Second = 21, Third = 22 };

MenuItem cmd(const char* caption, int id, bool checked = false, bool enabled = true) {
    return {caption, checked, enabled, id, {}};
}
MenuItem sep() { return cmd("-", 0); }

// The clock's own menu.
std::vector<MenuItem> clockMenu() {
    MenuItem settings = cmd("Настройка", 4);
    settings.items = {cmd("Смеяться каждый час", Laugh, true)};
    return {settings, sep(), cmd("О программе", About), sep(), cmd("Закрыть", Close)};
}

std::vector<MenuItem> withDisabled() {
    return {cmd("Первый", First), cmd("Второй", Second, false, false), cmd("Третий", Third)};
}

struct Box {
    int x, y, w, h;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
};

void xdo(const std::string& args) { ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args; }

// The other side of the screen: a second client that looks and types.
class User {
public:
    User() : dpy_(XOpenDisplay(nullptr)) {}
    ~User() { XCloseDisplay(dpy_); }

    // True once the menu has taken the keyboard: from then on keys reach it.
    bool waitForGrab() {
        return poll([&] {
            int r = XGrabKeyboard(dpy_, DefaultRootWindow(dpy_), False, GrabModeAsync, GrabModeAsync, CurrentTime);
            if (r == GrabSuccess) XUngrabKeyboard(dpy_, CurrentTime);
            XSync(dpy_, False);
            return r == AlreadyGrabbed;
        });
    }

    // Mapped menu windows, bottom to top.
    std::vector<Box> menus() {
        XSync(dpy_, False);
        ::Window rootRet, parent, *kids = nullptr;
        unsigned n = 0;
        std::vector<Box> out;
        XQueryTree(dpy_, DefaultRootWindow(dpy_), &rootRet, &parent, &kids, &n);
        for (unsigned i = 0; i < n; ++i) {
            XClassHint ch{};
            XWindowAttributes wa;
            if (!XGetClassHint(dpy_, kids[i], &ch)) continue;
            bool menu = std::string(ch.res_name) == "velmora-menu";
            XFree(ch.res_name);
            XFree(ch.res_class);
            if (menu && XGetWindowAttributes(dpy_, kids[i], &wa) && wa.map_state == IsViewable)
                out.push_back({wa.x, wa.y, wa.width, wa.height});
        }
        if (kids) XFree(kids);
        return out;
    }

    bool waitForMenus(size_t n) { return poll([&] { return menus().size() == n; }); }

    // Rows of the box (relative y) in which at least half the pixels are the highlight colour.
    std::vector<int> navyRows(const Box& b) {
        std::vector<int> rows;
        XImage* img = grab(b);
        for (int y = 0; y < b.h; ++y) {
            int navy = 0;
            for (int x = 0; x < b.w; ++x) navy += isColour(img, x, y, 0x0A, 0x24, 0x6A);
            if (navy * 2 >= b.w) rows.push_back(y);
        }
        XDestroyImage(img);
        return rows;
    }

    // White pixels in columns [x0, x1) of rows [y0, y1) of the box.
    int whiteIn(const Box& b, int x0, int x1, int y0, int y1) {
        XImage* img = grab(b);
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += isColour(img, x, y, 0xFF, 0xFF, 0xFF);
        XDestroyImage(img);
        return n;
    }

    // Rows of the box (relative y) with a pixel near the colour in columns [x0, x1).
    std::vector<int> rowsWith(const Box& b, int x0, int x1, int r, int g, int bl) {
        std::vector<int> rows;
        XImage* img = grab(b);
        for (int y = 0; y < b.h; ++y)
            for (int x = x0; x < x1; ++x)
                if (isColour(img, x, y, r, g, bl)) { rows.push_back(y); break; }
        XDestroyImage(img);
        return rows;
    }

    // Whether the pixel at (x, y) of the box is near the colour.
    bool at(const Box& b, int x, int y, int r, int g, int bl) {
        XImage* img = XGetImage(dpy_, DefaultRootWindow(dpy_), b.x + x, b.y + y, 1, 1, AllPlanes, ZPixmap);
        bool same = isColour(img, 0, 0, r, g, bl);
        XDestroyImage(img);
        return same;
    }

    bool poll(const std::function<bool()>& cond) {
        for (int i = 0; i < 500; ++i) {  // up to about 5 s
            if (cond()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    core::Size screen() { return {DisplayWidth(dpy_, 0), DisplayHeight(dpy_, 0)}; }

private:
    ::Display* dpy_;

    XImage* grab(const Box& b) {
        return XGetImage(dpy_, DefaultRootWindow(dpy_), b.x, b.y, b.w, b.h, AllPlanes, ZPixmap);
    }

    bool isColour(XImage* img, int x, int y, int r, int g, int b) {
        unsigned long p = XGetPixel(img, x, y);
        if (!img->red_mask) {  // a colour-mapped screen: the pixel is a cell of the map
            XColor c{};
            c.pixel = p;
            XQueryColor(dpy_, DefaultColormap(dpy_, 0), &c);
            return std::abs((c.red >> 8) - r) <= 8 && std::abs((c.green >> 8) - g) <= 8 &&
                   std::abs((c.blue >> 8) - b) <= 8;
        }
        auto chan = [&](unsigned long mask) {
            int shift = __builtin_ctzl(mask);
            unsigned long max = mask >> shift;
            return int(((p & mask) >> shift) * 255 / max);
        };
        return std::abs(chan(img->red_mask) - r) <= 8 && std::abs(chan(img->green_mask) - g) <= 8 &&
               std::abs(chan(img->blue_mask) - b) <= 8;
    }
};

// Opens the menu at `at` while `act` plays the user; gives the menu's result.
int openWhile(const std::vector<MenuItem>& items, core::Point at, const std::function<void(User&)>& act,
              platform::OpenedBy by = platform::OpenedBy::Mouse) {
    platform::x11::context();  // connect before the user looks
    std::thread user([&] {
        User u;
        if (!u.waitForGrab()) return ADD_FAILURE() << "the menu never grabbed the keyboard";
        act(u);
        if (!u.waitForMenus(0)) {
            ADD_FAILURE() << "the menu stayed open";
            xdo("key Escape Escape Escape");
        }
    });
    int id = runPopupMenu(items, at, by);
    user.join();
    return id;
}

// A window of the program under the opening point: a right press on it leaves
// the implicit grab the menu has to take over, as a right-click on the clock does.
class ClickTarget {
public:
    ClickTarget() : cx_(platform::x11::context()) {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.event_mask = ButtonPressMask | ButtonReleaseMask;
        w_ = XCreateWindow(cx_.dpy, cx_.root, 150, 100, 100, 100, 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWOverrideRedirect | CWEventMask, &a);
        XMapRaised(cx_.dpy, w_);
        XSync(cx_.dpy, False);
    }
    ~ClickTarget() {
        XDestroyWindow(cx_.dpy, w_);
        XSync(cx_.dpy, False);
    }

private:
    platform::x11::Context& cx_;
    ::Window w_;
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override { xdo("mousemove 200 150"); }  // off every item, so only keys steer
};

struct KeyCase {
    const char* keys;
    int expected;
    bool disabledMenu = false;
    platform::OpenedBy by = platform::OpenedBy::Mouse;
};

TEST_F(MenuTest, KeyboardNavigationChoosesTheRightItem) {
    const KeyCase cases[] = {
        {"Down Right Return", Laugh},            // into the submenu and choose
        {"Down Return Return", Laugh},           // Enter on an opener opens it
        {"Down Down Return", About},             // the separator is skipped
        {"Down Down space", About},
        {"Down Down Down Return", Close},
        {"Up Return", Close},                    // Up from nothing starts at the bottom
        {"Up Up Return", About},
        {"Down Down Down Down Right Return", Laugh},  // wraps from the bottom to the top
        {"Down Right Left Down Return", About},  // Left closes the submenu only
        {"Down Right Escape Down Return", About},
        {"Down Right Escape Escape", 0},
        {"Escape", 0},
        {"Right Return Escape", 0},              // nothing highlighted: nothing happens
        {"End Return", Close},                   // Home and End: the last and first choosable items
        {"End Home Return Return", Laugh},
        {"Down Down Return", Third, true},       // the disabled item is skipped
        {"Up Up Return", First, true},
        // Opened by the keyboard, the first item is highlighted from the start.
        {"Return Return", Laugh, false, platform::OpenedBy::Keyboard},
        {"Right Return", Laugh, false, platform::OpenedBy::Keyboard},
        {"Down Return", About, false, platform::OpenedBy::Keyboard},
        {"Down Down Return", Close, false, platform::OpenedBy::Keyboard},
        {"Up Return", Close, false, platform::OpenedBy::Keyboard},  // from the first up to the last
        {"Return", First, true, platform::OpenedBy::Keyboard},
        {"Down Return", Third, true, platform::OpenedBy::Keyboard},
        {"Escape", 0, false, platform::OpenedBy::Keyboard},
    };
    for (const KeyCase& c : cases) {
        int id = openWhile(c.disabledMenu ? withDisabled() : clockMenu(), {200, 150},
                           [&](User&) { xdo(std::string("key --delay 30 ") + c.keys); }, c.by);
        EXPECT_EQ(id, c.expected) << c.keys;
    }
}

TEST_F(MenuTest, ShowsHighlightArrowAndCheckMarkWhereExpected) {
    Box top{}, sub{};
    std::vector<int> topNavy, subNavy;
    int arrowWhite = 0, checkWhite = 0;
    int id = openWhile(clockMenu(), {200, 150}, [&](User& u) {
        xdo("key Down");
        top = u.menus().at(0);
        u.poll([&] { return !(topNavy = u.navyRows(top)).empty(); });
        if (!topNavy.empty())
            arrowWhite = u.whiteIn(top, top.w - 20, top.w - 4, topNavy.front(), topNavy.back() + 1);
        xdo("key Right");
        if (u.waitForMenus(2)) {
            sub = u.menus().at(1);
            u.poll([&] { return !(subNavy = u.navyRows(sub)).empty(); });
            if (!subNavy.empty()) checkWhite = u.whiteIn(sub, 3, 23, subNavy.front(), subNavy.back() + 1);
        }
        xdo("key Escape Escape");
    });
    EXPECT_EQ(id, 0);
    ASSERT_FALSE(topNavy.empty());
    EXPECT_EQ(top.x, 200);
    EXPECT_EQ(top.y, 150);
    EXPECT_LT(topNavy.front(), 6) << "the first item's bar starts just inside the border";
    EXPECT_GE(int(topNavy.size()), 12);
    EXPECT_LE(int(topNavy.size()), 30);
    EXPECT_LT(topNavy.back(), top.h / 3) << "only the first of five rows is highlighted";
    EXPECT_GT(arrowWhite, 6) << "a white submenu arrow on the highlighted opener";
    ASSERT_FALSE(subNavy.empty());
    EXPECT_NEAR(sub.x, top.right(), 4) << "the submenu opens to the right";
    EXPECT_NEAR(sub.y + subNavy.front(), top.y + topNavy.front(), 2) << "level with its opener";
    EXPECT_GT(checkWhite, 10) << "a white check mark in the gutter of the highlighted checked item";
}

// Before any key, a menu the keyboard opened shows its first item highlighted;
// one the mouse opened shows none.
TEST_F(MenuTest, OnlyAMenuTheKeyboardOpenedShowsItsFirstItemHighlightedAtOnce) {
    for (platform::OpenedBy by : {platform::OpenedBy::Keyboard, platform::OpenedBy::Mouse}) {
        bool keyboard = by == platform::OpenedBy::Keyboard;
        Box top{};
        std::vector<int> navy;
        openWhile(clockMenu(), {200, 150}, [&](User& u) {
            if (!u.waitForMenus(1)) return;
            top = u.menus().at(0);
            // The paint may lag the map: read the highlight once the grey face shows.
            u.poll([&] { return !u.rowsWith(top, 0, top.w, 0xD4, 0xD0, 0xC8).empty(); });
            if (keyboard) u.poll([&] { return !(navy = u.navyRows(top)).empty(); });
            else navy = u.navyRows(top);
            xdo("key Escape");
        }, by);
        if (keyboard) {
            ASSERT_FALSE(navy.empty()) << "the keyboard's menu has a highlight";
            EXPECT_LT(navy.front(), 6) << "on the first item";
            EXPECT_LT(navy.back(), top.h / 3);
        } else {
            EXPECT_TRUE(navy.empty()) << "the mouse's menu has none";
        }
    }
}

// Each item's caption shows, inside its own row: black on the face, white on
// the highlight, between the check mark's gutter and the arrow's column;
// nothing of it reaches a separator or the border. Whatever draws the text:
// the font stack, or the server's core fonts when it cannot be loaded.
TEST_F(MenuTest, EveryCaptionShowsInsideItsRow) {
    std::vector<int> black;
    std::vector<std::vector<int>> bands;
    std::vector<int> white;
    Box top{};
    openWhile(clockMenu(), {200, 150}, [&](User& u) {
        top = u.menus().at(0);
        black = u.rowsWith(top, 20, top.w - 22, 0, 0, 0);
        for (int i = 0; i < 3; ++i) {
            xdo("key Down");
            std::vector<int> band;
            u.poll([&] { return !(band = u.navyRows(top)).empty() && (bands.empty() || band != bands.back()); });
            bands.push_back(band);
            white.push_back(band.empty() ? 0 : u.whiteIn(top, 20, top.w - 22, band.front(), band.back() + 1));
        }
        xdo("key Escape");
    });
    ASSERT_EQ(bands.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i);
        ASSERT_FALSE(bands[i].empty());
        EXPECT_EQ(bands[i].size(), bands[0].size()) << "rows of one height";
        EXPECT_GT(white[i], 15) << "the highlighted caption's ink";
        EXPECT_TRUE(std::any_of(black.begin(), black.end(),
                                [&](int y) { return y >= bands[i].front() && y <= bands[i].back(); }))
            << "the caption's ink on the face";
    }
    for (int y : black) {
        bool inRow = std::any_of(bands.begin(), bands.end(),
                                 [&](const std::vector<int>& b) { return !b.empty() && y >= b.front() && y <= b.back(); });
        EXPECT_TRUE(inRow) << "black ink at row " << y << ", outside every item";
    }
}

TEST_F(MenuTest, ClickOutsideDismisses) {
    size_t leftOpen = 1;
    int id = openWhile(clockMenu(), {200, 150}, [&](User& u) { xdo("mousemove 20 20 click 1"); });
    User u;
    leftOpen = u.menus().size();
    EXPECT_EQ(id, 0);
    EXPECT_EQ(leftOpen, 0u) << "the menu windows are gone when it returns";
}

TEST_F(MenuTest, ClicksOpenTheSubmenuAndChooseACommand) {
    int id = openWhile(clockMenu(), {200, 150}, [&](User& u) {
        Box top = u.menus().at(0);
        xdo("mousemove " + std::to_string(top.x + top.w / 2) + " " + std::to_string(top.y + 12) + " click 1");
        if (!u.waitForMenus(2)) return xdo("key Escape Escape");
        Box sub = u.menus().at(1);
        xdo("mousemove " + std::to_string(sub.x + sub.w / 2) + " " + std::to_string(sub.y + 12) + " click 1");
    });
    EXPECT_EQ(id, Laugh);
}

TEST_F(MenuTest, ClickOnLastItemChoosesIt) {
    int id = openWhile(clockMenu(), {200, 150}, [&](User& u) {
        Box top = u.menus().at(0);
        xdo("mousemove " + std::to_string(top.x + 30) + " " + std::to_string(top.bottom() - 12) + " click 1");
    });
    EXPECT_EQ(id, Close);
}

TEST_F(MenuTest, PressDragReleaseFromTheOpeningClick) {
    ClickTarget target;
    xdo("mousedown 3");
    int id = openWhile(clockMenu(), {200, 150}, [&](User& u) {
        Box top = u.menus().at(0);
        int y = top.y;
        for (; y < top.bottom() - 12; y += 10) xdo("mousemove 230 " + std::to_string(y) + " sleep 0.01");
        xdo("mousemove 230 " + std::to_string(top.bottom() - 12) + " sleep 0.02 mouseup 3");
    });
    EXPECT_EQ(id, Close);
}

TEST_F(MenuTest, ReleaseOfTheOpeningClickKeepsTheMenuOpen) {
    ClickTarget target;
    xdo("mousedown 3");
    int id = openWhile(clockMenu(), {200, 150}, [&](User&) { xdo("mouseup 3 key --delay 30 Up Return"); });
    EXPECT_EQ(id, Close);
}

struct PlaceCase {
    int dx, dy;          // opening point: from the left/top edge when positive, from the right/bottom when negative
    bool flipX, flipY;   // expected: the menu's right (bottom) edge at the point instead of its left (top)
};

TEST_F(MenuTest, StaysOnScreenNearEdgesAndCorners) {
    const PlaceCase cases[] = {
        {100, 100, false, false}, {-5, -5, true, true}, {-5, 100, true, false}, {100, -5, false, true}};
    core::Size s = User().screen();
    for (const PlaceCase& c : cases) {
        core::Point at{c.dx > 0 ? c.dx : s.width + c.dx, c.dy > 0 ? c.dy : s.height + c.dy};
        Box top{};
        openWhile(clockMenu(), at, [&](User& u) {
            top = u.menus().at(0);
            xdo("key Escape");
        });
        SCOPED_TRACE(testing::Message() << "at " << at.x << "," << at.y);
        EXPECT_GE(top.x, 0);
        EXPECT_GE(top.y, 0);
        EXPECT_LE(top.right(), s.width);
        EXPECT_LE(top.bottom(), s.height);
        EXPECT_EQ(c.flipX ? top.right() : top.x, at.x);
        EXPECT_EQ(c.flipY ? top.bottom() : top.y, at.y);
    }
}

struct Look {
    Box top{}, sub{};
    std::vector<int> topNavy, subNavy;
    int arrowWhite = 0, checkWhite = 0;
    int edge = 0;  // columns of the dark outer edge at the right, halfway down
};

// The menu's first row highlighted and its submenu open, at density s.
Look lookAt(int s) {
    x11test::Density d(s);
    Look k;
    openWhile(clockMenu(), {100, 80}, [&](User& u) {
        xdo("key Down");
        k.top = u.menus().at(0);
        u.poll([&] { return !(k.topNavy = u.navyRows(k.top)).empty(); });
        if (!k.topNavy.empty())
            k.arrowWhite = u.whiteIn(k.top, k.top.w - 20 * s, k.top.w - 4 * s, k.topNavy.front(), k.topNavy.back() + 1);
        while (k.edge < k.top.w && u.at(k.top, k.top.w - 1 - k.edge, k.top.h / 2, 0x40, 0x40, 0x40)) ++k.edge;
        xdo("key Right");
        if (u.waitForMenus(2)) {
            k.sub = u.menus().at(1);
            u.poll([&] { return !(k.subNavy = u.navyRows(k.sub)).empty(); });
            if (!k.subNavy.empty())
                k.checkWhite = u.whiteIn(k.sub, 3 * s, 23 * s, k.subNavy.front(), k.subNavy.back() + 1);
        }
        xdo("key Escape Escape");
    });
    return k;
}

// On a screen of s times the density the menu is s times as large: its rows,
// its edges, its marks; only the text, hinted at each size, may differ by a little.
TEST_F(MenuTest, AtTheDensityEverythingIsThatManyTimesLarger) {
    const Look one = lookAt(1);
    ASSERT_FALSE(one.topNavy.empty());
    EXPECT_EQ(one.edge, 1);
    for (int s : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "s=" << s);
        const Look k = lookAt(s);
        ASSERT_FALSE(k.topNavy.empty());
        ASSERT_FALSE(k.subNavy.empty());
        const int row = int(k.topNavy.size()), row1 = int(one.topNavy.size());
        EXPECT_NEAR(row, s * row1, s) << "a row s times as high";
        EXPECT_EQ(k.topNavy.front(), s * one.topNavy.front()) << "the border s times as deep";
        EXPECT_EQ(k.edge, s) << "the dark outer edge s pixels thick";
        EXPECT_NEAR(k.top.h, s * one.top.h, 3 * s);
        EXPECT_NEAR(k.top.w, s * one.top.w, s * one.top.w / 25);
        EXPECT_NEAR(k.sub.x, k.top.right(), 4 * s) << "the submenu still beside its opener";
        EXPECT_NEAR(k.sub.y + k.subNavy.front(), k.top.y + k.topNavy.front(), 2 * s);
        // The marks are drawn for the size: about s*s times the ink of the classic ones.
        EXPECT_NEAR(k.arrowWhite, s * s * one.arrowWhite, s * s * one.arrowWhite / 4);
        EXPECT_NEAR(k.checkWhite, s * s * one.checkWhite, s * s * one.checkWhite / 4);
    }
}

TEST_F(MenuTest, SubmenuOpensToTheLeftWithoutRoomOnTheRight) {
    core::Size s = User().screen();
    Box top{}, sub{};
    int id = openWhile(clockMenu(), {s.width - 60, 100}, [&](User& u) {
        xdo("key Down Right");
        if (u.waitForMenus(2)) { top = u.menus().at(0); sub = u.menus().at(1); }
        xdo("key Escape Escape");
    });
    EXPECT_EQ(id, 0);
    EXPECT_GT(sub.w, 0);
    EXPECT_NEAR(sub.right(), top.x, 4);
    EXPECT_GE(sub.x, 0);
}

}  // namespace
