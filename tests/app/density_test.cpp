// The clock on a screen of 2 and 3 times the density: the layout at that
// factor, the watch drawn for it and the shape taken from it, the readout
// over the picture's display window, the greeting decoded at its size by
// libjpeg, the about window centred, and places kept in screen pixels.
#include <fstream>
#include <iterator>
#include <set>

#include "core/display_scale.h"
#include "framework/jpeg_decode.h"
#include "framework/jpeg_image.h"
#include "tests/support/clock_fixture.h"

namespace test {
namespace {

using vcl::Form1;
using vcl::Form2;

std::vector<std::uint8_t> sourceFile(const char* relative) {
    fs::path p = fs::path(__FILE__).parent_path() / "../.." / relative;
    std::ifstream f(p, std::ios::binary);
    EXPECT_TRUE(f) << p;
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The non-key pixels of a picture, placed at `at`.
core::Region inkOf(const core::Surface& px, core::Point at) {
    core::Region r;
    const core::Color key = px.pixel(0, px.height() - 1);
    for (int y = 0; y < px.height(); ++y)
        for (int x = 0; x < px.width();) {
            int x0 = x;
            while (x < px.width() && px.pixel(x, y) != key) ++x;
            if (x > x0) r = r.united(core::Region(core::Rect{at.x + x0, at.y + y, at.x + x, at.y + y + 1}));
            while (x < px.width() && px.pixel(x, y) == key) ++x;
        }
    return r;
}

core::Surface bitmapFile(const char* relative) {
    vcl::TBitmap b;
    b.LoadFromBytes(sourceFile(relative));
    return b.pixels();
}

struct DensityCase {
    int scale;
    const char* picture;  // drawn for that density
};

class DensityTest : public ClockTest, public ::testing::WithParamInterface<DensityCase> {};

TEST_P(DensityTest, TheWholeClockAtTheFactorWithTheWatchDrawnForIt) {
    const int s = GetParam().scale;
    sys.screenInfo = {{3840, 2160}, 24, {{{0, 0, 3840, 2160}}}};
    sys.screenInfo.scale = s;
    start();
    auto& w = clock();
    EXPECT_EQ(w.params.bounds, (core::Rect{192, 114, 192 + 186 * s, 114 + 297 * s})) << "the design place stays in screen pixels";
    EXPECT_EQ(w.bounds(), (core::Rect{10, 10, 10 + 186 * s, 10 + 297 * s}));
    EXPECT_EQ(Form1->ImageShape1->BoundsRect(), (core::Rect{5 * s, 5 * s, 169 * s, 254 * s}));
    ASSERT_EQ(w.regionSets, 1) << "one shape step, on the picture for this density";

    core::Surface watch = bitmapFile(GetParam().picture);
    ASSERT_EQ(watch.width(), 154 * s);
    ASSERT_EQ(watch.height(), 240 * s);
    EXPECT_EQ(Form1->ImageShape1->Picture()->Width(), 154 * s);
    ASSERT_TRUE(w.shape);
    EXPECT_TRUE(*w.shape == inkOf(watch, {5 * s, 5 * s})) << "the shape is the drawn picture's own ink";
    EXPECT_EQ(watch.pixel(0, watch.height() - 1), core::rgb(36, 36, 36)) << "the same key colour";

    // The icon: its 32-pixel image and the one drawn for the density, with
    // the watch's details, not repeated pixels.
    ASSERT_EQ(w.icons.size(), 2u);
    EXPECT_EQ(w.icons[0].width, 32);
    EXPECT_EQ(w.icons[1].width, 32 * s);
    EXPECT_EQ(w.icons[1].height, 32 * s);
    std::set<std::uint32_t> small(w.icons[0].argb.begin(), w.icons[0].argb.end()), large;
    for (std::uint32_t c : w.icons[1].argb) large.insert(c);
    EXPECT_TRUE(large.count(0)) << "transparent around the frame";
    EXPECT_GT(large.size(), small.size()) << "shades between the design's colours";

    // The readout: at s times its place and font, inside the display window
    // (picture columns 53 to 126, rows 129 to 141 at 1x).
    EXPECT_EQ(Form1->Label1->Font.Height, -11 * s);
    core::Rect label = Form1->Label1->BoundsRect();
    EXPECT_EQ(label.left, 58 * s);
    EXPECT_EQ(label.top, 134 * s);
    core::Rect display{(5 + 53) * s, (5 + 129) * s, (5 + 127) * s, (5 + 142) * s};
    EXPECT_TRUE(display.contains({label.left, label.top}) && label.right <= display.right && label.bottom <= display.bottom + s)
        << label.left << "," << label.top << " " << label.right << "," << label.bottom;
    w.paintAll();
    EXPECT_EQ(w.pixels.pixel(label.left + 1, label.top + 1), core::rgb(128, 128, 128));
    EXPECT_EQ(w.pixels.pixel(label.left - 1, label.top + 1), watch.pixel(label.left - 1 - 5 * s, label.top + 1 - 5 * s))
        << "the watch drawn 1:1 beside the readout";

    // The about window: s times its size, centred on the clock's monitor.
    Form1->N2Click(nullptr);
    auto* about = sys.find(" Привет");
    ASSERT_TRUE(about && about->shown);
    core::Size size{215 * s, 192 * s};
    EXPECT_EQ(about->bounds(), (core::Rect{(3840 - size.width) / 2, (2160 - size.height) / 2,
                                           (3840 - size.width) / 2 + size.width, (2160 - size.height) / 2 + size.height}));
    about->paintAll();
    EXPECT_EQ(about->pixels.width(), size.width);
    auto* jpeg = dynamic_cast<vcl::TJPEGImage*>(Form2->Image1->Picture()->Graphic());
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->Bitmap().width(), size.width);
    EXPECT_EQ(jpeg->Bitmap().height(), size.height);

    // A drag moves by the pointer's movement, and the place is stored as it is on the screen.
    sys.press(w, platform::Button::Left, {80 * s, 60 * s});
    sys.motion(w, {80 * s + 37, 60 * s + 21});
    sys.release(w, platform::Button::Left, {80 * s + 37, 60 * s + 21});
    EXPECT_EQ(w.bounds().left, 10 + 37);
    EXPECT_EQ(w.bounds().top, 10 + 21);
    std::string stored = readFile(ini());
    EXPECT_NE(stored.find("X=47"), std::string::npos) << stored;
    EXPECT_NE(stored.find("Y=31"), std::string::npos) << stored;
}

INSTANTIATE_TEST_SUITE_P(Screens, DensityTest,
                         ::testing::Values(DensityCase{2, "resources/watch-2x.bmp"},
                                           DensityCase{3, "resources/watch-3x.bmp"}),
                         [](const auto& p) { return "x" + std::to_string(p.param.scale); });

// Moved to a monitor of another density (the window system tells the
// window), the clock is laid out again at that factor with the watch drawn
// for it and the shape taken from it, where the system put it; what the
// program set (the readout's text) stays, and back at 1 it is as it began.
TEST_F(ClockTest, OnAMonitorOfAnotherDensityTheClockIsLaidOutAgainForIt) {
    sys.screenInfo = {{3840, 2160}, 24, {{{0, 0, 3840, 2160}}}};
    start();
    auto& w = clock();
    const std::optional<core::Region> first = w.shape;
    const char* pictures[] = {nullptr, "resources/watch.bmp", "resources/watch-2x.bmp", "resources/watch-3x.bmp"};
    for (int s : {2, 3, 1}) {
        SCOPED_TRACE(s);
        const std::string readout = " 12:3" + std::to_string(s) + ":56 ";
        Form1->Label1->SetCaption(readout);
        w.moveToDensity({400 + s, 300}, s);
        EXPECT_EQ(w.bounds(), (core::Rect{400 + s, 300, 400 + s + 186 * s, 300 + 297 * s}));
        EXPECT_EQ(Form1->ImageShape1->BoundsRect(), (core::Rect{5 * s, 5 * s, 169 * s, 254 * s}));
        EXPECT_EQ(Form1->ImageShape1->Picture()->Width(), 154 * s);
        ASSERT_TRUE(w.shape);
        EXPECT_TRUE(*w.shape == inkOf(bitmapFile(pictures[s]), {5 * s, 5 * s})) << "the shape of the picture drawn for " << s;
        EXPECT_EQ(Form1->Label1->Font.Height, -11 * s);
        EXPECT_EQ(Form1->Label1->BoundsRect().left, 58 * s);
        EXPECT_EQ(Form1->Label1->Caption(), readout) << "the program's text is not the description's";
        w.paintAll();
        EXPECT_EQ(w.pixels.width(), w.clientSize().width);
        core::Rect label = Form1->Label1->BoundsRect();
        EXPECT_EQ(w.pixels.pixel(label.left + 1, label.top + 1), core::rgb(128, 128, 128));
    }
    EXPECT_TRUE(first && w.shape && *w.shape == *first) << "back at 1, the first shape";
    // The place is stored in screen pixels, wherever the density moved the window.
    sys.press(w, platform::Button::Left, {80, 60});
    sys.release(w, platform::Button::Left, {80, 60});
    std::string stored = readFile(ini());
    EXPECT_NE(stored.find("X=401"), std::string::npos) << stored;
    EXPECT_NE(stored.find("Y=300"), std::string::npos) << stored;
}

// The factor is held to what fits the screen by the clock's size at the base
// density, which the window system's side knows as core::kClockExtent.
TEST_F(ClockTest, TheClocksWindowAtTheBaseDensityIsTheExtentTheFactorFits) {
    start();
    core::Rect b = clock().bounds();
    EXPECT_EQ((core::Size{b.width(), b.height()}), core::kClockExtent);
}

// Factors without a picture of their own: the nearest larger one scaled down,
// or above them all one repeated evenly; the shape is always the shown picture's ink.
TEST_F(ClockTest, OtherFactorsTakeTheNearestPictureScaledExactly) {
    sys.screenInfo = {{7680, 4320}, 24, {{{0, 0, 7680, 4320}}}};
    sys.screenInfo.scale = 4;
    start();
    auto& w = clock();
    EXPECT_EQ(w.bounds(), (core::Rect{10, 10, 10 + 186 * 4, 10 + 297 * 4}));
    auto* shown = dynamic_cast<vcl::TBitmap*>(Form1->ImageShape1->Picture()->Graphic());
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->Width(), 154 * 4);
    core::Surface twice = bitmapFile("resources/watch-2x.bmp");
    EXPECT_EQ(shown->pixels().pixel(2 * 101 + 1, 2 * 77), twice.pixel(101, 77)) << "the 2x picture doubled";
    ASSERT_TRUE(w.shape);
    EXPECT_TRUE(*w.shape == inkOf(shown->pixels(), {20, 20}));
}

// The greeting is decoded larger by libjpeg's inverse DCT, which draws from the
// picture's frequencies: not the full-scale decode with its pixels repeated.
TEST(GreetingAtDensity, DecodedByTheDctNotByRepeatingPixels) {
    auto jpg = sourceFile("resources/greeting.jpg");
    core::Surface one = vcl::jpeg::decode(jpg, false);
    core::Surface two = vcl::jpeg::decode(jpg, false, {430, 384});
    ASSERT_EQ(two.width(), 430);
    ASSERT_EQ(two.height(), 384);
    long long differ = 0, close = 0;
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 430; ++x) {
            core::Color a = two.pixel(x, y), b = one.pixel(x / 2, y / 2);
            differ += a != b;
            int d = std::abs(int(core::red(a)) - int(core::red(b))) + std::abs(int(core::green(a)) - int(core::green(b))) +
                    std::abs(int(core::blue(a)) - int(core::blue(b)));
            close += d < 48;
        }
    EXPECT_GT(differ, 430LL * 384 / 4) << "not a pixel-doubled copy";
    EXPECT_GT(close, 430LL * 384 * 9 / 10) << "the same picture";
    core::Surface three = vcl::jpeg::decode(jpg, false, {645, 576});
    EXPECT_EQ(three.width(), 645);
    EXPECT_EQ(three.height(), 576);
    EXPECT_EQ(vcl::jpeg::decode(jpg, false, {215, 192}).data(), one.data()) << "its own size is the full-scale decode";
}

}  // namespace
}  // namespace test
