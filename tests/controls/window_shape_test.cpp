// The window shape a TImageShape gives its form, on the headless window
// system: small hand-made pictures through the real control, the clock's own
// picture, the merging rules of the process-wide flag, placement under a
// decorated frame and a 16-bit screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/ImageShape.h"
#include "core/shape_builder.h"
#include "framework/forms.h"
#include "platform/headless/headless_platform.h"

namespace {

using core::Color;
using core::Rect;
using core::Region;
using platform::headless::HeadlessWindow;

const Color kKey = core::rgb(36, 36, 36);

// One character a colour: '.' the clock's key grey and its neighbours one
// step off in each channel, '~' a grey that 5-6-5 stores as the key.
Color colourOf(char c) {
    // A character that is not in the table makes at() throw, so a typing slip in a picture fails
    // the test. In 5-6-5, '~' (38, 37, 33) becomes (4, 9, 4), the same as the key (36, 36, 36).
    static const std::map<char, Color> colours = {
        {'.', kKey}, {'#', core::rgb(200, 10, 10)}, {'o', core::rgb(10, 200, 10)}, {'w', core::rgb(255, 255, 255)},
        {'R', core::rgb(37, 36, 36)}, {'G', core::rgb(36, 37, 36)}, {'B', core::rgb(36, 36, 37)},
        {'-', core::rgb(36, 36, 35)}, {'~', core::rgb(38, 37, 33)}, {'k', core::rgb(0, 0, 0)}};
    return colours.at(c);
}

std::unique_ptr<vcl::TBitmap> bitmapOf(const std::vector<std::string>& rows) {
    // The first row sets the width for all, so no later row may be shorter. No rows at all give a
    // 0 x 0 bitmap.
    int h = int(rows.size()), w = h ? int(rows[0].size()) : 0;
    core::Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.setPixel(x, y, colourOf(rows[y][x]));
    auto b = std::make_unique<vcl::TBitmap>();
    b->setPixels(std::move(s));
    return b;
}

// The pixels marked 'x' in a grid, moved by (dx, dy).
Region regionOf(const std::vector<std::string>& rows, int dx = 0, int dy = 0) {
    // Builds the expected region run by run, apart from the code under test. Rows may differ in
    // length.
    Region r;
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0, n = int(rows[y].size()); x < n; ++x) {
            // The inner loop runs to the end of a stretch of 'x', and the outer ++x then skips the
            // character that ended it. "x.xx" gives the columns 0 to 1 and 2 to 4, right edges
            // exclusive.
            int x0 = x;
            while (x < n && rows[y][x] == 'x') ++x;
            if (x > x0) r = r.united(Region(Rect{x0 + dx, y + dy, x + dx, y + dy + 1}));
        }
    return r;
}

std::string describe(const std::optional<Region>& r) {
    // A window without a region is unshaped, while one with an empty region has no visible part;
    // failure messages must keep the two apart.
    if (!r) return "no region";
    std::string s;
    for (const Rect& c : r->rects())
        s += "(" + std::to_string(c.left) + "," + std::to_string(c.top) + "-" + std::to_string(c.right) + "," +
             std::to_string(c.bottom) + ") ";
    return s.empty() ? "empty" : s;
}

// Each test sets up a form, adds controls with control() and then gives them pictures. Assigning a
// picture is what runs the shape step, so the screen depth, the flag and any earlier region have
// to be in place before it.
class WindowShape : public ::testing::Test {
protected:
    platform::headless::HeadlessPlatform& sys = platform::headless::instance();
    std::unique_ptr<vcl::TApplication> app;
    vcl::TForm* form = nullptr;

    void SetUp() override {
        sys.reset();
        sys.frame = {0, 0};
        sys.screenInfo = {{1024, 768}, 24, {{{0, 0, 1024, 768}}}};
        app = std::make_unique<vcl::TApplication>();
        form = new vcl::TForm(app.get());
        form->BorderStyle = vcl::TBorderStyle::bsNone;
        form->SetBounds(100, 50, 186, 297);
    }
    void TearDown() override { app.reset(); }

    vcl::TImageShape* control(int left, int top, int w, int h) {
        // The form owns the control, so callers keep the pointer but do not delete it.
        auto* c = new vcl::TImageShape(form);
        c->SetParent(form);
        c->SetBounds(left, top, w, h);
        return c;
    }
    HeadlessWindow& window() { return static_cast<HeadlessWindow&>(form->Handle()); }
    std::optional<std::string> flag() { return sys.getEnv("zelvo"); }
};

struct PictureCase {
    const char* what;
    std::vector<std::string> picture;
    int cw, ch;
    bool center;
    int depth;
    std::vector<std::string> want;  // control-sized: 'x' in the shape
};

// Each expected grid has the control's size, not the picture's, because the shape is cut to the
// control.
TEST_F(WindowShape, HandMadePicturesGiveTheirNonKeyPixels) {
    const std::vector<PictureCase> cases = {
        {"only the bottom-left pixel decides the key",
         {"o##w", "#..#", "##.k", ".##."}, 4, 4, false, 24,
         {"xxxx", "x..x", "xx.x", ".xx."}},
        {"the key is whatever the bottom-left holds",
         {"..#.", "#..#", "#..."}, 4, 3, false, 24,
         {"xx.x", ".xx.", ".xxx"}},
        {"one step off the key in any channel stays in",
         {"RGB-", "R..B", ".##."}, 4, 3, false, 24,
         {"xxxx", "x..x", ".xx."}},
        {"key pixels inside the object are holes, down to one pixel",
         {"#####", "#.#.#", "##.##", "#####", "....."}, 5, 5, false, 24,
         {"xxxxx", "x.x.x", "xx.xx", "xxxxx", "....."}},
        {"an all-key row adds nothing, a row without key its whole width",
         {"....", "####", "....", ".oo."}, 4, 4, false, 24,
         {"....", "xxxx", "....", ".xx."}},
        {"a picture in a larger control: the rest of the control is never in",
         {"##", ".#"}, 4, 3, false, 24,
         {"xx..", ".x..", "...."}},
        {"a picture larger than the control is cut at its edges",
         {"######", "#....#", "#.##.#", "######", "......"}, 4, 3, false, 24,
         {"xxxx", "x...", "x.xx"}},
        {"centred, the larger picture moves by half the free space",
         {"######", "#....#", "#.##.#", "######", "......"}, 4, 3, true, 24,
         {"....", ".xx.", "xxxx"}},
        {"centred in a larger control",
         {"#o", ".#"}, 5, 4, true, 24,
         {".....", ".xx..", "..x..", "....."}},
        {"16 bits: colours stored as the key become holes; one step off in red too",
         {"#~#", "R#~", "..#"}, 3, 3, false, 16,
         {"x.x", ".x.", "..x"}},
        {"16 bits: a colour the screen stores apart from the key stays",
         {"#o#", "wkw", "..#"}, 3, 3, false, 16,
         {"xxx", "xxx", "..x"}},
    };
    for (const auto& c : cases) {
        SetUp();
        // Set before the picture, since the depth matters when the shape is taken. At 16 bits 'R'
        // and '~' fall together with the key, although they differ from it at 24.
        sys.screenInfo.depth = c.depth;
        auto* s = control(7, 3, c.cw, c.ch);
        // Centring a 6 x 5 picture in a 4 x 3 control moves it by (4 - 6) / 2 = -1 and (3 - 5) / 2
        // = -1. The control then shows the picture's columns 1 to 4 and rows 1 to 3.
        s->SetCenter(c.center);
        s->Picture()->SetGraphic(bitmapOf(c.picture));
        // The control sits at (7, 3), so the expected grid is moved by the same amount into window
        // coordinates.
        EXPECT_TRUE(window().shape == regionOf(c.want, 7, 3)) << c.what << ": got " << describe(window().shape);
        TearDown();
    }
}

TEST_F(WindowShape, ZeroWidthOrHeightEmptiesTheWindowRegion) {
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        SetUp();
        auto* s = control(5, 5, 20, 20);
        s->Picture()->SetGraphic(bitmapOf({"##", ".#"}));
        // Starts from a shape with pixels in it; otherwise the empty region at the end would prove
        // nothing.
        ASSERT_FALSE(window().shape->empty());
        auto empty = std::make_unique<vcl::TBitmap>();
        empty->setPixels(core::Surface(w, h));
        s->Picture()->SetGraphic(std::move(empty));
        // The region must be there and be empty. Taking it away altogether would leave the window
        // unshaped.
        ASSERT_TRUE(window().shape.has_value()) << w << "x" << h;
        EXPECT_TRUE(window().shape->empty()) << w << "x" << h << ": " << describe(window().shape);
        TearDown();
    }
}

// Unlike a bitmap of zero size, a missing graphic runs no shape step, so the last shape stays.
TEST_F(WindowShape, PictureClearedKeepsTheWindowShape) {
    auto* s = control(5, 5, 20, 20);
    s->Picture()->SetGraphic(bitmapOf({"##", ".#"}));
    Region before = *window().shape;
    int sets = window().regionSets;
    s->Picture()->SetGraphic(nullptr);
    EXPECT_EQ(window().regionSets, sets);
    EXPECT_EQ(*window().shape, before);
}

// The clock's control: 164 x 249 with the 154 x 240 watch at (5, 5).
TEST_F(WindowShape, ClockPictureInItsLargerControl) {
    // Found relative to this source file, so the test needs the source tree at the path it was
    // compiled from.
    std::filesystem::path bmp = std::filesystem::path(__FILE__).parent_path() / "../../resources/watch.bmp";
    std::ifstream f(bmp, std::ios::binary);
    ASSERT_TRUE(f) << bmp;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto watch = std::make_unique<vcl::TBitmap>();
    watch->LoadFromBytes(bytes);
    // The loops below rely on exactly this size.
    ASSERT_EQ(watch->Width(), 154);
    ASSERT_EQ(watch->Height(), 240);
    // Filled to the control's size, so the 10 columns and 9 rows beyond the picture are expected
    // outside the shape.
    std::vector<std::string> want(249, std::string(164, '.'));
    long long ink = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 154; ++x)
            if (watch->pixels().pixel(x, y) != kKey) want[y][x] = 'x', ++ink;

    auto* s = control(5, 5, 164, 249);
    s->Picture()->SetGraphic(std::move(watch));
    EXPECT_EQ(*window().shape, regionOf(want, 5, 5));
    // The plain pixel count checks the area without relying on regionOf.
    EXPECT_EQ(window().shape->area(), ink);

    // A picture that is ink to its very edges still leaves the right 10 columns and bottom 9 rows out.
    std::vector<std::string> full(240, std::string(154, '#'));
    // One key pixel at the bottom left; without it '#' would itself be the key and nothing would
    // remain. That pixel is the 1 taken off the area below.
    full[239][0] = '.';
    s->Picture()->SetGraphic(bitmapOf(full));
    EXPECT_EQ(window().shape->bounds(), (Rect{5, 5, 159, 245}));
    EXPECT_EQ(window().shape->area(), 154LL * 240 - 1);
}

// Placement: the offset is (side frame + Left, caption and top frame + Top).
TEST_F(WindowShape, DecoratedFramePlacesTheShape) {
    // Sides and bottom are 4 wide and the top with its caption is 23. The control at (5, 6)
    // therefore starts at (4 + 5, 23 + 6) = (9, 29) in the window, and the picture's single ink
    // pixel lies there.
    sys.frame = {4, 23};
    form->BorderStyle = vcl::TBorderStyle::bsSizeable;
    auto* s = control(5, 6, 10, 10);
    ASSERT_EQ(form->GetClientRect(), (Rect{0, 0, 178, 270}));  // outer 186 x 297: 8 wider, 27 higher
    s->Picture()->SetGraphic(bitmapOf({"#.", ".."}));
    EXPECT_EQ(*window().shape, Region(Rect{9, 29, 10, 30})) << describe(window().shape);
}

// The headless frame is symmetric, so an odd difference is checked on the placement itself.
TEST(WindowShapePlacement, OddWidthDifferenceRoundsTheSideFrameDown) {
    // The side frame is (187 - 178) / 2 = 4, rounded down, and the top is 297 - 270 - 4 = 23, as
    // the bottom frame counts as wide as the side. Adding (5, 5) gives (9, 28).
    EXPECT_EQ(core::shapeOffset({0, 0, 187, 297}, {178, 270}, {5, 5}), (core::Point{9, 28}));
    EXPECT_EQ(core::shapeOffset({0, 0, 186, 297}, {178, 270}, {5, 5}), (core::Point{9, 28}));
}

// ---- merging under the process-wide flag ----

TEST_F(WindowShape, FirstRunReplacesWhateverRegionTheWindowHad) {
    // A region over the whole window: if the first run united with it instead of replacing it, the
    // result would be the full 186 x 297.
    Region old(Rect{0, 0, 186, 297});
    form->SetWindowRgn(&old);
    auto* s = control(2, 0, 3, 1);
    s->Picture()->SetGraphic(bitmapOf({".##"}));
    EXPECT_EQ(*window().shape, regionOf({"...xx"}));
    // SavedShape is kept in window coordinates, already moved by the control's Left of 2.
    EXPECT_EQ(s->SavedShape, regionOf({"...xx"}));
    EXPECT_EQ(flag(), "set");
}

// The control's old part, pixels 1 and 2, is taken out before the new one, 1 and 3, is added.
// Without the subtraction pixel 2 would stay.
TEST_F(WindowShape, SecondRunOnAWindowShapedOnlyByTheControl) {
    auto* s = control(0, 0, 4, 1);
    s->Picture()->SetGraphic(bitmapOf({".##."}));
    s->Picture()->SetGraphic(bitmapOf({".#.#"}));
    EXPECT_EQ(*window().shape, regionOf({".x.x"}));
    EXPECT_EQ(s->SavedShape, regionOf({".x.x"}));
}

// The window holds 1 to 5. Taking out a's old 1 to 3 leaves 4 and 5, and adding its new pixel 1
// gives the last grid. Pixel 3 stays out, though b's picture still covers it.
TEST_F(WindowShape, SecondControlUnitesAndARerunTakesAwayOnlyItsOldPart) {
    auto* a = control(0, 0, 4, 1);
    auto* b = control(2, 0, 4, 1);
    a->Picture()->SetGraphic(bitmapOf({".###"}));  // 1..3
    b->Picture()->SetGraphic(bitmapOf({".###"}));  // 3..5
    EXPECT_EQ(*window().shape, regionOf({".xxxxx"}));
    EXPECT_EQ(b->SavedShape, regionOf({"...xxx"}));
    // Pixel 3 was in both old shapes: it goes with a's old part.
    a->Picture()->SetGraphic(bitmapOf({".#.."}));
    EXPECT_EQ(*window().shape, regionOf({".x..xx"})) << describe(window().shape);
}

// The flag belongs to the process and not to the window, so it can be set before this window was
// ever shaped. The step then merges with an empty region and must end with just its own pixels.
TEST_F(WindowShape, InheritedFlagFetchesTheFreshWindowsEmptyRegion) {
    sys.setEnv("zelvo", "set");
    auto* s = control(0, 0, 3, 1);
    s->Picture()->SetGraphic(bitmapOf({".#."}));
    EXPECT_EQ(*window().shape, regionOf({".x."}));
    EXPECT_EQ(flag(), "set");
}

// The control's first run has no saved part to take out, so the foreign region survives whole;
// with the flag unset it would have been replaced.
TEST_F(WindowShape, FlagSetKeepsOtherShapesOfTheWindow) {
    sys.setEnv("zelvo", "set");
    Region other(Rect{10, 10, 12, 11});
    form->SetWindowRgn(&other);
    auto* s = control(0, 0, 3, 1);
    s->Picture()->SetGraphic(bitmapOf({".#."}));
    EXPECT_EQ(*window().shape, other.united(regionOf({".x."})));
}

// The comparison heeds case and trims no blanks. With any of these values the run counts as the
// first: the other region is dropped and the flag is rewritten as "set".
TEST_F(WindowShape, OnlyTheExactWordSetCountsAsSet) {
    for (const char* value : {"SET", "set ", " set", "Set", "", "sett"}) {
        SetUp();
        sys.setEnv("zelvo", value);
        Region other(Rect{10, 10, 12, 11});
        form->SetWindowRgn(&other);
        auto* s = control(0, 0, 3, 1);
        s->Picture()->SetGraphic(bitmapOf({".#."}));
        EXPECT_EQ(*window().shape, regionOf({".x."})) << "'" << value << "': " << describe(window().shape);
        EXPECT_EQ(flag(), "set") << "'" << value << "'";
        TearDown();
    }
}

}  // namespace
