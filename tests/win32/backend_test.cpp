// The Windows backend on the system itself (run under Wine): the frame
// offsets the shape step relies on, window regions, the environment and the
// settings folder through the wide-character calls, the locale's time
// format, timers and the message loop, also inside the system's modal loops.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/shape_builder.h"
#include "platform/platform.h"
#include "platform/win32/win32_painter.h"
#include "platform/win32/win32_window.h"

#include <windows.h>

namespace {

using platform::current;

struct NoEvents : platform::WindowEvents {
    void onPaint(platform::Painter&, const core::Rect&) override {}
    void onMouse(const platform::MouseEvent&) override {}
    void onMoved(core::Point) override {}
    void onCloseRequest() override {}
    void onContextKey() override {}
    void onKey(const platform::KeyEvent&) override {}
};

// A GDI memory surface of the screen's format, with a painter on it and a
// reading of its pixels against core's.
class GdiSurface {
public:
    // Members in order: the painter, made last, takes the finished DC.
    GdiSurface(int width, int height)
        : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)), bitmap_(screenBitmap(width, height)),
          old_(SelectObject(dc_, bitmap_)) {}
    ~GdiSurface() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    platform::win32::Win32Painter& painter() { return painter_; }
    int pixelsUnlike(const core::Surface& want) const {
        int differ = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) differ += GetPixel(dc_, x, y) != want.pixel(x, y);
        return differ;
    }

private:
    static HBITMAP screenBitmap(int width, int height) {
        HDC screen = GetDC(nullptr);
        HBITMAP b = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        return b;
    }
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    platform::win32::ImageCache cache_;
    platform::win32::Win32Painter painter_{dc_, cache_};
};

// The system's region of the window; the seam does not give it back.
std::optional<core::Region> regionOf(platform::Window& w) { return static_cast<platform::win32::Win32Window&>(w).region(); }

std::unique_ptr<platform::Window> clockWindow(NoEvents& events) {
    platform::WindowParams p;
    p.bounds = {192, 114, 192 + 186, 114 + 297};
    p.title = "Form1";
    return current().createWindow(p, events);
}

TEST(Win32Window, TheClientAreaAndTheShapesPlaceFollowTheSystemsFrame) {
    NoEvents events;
    auto w = clockWindow(events);
    EXPECT_EQ(w->bounds(), (core::Rect{192, 114, 192 + 186, 114 + 297}));
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);  // the frame around an empty client area
    core::Size client = w->clientSize();
    EXPECT_EQ(client, (core::Size{186 - (frame.right - frame.left), 297 - (frame.bottom - frame.top)}));
    core::Point at = core::shapeOffset(w->bounds(), client, {5, 5});
    EXPECT_EQ(at, (core::Point{5 - frame.left, 5 - frame.top}));
    if (frame.left == -4 && frame.top == -23) {
        EXPECT_EQ(at, (core::Point{9, 28})) << "Wine's classic metrics";
    }
    w->setBounds({10, 10, 10 + 186, 10 + 297});
    EXPECT_EQ(w->bounds(), (core::Rect{10, 10, 10 + 186, 10 + 297}));
}

TEST(Win32Window, TheRegionIsTheSystemsAndReadsBackAsSet) {
    NoEvents events;
    auto w = clockWindow(events);
    EXPECT_FALSE(regionOf(*w)) << "no region before one is set";
    // A ring with a one-pixel hole and a separate run: several bands and spans.
    core::Region r = core::Region({9, 28, 163, 268})
                         .subtracted(core::Region({40, 60, 120, 200}))
                         .united(core::Region({80, 130, 81, 131}))
                         .united(core::Region({170, 0, 186, 3}));
    w->setRegion(&r);
    ASSERT_TRUE(regionOf(*w));
    EXPECT_EQ(*regionOf(*w), r);
    w->setRegion(nullptr);
    EXPECT_FALSE(regionOf(*w));
}

// The colour at the centre of the window's icon of that kind (ICON_BIG, ICON_SMALL) and its width.
std::pair<COLORREF, int> iconOf(platform::Window& w, WPARAM kind) {
    HWND h = static_cast<platform::win32::Win32Window&>(w).hwnd();
    HICON icon = reinterpret_cast<HICON>(SendMessageW(h, WM_GETICON, kind, 0));
    if (!icon) return {CLR_INVALID, 0};
    ICONINFO ii{};
    GetIconInfo(icon, &ii);
    BITMAP b{};
    GetObjectW(ii.hbmColor, sizeof b, &b);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ii.hbmColor);
    COLORREF c = GetPixel(dc, b.bmWidth / 2, b.bmHeight / 2);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return {c, b.bmWidth};
}

core::IconImage plainIcon(int size, std::uint32_t argb) {
    return {size, size, std::vector<std::uint32_t>(std::size_t(size * size), argb)};
}

// Each of the system's two icon sizes gets the smallest image given that is
// at least as large (the 64-pixel one on a screen of twice the density),
// else the largest, in any order given.
TEST(Win32Window, EachIconSizeIsDrawnFromTheSmallestImageLargeEnough) {
    const int big = GetSystemMetrics(SM_CXICON), small = GetSystemMetrics(SM_CXSMICON);
    ASSERT_LT(small, big);
    const std::uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
    const COLORREF gdiRed = RGB(255, 0, 0), gdiGreen = RGB(0, 255, 0), gdiBlue = RGB(0, 0, 255);
    struct Case {
        std::vector<core::IconImage> given;
        COLORREF bigFrom, smallFrom;
    };
    const Case cases[] = {
        {{plainIcon(small, red), plainIcon(big, green)}, gdiGreen, gdiRed},
        {{plainIcon(big, green), plainIcon(small, red)}, gdiGreen, gdiRed},
        {{plainIcon(small, red), plainIcon(big * 2, blue), plainIcon(big, green)}, gdiGreen, gdiRed},
        {{plainIcon(small / 2, red), plainIcon(small / 2 + 1, green)}, gdiGreen, gdiGreen},  // all too small: the largest
        {{plainIcon(big * 3, blue)}, gdiBlue, gdiBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.size());
        NoEvents events;
        auto w = clockWindow(events);
        w->setIcons(c.given);
        EXPECT_EQ(iconOf(*w, ICON_BIG), std::make_pair(c.bigFrom, big));
        EXPECT_EQ(iconOf(*w, ICON_SMALL), std::make_pair(c.smallFrom, small));
    }
}

// The system's message for a monitor of another density: the window takes
// the rectangle it suggests, keeps its icons, and the program is told once,
// while its bounds are already the new ones.
TEST(Win32Window, OnAnotherDensityTheWindowTakesTheSystemsRectangleAndTellsTheProgram) {
    struct Told : NoEvents {
        platform::Window* window = nullptr;
        std::vector<core::Rect> boundsWhenTold;
        void onScaleChanged() override { boundsWhenTold.push_back(window->bounds()); }
    } events;
    auto w = clockWindow(events);
    events.window = w.get();
    w->setIcons({plainIcon(GetSystemMetrics(SM_CXICON), 0xFF00FF00)});
    HWND h = static_cast<platform::win32::Win32Window&>(*w).hwnd();
    RECT suggested{300, 200, 300 + 372, 200 + 594};
    SendMessageW(h, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    ASSERT_EQ(events.boundsWhenTold.size(), 1u);
    EXPECT_EQ(events.boundsWhenTold[0], (core::Rect{300, 200, 300 + 372, 200 + 594}));
    EXPECT_EQ(w->bounds(), (core::Rect{300, 200, 300 + 372, 200 + 594}));
    EXPECT_EQ(iconOf(*w, ICON_BIG).first, RGB(0, 255, 0)) << "the icons set again from the images given";
}

// A picture drawn at another size shows exactly as core scales it, and at
// its own size pixel for pixel (the painter on a memory surface of GDI's).
TEST(Win32Painter, PicturesShowAsCoreScalesThem) {
    core::Surface src(5, 3, core::PixelFormat::Rgb24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) src.setPixel(x, y, core::rgb(40 * x, 80 * y, 200 - 30 * x));
    const core::Rect shown[] = {{0, 0, 5, 3}, {2, 1, 13, 8}, {0, 0, 3, 2}, {1, 1, 2, 9}};
    for (const core::Rect& dst : shown) {
        SCOPED_TRACE(std::to_string(dst.width()) + "x" + std::to_string(dst.height()));
        core::Surface want(16, 12, core::PixelFormat::Rgb24);
        want.fill(want.bounds(), core::rgb(1, 2, 3));
        want.stretchFrom(src, src.bounds(), dst);
        GdiSurface gdi(16, 12);
        gdi.painter().fillRect({0, 0, 16, 12}, core::rgb(1, 2, 3));
        gdi.painter().drawImage(src, dst);
        EXPECT_EQ(gdi.pixelsUnlike(want), 0);
    }
}

// A picture the painter holds converted at the size it is shown is drawn
// again from that copy after its owner gave its pixels back; held at no other
// size, and no longer once the picture changed.
TEST(Win32Painter, APictureHeldConvertedIsDrawnWithoutItsPixels) {
    core::Surface src(4, 4, core::PixelFormat::Rgb24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.setPixel(x, y, core::rgb(60 * x, 60 * y, 90));
    core::Surface want(8, 8, core::PixelFormat::Rgb24);
    want.fill(want.bounds(), core::rgb(1, 2, 3));
    want.stretchFrom(src, src.bounds(), {0, 0, 8, 8});
    GdiSurface gdi(8, 8);
    platform::win32::Win32Painter& painter = gdi.painter();
    EXPECT_FALSE(painter.keepsImage(src, {8, 8}));
    painter.drawImage(src, {0, 0, 8, 8});
    EXPECT_TRUE(painter.keepsImage(src, {8, 8}));
    EXPECT_FALSE(painter.keepsImage(src, {4, 4}));

    src.releasePixels();
    painter.fillRect({0, 0, 8, 8}, core::rgb(1, 2, 3));
    painter.drawImage(src, {0, 0, 8, 8});
    EXPECT_EQ(gdi.pixelsUnlike(want), 0);

    core::Surface other(4, 4, core::PixelFormat::Rgb24);
    other.fill(other.bounds(), core::rgb(9, 9, 9));
    EXPECT_FALSE(painter.keepsImage(other, {8, 8}));
    other.setPixel(0, 0, core::rgb(1, 1, 1));
    painter.drawImage(other, {0, 0, 8, 8});
    other.setPixel(1, 1, core::rgb(2, 2, 2));
    EXPECT_FALSE(painter.keepsImage(other, {8, 8}));
}

TEST(Win32Platform, TheEnvironmentKeepsAnyScriptAndTellsMissingFromEmpty) {
    auto& sys = current();
    EXPECT_EQ(sys.getEnv("velmora_test_none"), std::nullopt);
    sys.setEnv("velmora_test", "Часы 時計");
    EXPECT_EQ(sys.getEnv("velmora_test"), "Часы 時計");
    sys.setEnv("velmora_test", "");
    EXPECT_EQ(sys.getEnv("velmora_test"), "");
}

TEST(Win32Platform, TheSettingsFolderIsTheExecutablesWithItsSeparator) {
    std::string folder = current().settingsFolder(false);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring name(self, n);
    std::wstring base = name.substr(name.find_last_of(L"\\:") + 1);
    EXPECT_NE(GetFileAttributesW((std::wstring(folder.begin(), folder.end()) + base).c_str()), INVALID_FILE_ATTRIBUTES)
        << "the program lies in that folder";
}

// The run sets VELMORA_EXPECT_LOCALE beside LANG: Wine takes the user's locale from it.
TEST(Win32Platform, TheTimeFormatIsTheUsersLocales) {
    const char* expect = std::getenv("VELMORA_EXPECT_LOCALE");
    if (!expect) GTEST_SKIP() << "run with LANG and VELMORA_EXPECT_LOCALE (en_US or ru_RU)";
    core::TimeFormatSettings s = current().timeFormat();
    if (std::string(expect) == "en_US") {
        EXPECT_TRUE(s.twelveHour);
        EXPECT_FALSE(s.leadingZero);
        EXPECT_FALSE(s.designatorBefore);
        EXPECT_EQ(s.separator, ":");
        EXPECT_EQ(s.am, "AM");
        EXPECT_EQ(s.pm, "PM");
        EXPECT_EQ(core::readoutText(s, 14, 0, 0), " 02:00:00 PM ");
    } else {
        EXPECT_FALSE(s.twelveHour);
        EXPECT_EQ(s.separator, ":");
        EXPECT_EQ(core::readoutText(s, 9, 5, 3), " 09:05:03 ");
    }
}

// The user's display languages, as the catalogs name them: Wine takes them
// from LANG too.
TEST(Win32Platform, TheUsersLanguagesAreTheSystemsNamedAsTheCatalogs) {
    const char* expect = std::getenv("VELMORA_EXPECT_LOCALE");
    if (!expect) GTEST_SKIP() << "run with LANG and VELMORA_EXPECT_LOCALE (en_US or ru_RU)";
    std::vector<std::string> languages = current().userLanguages();
    ASSERT_FALSE(languages.empty());
    EXPECT_EQ(languages.front(), expect);
}

// The format is read once and again after the system announces changed
// settings: the user's time separator changed (in this run's own prefix,
// and put back), first unannounced, then with the announcement every
// top-level window gets.
TEST(Win32Platform, TheTimeFormatIsReadAgainWhenTheSystemAnnouncesAChange) {
    auto& sys = current();
    const std::string was = sys.timeFormat().separator;
    wchar_t saved[16] = L"";
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, saved, 16), 0);
    const wchar_t* other = was == "." ? L"-" : L".";
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, other));
    auto announce = [] {
        SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"), SMTO_ABORTIFHUNG,
                            2000, nullptr);
    };
    EXPECT_EQ(sys.timeFormat().separator, was) << "not announced: the one read before";
    announce();
    EXPECT_EQ(sys.timeFormat().separator, other == std::wstring(L".") ? "." : "-");
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, saved);
    announce();
    EXPECT_EQ(sys.timeFormat().separator, was);
}

TEST(Win32Platform, TimersTickInTheLoopUntilStoppedAndQuitEndsIt) {
    auto& sys = current();
    int a = 0, b = 0;
    platform::TimerId first = 0;
    first = sys.startTimer(100, [&] {
        if (++a == 2) sys.stopTimer(first);  // stopped from its own tick
    });
    platform::TimerId second = sys.startTimer(100, [&] {
        if (++b == 4) sys.quit();
    });
    sys.run();
    sys.stopTimer(second);  // its tick refers to this test's counts
    EXPECT_EQ(a, 2) << "no tick after the stop";
    EXPECT_EQ(b, 4);
}

// The system's modal loops that a tick may open, each with a way to end it
// that works from any thread.
struct ModalLoop {
    const char* name;
    std::function<void(platform::Platform&)> open;
    std::function<void()> close;
};

const wchar_t kBoxTitle[] = L"Velmora modal probe";

const ModalLoop kModalLoops[] = {
    {"message box",
     [](platform::Platform& sys) { sys.messageBox("Velmora modal probe", "text", platform::MessageIcon::Information); },
     [] { PostMessageW(FindWindowW(L"#32770", kBoxTitle), WM_COMMAND, IDOK, 0); }},
    // The menu's loop reads every key posted to the thread's windows.
    {"popup menu",
     [](platform::Platform& sys) {
         platform::MenuItem item;
         item.id = 1;
         item.caption = "item";
         sys.popupMenu({item}, {10, 10}, platform::OpenedBy::Mouse);
     },
     [] { PostMessageW(platform::win32::activeProgramWindow(), WM_KEYDOWN, VK_ESCAPE, 1); }},
};

// One wake-up timer serves every timer: it must still be set while a tick
// holds a modal loop, or the other timers stop until the loop ends.
TEST(Win32Platform, OtherTimersTickWhileATickHoldsTheSystemsModalLoop) {
    auto& sys = current();
    // A shown window of the program, which the menu and the box belong to.
    NoEvents events;
    auto w = clockWindow(events);
    w->setVisible(true);
    for (const ModalLoop& loop : kModalLoops) {
        SCOPED_TRACE(loop.name);
        // Each case from a loop that ticks: under Wine the closing of the
        // previous case's window can hold the queue for seconds (its X
        // driver waits for the server), which says nothing of the timers.
        platform::TimerId settle = sys.startTimer(100, [&] { sys.quit(); });
        sys.run();
        sys.stopTimer(settle);
        bool inside = false, over = false;
        int ticksInside = 0, ticksBefore = 0;
        auto began = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point opened{}, closed{};
        // Should the loop never end, the test fails instead of hanging.
        std::mutex m;
        std::condition_variable cv;
        bool finished = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(m);
            while (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return finished; })) loop.close();
        });
        platform::TimerId opener = sys.startTimer(100, [&] {
            if (over) return;
            inside = true;
            opened = std::chrono::steady_clock::now();
            loop.open(sys);
            closed = std::chrono::steady_clock::now();
            inside = false;
            over = true;
        });
        platform::TimerId counter = sys.startTimer(100, [&] {
            if (!inside && !over) ++ticksBefore;
            // Closed at every tick from the third on: a close the loop missed is tried again.
            if (inside && ++ticksInside >= 3) loop.close();
            if (over) sys.quit();
        });
        sys.run();
        sys.stopTimer(opener);
        sys.stopTimer(counter);
        {
            std::lock_guard<std::mutex> lock(m);
            finished = true;
        }
        cv.notify_all();
        watchdog.join();
        auto ms = [&](std::chrono::steady_clock::time_point t) {
            return t == std::chrono::steady_clock::time_point{} ? -1LL
                   : (long long)std::chrono::duration_cast<std::chrono::milliseconds>(t - began).count();
        };
        EXPECT_GE(ticksInside, 3) << "the other timer stood still while the loop was open (opened at " << ms(opened)
                                  << " ms, closed at " << ms(closed) << " ms, " << ticksBefore << " ticks before)";
    }
}

}  // namespace
