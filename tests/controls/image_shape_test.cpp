// TImageShape's own behaviour on the headless window system: when the
// picture-changed handler and the shape step run, painting into the
// destination rectangle, the drag that moves the parent, event order,
// auto-size and the opaque style.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/ImageShape.h"
#include "controls/registry.h"
#include "framework/forms.h"
#include "platform/headless/headless_platform.h"

namespace {

using core::Point;
using core::Rect;
using platform::Button;
using platform::headless::HeadlessWindow;
using vcl::TImageShape;

// Three distinct colours, so a pixel read back tells whether it came from the key, the picture or
// the bare form.
const core::Color kKey = core::rgb(36, 36, 36), kInk = core::rgb(200, 10, 10), kFace = core::rgb(0, 0, 90);

// A w x h bitmap of ink with the key colour at its bottom-left corner.
std::unique_ptr<vcl::TBitmap> inkBitmap(int w, int h) {
    // The shape step takes its key from the bottom-left pixel. Were that pixel ink as well, the
    // whole picture would count as key and the window region would come out empty. The height must
    // be at least 1 for the corner to exist.
    core::Surface s(w, h, core::PixelFormat::Rgb24, kInk);
    s.setPixel(0, h - 1, kKey);
    auto b = std::make_unique<vcl::TBitmap>();
    b->setPixels(std::move(s));
    return b;
}

// Registered by the controls' register call, as the framework's classes by
// theirs, not by a static initialiser that a linker may leave out; a form
// description then creates it by name.
TEST(ImageShapeClassTest, TheControlsRegisterCallMakesItCreatableByName) {
    // The call is made twice because it has to stand repetition: the class must still be found and
    // created afterwards.
    vcl::registerControlClasses();
    vcl::registerControlClasses();  // again: nothing more
    const vcl::ClassInfo* info = vcl::findClass("TImageShape");
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->create);
    // Created without an owner, so the unique_ptr is the one that deletes it.
    std::unique_ptr<vcl::TComponent> made(info->create(nullptr));
    EXPECT_NE(dynamic_cast<TImageShape*>(made.get()), nullptr);
}

// The fixture builds one borderless form holding one TImageShape. Tests with a table of cases call
// SetUp and TearDown themselves for each case, so that no region, repaint request or message box
// carries over from the case before.
class ImageShapeTest : public ::testing::Test {
protected:
    // One platform instance serves the whole process, which is why SetUp has to reset it and set
    // the frame and screen again.
    platform::headless::HeadlessPlatform& sys = platform::headless::instance();
    std::unique_ptr<vcl::TApplication> app;
    // Plain pointers into the tree that hangs from app: the form is owned by the application and
    // the shape by the form. Both dangle after TearDown until SetUp assigns them again.
    vcl::TForm* form = nullptr;
    TImageShape* shape = nullptr;

    void SetUp() override {
        sys.reset();
        // With no frame, the client area starts at the window's own corner. The coordinate sums in
        // cursorTo and releaseHere depend on that.
        sys.frame = {0, 0};
        sys.screenInfo = {{1024, 768}, 24, {{{0, 0, 1024, 768}}}};
        app = std::make_unique<vcl::TApplication>();
        form = new vcl::TForm(app.get());
        form->BorderStyle = vcl::TBorderStyle::bsNone;
        form->Color = kFace;
        form->SetBounds(100, 50, 120, 100);
        shape = new TImageShape(form);
        shape->SetParent(form);
        // The control covers 10 to 70 both ways in the client area, so presses at (30, 30) and
        // (20, 20) land on it.
        shape->SetBounds(10, 10, 60, 60);
    }
    // Resetting an empty pointer does nothing, so a test may call this itself and the framework
    // may call it once more at the end.
    void TearDown() override { app.reset(); }

    // Asking for the handle makes the window if there is none yet. steps() therefore checks
    // HandleAllocated first, so that counting does not create what it counts.
    HeadlessWindow& window() { return static_cast<HeadlessWindow&>(form->Handle()); }
    // How often the shape step gave the window a region.
    int steps() { return form->HandleAllocated() ? window().regionSets : 0; }
    Point formAt() const { return {form->Left(), form->Top()}; }
    // Moves the cursor to a screen position; the window reports it in its own coordinates.
    void cursorTo(Point root) {
        // The bounds are read anew at each move because a drag shifts the window under the cursor.
        // Screen point (140, 85) is (40, 35) while the window is at (100, 50), but (30, 30) once
        // it is at (110, 55).
        Rect b = window().bounds();
        sys.motion(window(), {root.x - b.left, root.y - b.top});
    }
    void pressAt(Point client, Button b = Button::Left) { sys.press(window(), b, client); }
    // Releases at the cursor's present place, converted with the window's present bounds; the
    // client point of the press may be out of date after a drag.
    void releaseHere(Button b = Button::Left) {
        Point c = sys.cursorPos();
        Rect w = window().bounds();
        sys.release(window(), b, {c.x - w.left, c.y - w.top});
    }
};

// ---- when the handler and the shape step run ----

TEST_F(ImageShapeTest, ConstructionAppliesNoShape) {
    EXPECT_EQ(steps(), 0);
    TImageShape fresh(nullptr);
    EXPECT_EQ(fresh.Width(), 105);
    EXPECT_EQ(fresh.Height(), 105);
    EXPECT_TRUE(fresh.Movable);
    EXPECT_FALSE(fresh.Dragging());
    EXPECT_TRUE(fresh.SavedShape.empty());
    EXPECT_TRUE(fresh.ControlStyle & vcl::csReplicatable);
}

// For both values of each property the test first brings the property to v, then sets v again and
// expects silence, then sets the opposite and expects a repaint and a new region.
TEST_F(ImageShapeTest, SettingTheStoredValueDoesNothing) {
    struct Setter { const char* name; void (TImageShape::*set)(bool); bool (TImageShape::*get)() const; };
    const std::vector<Setter> setters = {{"Stretch", &TImageShape::SetStretch, &TImageShape::Stretch},
                                         {"Center", &TImageShape::SetCenter, &TImageShape::Center},
                                         {"Transparent", &TImageShape::SetTransparent, &TImageShape::Transparent},
                                         {"Proportional", &TImageShape::SetProportional, &TImageShape::Proportional}};
    for (const auto& s : setters) {
        SetUp();
        shape->Picture()->SetGraphic(inkBitmap(20, 20));
        for (bool v : {false, true}) {
            if ((shape->*s.get)() != v) (shape->*s.set)(v);
            // Requests left by the setup above would otherwise be taken for the result of the
            // repeated call.
            window().pending = {};
            int sets = window().regionSets;
            (shape->*s.set)(v);
            EXPECT_TRUE(window().pending.empty()) << s.name << " = " << v << " again: a repaint was asked for";
            EXPECT_EQ(window().regionSets, sets) << s.name << " = " << v;
            // A new value does all three.
            (shape->*s.set)(!v);
            EXPECT_FALSE(window().pending.empty()) << s.name << " = " << !v;
            // Greater, not exactly one more: changing Transparent runs the step twice.
            EXPECT_GT(window().regionSets, sets) << s.name << " = " << !v;
            (shape->*s.set)(v);
        }
        TearDown();
    }
}

TEST_F(ImageShapeTest, TransparentRunsTheHandlerAgainFromInside) {
    shape->Picture()->SetGraphic(inkBitmap(20, 20));
    int before = steps();
    shape->SetTransparent(true);
    // The handler passes the new value to the graphic, which reports a change and so starts the
    // handler again before the first run has finished. Each run takes the shape once. The count of
    // two also shows that the inner run starts no third.
    EXPECT_EQ(steps() - before, 2);  // the outer run and the one the graphic's change report started
    EXPECT_TRUE(shape->Picture()->Graphic()->Transparent());
}

TEST_F(ImageShapeTest, EveryPictureNotificationRunsTheStepOnce) {
    shape->Picture()->SetGraphic(inkBitmap(20, 20));
    EXPECT_EQ(steps(), 1);
    // The pixels are replaced inside the graphic the control already holds, so the step can only
    // have been started by the graphic's own change report.
    static_cast<vcl::TBitmap*>(shape->Picture()->Graphic())->setPixels(core::Surface(8, 8, core::PixelFormat::Rgb24, kInk));
    EXPECT_EQ(steps(), 2);
    vcl::TPicture other;
    other.SetGraphic(inkBitmap(5, 5));
    shape->SetPicture(&other);
    EXPECT_EQ(steps(), 3);
    // Cleared so that the repaint found below belongs to the call with nullptr and not to the
    // pictures before it.
    window().pending = {};
    shape->SetPicture(nullptr);  // no graphic: the handler runs (it repaints), the step does not
    EXPECT_FALSE(window().pending.empty());
    EXPECT_EQ(steps(), 3);
}

// The region keeps the placement it had when the picture last changed. Code that moves the control
// within the form must not expect the window shape to follow by itself.
TEST_F(ImageShapeTest, MovingOrResizingTakesNoNewShape) {
    shape->Picture()->SetGraphic(inkBitmap(20, 20));
    int before = steps();
    shape->SetBounds(20, 5, 40, 40);
    form->SetLeft(300);
    shape->Movable = false;
    shape->IncrementalDisplay = true;
    shape->SetAutoSize(true);
    EXPECT_EQ(steps(), before);
}

// ---- painting ----

TEST_F(ImageShapeTest, PaintsIntoTheDestinationRectangle) {
    // The picture is 20 x 15 in a 60 x 60 control at (10, 10). Centred, it moves by (60 - 20) / 2
    // = 20 and (60 - 15) / 2 = 22, rounded down, which puts its corner at (30, 32). Right and
    // bottom edges are exclusive.
    struct Case { const char* what; bool stretch, center; Rect ink; };
    const std::vector<Case> cases = {
        {"own size at the corner", false, false, {10, 10, 30, 25}},
        {"centred", false, true, {30, 32, 50, 47}},
        {"stretched over the control", true, false, {10, 10, 70, 70}},
    };
    for (const auto& c : cases) {
        SetUp();
        shape->SetStretch(c.stretch);
        shape->SetCenter(c.center);
        // Ink throughout, without the key corner of inkBitmap, so the whole destination rectangle
        // can be compared with one colour.
        core::Surface s(20, 15, core::PixelFormat::Rgb24, kInk);
        auto b = std::make_unique<vcl::TBitmap>();
        b->setPixels(std::move(s));
        shape->Picture()->SetGraphic(std::move(b));
        form->Show();
        window().paintAll();
        const core::Surface& px = window().pixels;
        // Every pixel of the window is compared, which catches ink outside the rectangle as well
        // as gaps inside it. Counting gives one failure per case instead of one per pixel.
        int wrong = 0;
        for (int y = 0; y < px.height(); ++y)
            for (int x = 0; x < px.width(); ++x)
                wrong += px.pixel(x, y) != (c.ink.contains({x, y}) ? kInk : kFace);
        EXPECT_EQ(wrong, 0) << c.what;
        TearDown();
    }
}

// ---- dragging ----

TEST_F(ImageShapeTest, DragMovesTheParentByTheCursorsMovement) {
    // The form follows the cursor's distance from the press and does not add up the single moves:
    // offsets (10, 5), (13, 3) and (6, -4) end at (100 + 6, 50 - 4) = (106, 46). Any of the three
    // buttons can drag.
    for (Button b : {Button::Left, Button::Right, Button::Middle}) {
        SetUp();
        shape->Picture()->SetGraphic(inkBitmap(60, 60));
        pressAt({30, 30}, b);
        EXPECT_TRUE(shape->Dragging());
        Point start = sys.cursorPos();
        cursorTo({start.x + 10, start.y + 5});
        cursorTo({start.x + 13, start.y + 3});
        cursorTo({start.x + 6, start.y - 4});
        EXPECT_EQ(formAt(), (Point{106, 46})) << int(b);
        // The form's property and the real window are checked apart, since one could move without
        // the other.
        EXPECT_EQ(window().bounds().left, 106) << int(b);
        releaseHere(b);
        EXPECT_FALSE(shape->Dragging()) << int(b);
        cursorTo({start.x + 20, start.y + 20});
        EXPECT_EQ(formAt(), (Point{106, 46})) << "after the release, button " << int(b);
        TearDown();
    }
}

// Movable is consulted at each move, not at the press: the drag state begins anyway, and switching
// the flag on halfway makes the form catch up.
TEST_F(ImageShapeTest, NotMovableDragsNothingUntilSwitchedOn) {
    shape->Picture()->SetGraphic(inkBitmap(60, 60));
    shape->Movable = false;
    pressAt({30, 30});
    Point start = sys.cursorPos();
    EXPECT_TRUE(shape->Dragging());
    cursorTo({start.x + 7, start.y + 2});
    cursorTo({start.x + 9, start.y + 4});
    EXPECT_EQ(formAt(), (Point{100, 50}));
    // The anchor stayed at the press: the first move shifts by the whole distance.
    shape->Movable = true;
    cursorTo({start.x + 12, start.y + 6});
    EXPECT_EQ(formAt(), (Point{112, 56}));
    cursorTo({start.x + 13, start.y + 6});
    EXPECT_EQ(formAt(), (Point{113, 56}));
}

// Handlers see the state before the control acts. The first move event still finds the form at
// 100, the second finds it at 105 from the first, and the mouse-up handler still finds the drag
// on.
TEST_F(ImageShapeTest, EventsFireBeforeTheControlsOwnStep) {
    shape->Picture()->SetGraphic(inkBitmap(60, 60));
    std::vector<std::string> seen;
    shape->OnMouseDown = [&](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
        seen.push_back(std::string("down dragging=") + (shape->Dragging() ? "1" : "0"));
    };
    shape->OnMouseMove = [&](vcl::TObject*, vcl::TShiftState, int, int) {
        seen.push_back("move at " + std::to_string(form->Left()));
    };
    shape->OnMouseUp = [&](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
        seen.push_back(std::string("up dragging=") + (shape->Dragging() ? "1" : "0"));
    };
    pressAt({30, 30});
    Point start = sys.cursorPos();
    cursorTo({start.x + 5, start.y});
    cursorTo({start.x + 8, start.y});
    releaseHere();
    EXPECT_EQ(seen, (std::vector<std::string>{"down dragging=0", "move at 100", "move at 105", "up dragging=1"}));
}

// A mouse-up event that fails (a settings file that cannot be written) still
// runs first, its error still reaches the error box, and the drag is over:
// later moves with no button held leave the window where it is.
TEST_F(ImageShapeTest, AFailingMouseUpStillEndsTheDrag) {
    for (Button b : {Button::Left, Button::Right, Button::Middle}) {
        SetUp();
        shape->Picture()->SetGraphic(inkBitmap(60, 60));
        // Records the drag state at each call, so the comparison below proves both that the event
        // ran once and that the drag was still on then.
        std::vector<bool> draggingInEvent;
        shape->OnMouseUp = [&](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
            draggingInEvent.push_back(shape->Dragging());
            throw std::runtime_error("Unable to write to /ro/Zamtrel.ini");
        };
        pressAt({30, 30}, b);
        Point start = sys.cursorPos();
        cursorTo({start.x + 10, start.y + 5});
        releaseHere(b);
        EXPECT_EQ(draggingInEvent, std::vector<bool>{true}) << int(b);
        EXPECT_FALSE(shape->Dragging()) << int(b);
        ASSERT_EQ(sys.messageBoxes.size(), 1u) << int(b);
        // The error box adds the final dot; the thrown text has none.
        EXPECT_EQ(sys.messageBoxes[0].text, "Unable to write to /ro/Zamtrel.ini.");
        EXPECT_EQ(formAt(), (Point{110, 55})) << int(b);
        for (Point d : {Point{40, 30}, Point{-25, 70}, Point{3, -2}}) cursorTo({start.x + d.x, start.y + d.y});
        EXPECT_EQ(formAt(), (Point{110, 55})) << "moves after the failed release, button " << int(b);
        EXPECT_EQ(sys.messageBoxes.size(), 1u) << "moves raise nothing, button " << int(b);
        // The next drag starts afresh from its own press.
        pressAt({20, 20}, b);
        // The form is at (110, 55) by now, so the anchor has to be taken again; a move of (4, 4)
        // then gives (114, 59). An anchor left from the first press would give another place.
        Point again = sys.cursorPos();
        cursorTo({again.x + 4, again.y + 4});
        EXPECT_EQ(formAt(), (Point{114, 59})) << int(b);
        releaseHere(b);
        EXPECT_FALSE(shape->Dragging()) << int(b);
        // The handler is still attached and throws at this release too, hence the second box.
        EXPECT_EQ(sys.messageBoxes.size(), 2u) << int(b);
        TearDown();
    }
}

// ---- size and style ----

TEST_F(ImageShapeTest, AutoSizeTakesThePicturesSize) {
    // Switched on before the picture arrives, so it is the picture change that resizes the
    // control: 10 + 154 = 164 and 10 + 240 = 250.
    shape->SetAutoSize(true);
    shape->Picture()->SetGraphic(inkBitmap(154, 240));
    EXPECT_EQ(shape->BoundsRect(), (Rect{10, 10, 164, 250}));
}

// The sizes go in by reference, and the picture replaces just those the alignment leaves free. Top
// and bottom keep the given width, left and right the given height, client keeps both. The result
// is true even when nothing changes.
TEST_F(ImageShapeTest, CanAutoSizeFollowsTheAlignment) {
    shape->Picture()->SetGraphic(inkBitmap(154, 240));
    struct Case { vcl::TAlign align; int w, h; };
    const std::vector<Case> cases = {{vcl::TAlign::alNone, 154, 240}, {vcl::TAlign::alTop, 50, 240},
                                     {vcl::TAlign::alBottom, 50, 240}, {vcl::TAlign::alLeft, 154, 60},
                                     {vcl::TAlign::alRight, 154, 60}, {vcl::TAlign::alClient, 50, 60}};
    for (const auto& c : cases) {
        shape->Align = c.align;
        // Values that differ from each other and from 154 x 240, so it is plain which of the two
        // was replaced.
        int w = 50, h = 60;
        EXPECT_TRUE(shape->CanAutoSize(w, h));
        EXPECT_EQ(w, c.w) << int(c.align);
        EXPECT_EQ(h, c.h) << int(c.align);
    }
}

// An opaque control promises to cover its whole rectangle, so the parent need not paint beneath
// it. A picture at its own size, in proportion or with transparent pixels can leave part of the
// rectangle bare.
TEST_F(ImageShapeTest, OpaqueOnlyWhenStretchedWithoutProportionOnAnOpaqueBitmap) {
    struct Case { bool stretch, proportional, transparent, opaque; };
    const std::vector<Case> cases = {
        {true, false, false, true},  {true, true, false, false}, {false, false, false, false},
        {false, true, false, false}, {true, false, true, false}, {true, true, true, false},
    };
    for (const auto& c : cases) {
        SetUp();
        shape->Picture()->SetGraphic(inkBitmap(20, 20));
        shape->SetTransparent(c.transparent);
        shape->SetProportional(c.proportional);
        shape->SetStretch(c.stretch);
        EXPECT_EQ(bool(shape->ControlStyle & vcl::csOpaque), c.opaque)
            << "stretch " << c.stretch << " proportional " << c.proportional << " transparent " << c.transparent;
        TearDown();
    }
    // No graphic: never opaque.
    SetUp();
    shape->Picture()->SetGraphic(inkBitmap(20, 20));
    shape->SetStretch(true);
    ASSERT_TRUE(shape->ControlStyle & vcl::csOpaque);
    // Stretch is still on, so the style has to be worked out again when the graphic goes, not just
    // when a property changes.
    shape->Picture()->SetGraphic(nullptr);
    EXPECT_FALSE(shape->ControlStyle & vcl::csOpaque);
}

}  // namespace
