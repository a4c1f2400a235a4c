// Start-up, the settings file read at creation, and the end of the program.
#include "tests/support/clock_fixture.h"

#include <algorithm>

namespace test {
namespace {

using vcl::Form1;

// No settings file is written first, so the clock falls back to its defaults: place (10, 10) and
// the laugh switched on.
TEST_F(ClockTest, StartsInOrderAndShowsTheShapedWatchWithoutTaskbarEntry) {
    start();
    auto& w = clock();
    // The window was made by the shape step while the description was read,
    // at the design position, before FormCreate moved it to the default place.
    EXPECT_EQ(w.params.bounds, (core::Rect{192, 114, 192 + 186, 114 + 297}));
    EXPECT_EQ(w.bounds(), (core::Rect{10, 10, 10 + 186, 10 + 297}));
    EXPECT_EQ(w.regionSets, 1);  // the shape step ran once, while the description was read
    EXPECT_TRUE(w.hadRegionAtFirstShow);
    EXPECT_TRUE(w.skipTaskbarAtFirstShow);
    EXPECT_TRUE(w.shown);
    // The shape step leaves this flag in the process environment, so finding it here shows that
    // the step ran during start-up.
    EXPECT_EQ(sys.getEnv("zelvo"), "set");
    ASSERT_TRUE(w.icon) << "the program icon goes to the window";
    EXPECT_EQ(w.icon->width, 32);
    // Some pixel must be partly transparent, with alpha from 1 to 254; an image with a plain
    // on-off mask has none.
    EXPECT_TRUE(std::any_of(w.icon->argb.begin(), w.icon->argb.end(), [](std::uint32_t c) { return c >> 24 && c >> 24 < 255; }))
        << "the 32-bit watch with its smooth edge, not the 16-colour image of the Windows program";
    EXPECT_EQ(w.icons.size(), 1u) << "at the base density the one 32-pixel image, as ever";
    EXPECT_FALSE(fs::exists(ini())) << "reading never creates the settings file";

    EXPECT_EQ(Form1->Label1->Caption(), " 00:00:00 ");
    EXPECT_EQ(Form1->Label1->BoundsRect(), (core::Rect{58, 134, 58 + 48, 134 + 13}));
    EXPECT_TRUE(vcl::laugh);
    EXPECT_TRUE(Form1->N8->Checked);

    // Both outcomes pass: the window was not made yet, or it exists and was not shown.
    auto* about = sys.find(" Привет");
    EXPECT_TRUE(about == nullptr || !about->shown) << "the about window stays hidden";
}

TEST_F(ClockTest, PaintsTheWatchAndTheReadoutOverItsDisplay) {
    start();
    auto& w = clock();
    w.paintAll();
    const core::Surface& px = w.pixels;
    // One pixel inside the label's corner at (58, 134), so the label's own background is sampled
    // and not the picture under it.
    EXPECT_EQ(px.pixel(58 + 1, 134 + 1), core::rgb(128, 128, 128)) << "the readout's own grey";
    EXPECT_NE(px.pixel(80, 100), vcl::clBtnFace) << "the watch picture at (5, 5)";
    EXPECT_EQ(px.pixel(5, 5), core::rgb(36, 36, 36)) << "the picture's background corner";
    ASSERT_FALSE(w.texts.empty());
    // The last text drawn is the readout, so no later text covers it.
    EXPECT_EQ(w.texts.back(), " 00:00:00 ");
}

struct SettingsCase {
    const char* file;
    core::Point at;
    bool laugh;
};

// A key that is missing or unreadable falls back by itself: X=2147483648 is one past the largest
// 32-bit int and gives 10, while Y=5000 beside it is kept. For laugh, 0 is off, -1 and 2 are on,
// and "yes" is no number and leaves the default, on.
TEST_F(ClockTest, OpensWhereTheSettingsFileSays) {
    const SettingsCase cases[] = {
        {"[position]\nx=0x1F\nY=-20\n", {31, -20}, true},
        {"[Position]\nX=$1F\n", {31, 10}, true},
        {"[Position]\nX=2147483648\nY=5000\n[Options]\nlaugh=0\n", {10, 5000}, false},
        {"[POSITION]\r\nX=-3000\r\nY=-3000\r\n[options]\r\nLAUGH=-1\r\n", {-3000, -3000}, true},
        {"[Options]\nlaugh=yes\n", {10, 10}, true},
        {"[Options]\nlaugh=2\n", {10, 10}, true},
        {"\x01\x02garbage\xff\n[Position]\nX=7\n", {7, 10}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(ini(), c.file);
        std::string before = readFile(ini());
        start();
        EXPECT_EQ(clock().bounds().left, c.at.x);
        EXPECT_EQ(clock().bounds().top, c.at.y);
        EXPECT_EQ(vcl::laugh, c.laugh);
        EXPECT_EQ(Form1->N8->Checked, c.laugh);
        EXPECT_EQ(readFile(ini()), before) << "start-up writes nothing";
        // The application goes before the platform state, and the next start() builds a new form
        // that reads the next file.
        app.reset();
        sys.reset();
    }
}

// The leading comment line would show a rewrite of the file even if the position came out the
// same.
TEST_F(ClockTest, ClosingTheClockWindowEndsTheProgramAndWritesNothing) {
    writeFile(ini(), "; mine\n[Position]\nX=1\nY=2\n");
    start();
    sys.close(clock());
    EXPECT_TRUE(sys.quitRequested);
    EXPECT_TRUE(app->Terminated());
    EXPECT_EQ(readFile(ini()), "; mine\n[Position]\nX=1\nY=2\n");
}

TEST_F(ClockTest, AnErrorBoxCarriesTheTitleAndAFinalDot) {
    start();
    struct Case { const char* raised; const char* shown; } cases[] = {
        {"Unable to write to /x/Zamtrel.ini", "Unable to write to /x/Zamtrel.ini."},
        {"Already ends with a dot.", "Already ends with a dot."},
        {"Ends with a blank ", "Ends with a blank "},
        {"", ""},
    };
    // Boxes pile up over the cases, so each case looks at the last one. The dot is added after
    // "ini" but not after a dot, a blank or an empty text.
    for (const auto& c : cases) {
        app->Guard([&] { throw vcl::Exception(c.raised); });
        ASSERT_FALSE(sys.messageBoxes.empty());
        EXPECT_EQ(sys.messageBoxes.back().title, "Velmora");
        EXPECT_EQ(sys.messageBoxes.back().text, c.shown);
        EXPECT_EQ(sys.messageBoxes.back().icon, platform::MessageIcon::Error);
    }
}

}  // namespace
}  // namespace test
