// Forms route mouse input to their windowless controls, own their components,
// and keep the program off the taskbar once the application window is hidden.
#include <gtest/gtest.h>

#include "framework/exception.h"
#include "framework/forms.h"
#include "framework/stdctrls.h"
#include "platform/headless/headless_platform.h"

namespace {

using platform::Button;

// Records what reaches the control: the overrides do not call the base, so handlers such as
// OnClick set on a Recorder are not run from them. Both controls of the fixture write into one
// vector, which makes the order between controls visible as well.
struct Recorder : vcl::TGraphicControl {
    explicit Recorder(vcl::TComponent* o, std::vector<std::string>& into) : TGraphicControl(o), log(into) {}
    std::vector<std::string>& log;
    void MouseDown(vcl::TMouseButton b, vcl::TShiftState s, int x, int y) override {
        log.push_back(Name + " down " + std::to_string(int(b)) + (s & vcl::ssDouble ? " double" : "") + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseMove(vcl::TShiftState, int x, int y) override { log.push_back(Name + " move " + std::to_string(x) + "," + std::to_string(y)); }
    void MouseUp(vcl::TMouseButton b, vcl::TShiftState, int, int) override { log.push_back(Name + " up " + std::to_string(int(b))); }
    void Click() override { log.push_back(Name + " click"); }
    void DblClick() override { log.push_back(Name + " dblclick"); }
};

class FormTest : public ::testing::Test {
protected:
    platform::headless::HeadlessPlatform& sys = platform::headless::instance();
    std::unique_ptr<vcl::TApplication> app;
    vcl::TForm* form = nullptr;
    std::vector<std::string> log;
    Recorder *a = nullptr, *b = nullptr;

    void SetUp() override {
        // The platform instance is shared by the tests, so it is cleared before the application of
        // this test is built on it.
        sys.reset();
        app = std::make_unique<vcl::TApplication>();
        form = new vcl::TForm(app.get());
        // win() finds the window by this caption; changing one without the other leaves it nothing
        // to dereference.
        form->Caption = "test";
        form->SetBounds(100, 100, 200, 100);
        a = new Recorder(form, log), b = new Recorder(form, log);
        a->Name = "a", b->Name = "b";
        a->SetParent(form), b->SetParent(form);
        a->SetBounds(10, 10, 50, 50);
        b->SetBounds(40, 10, 50, 50);  // overlaps a; lies above it
        form->Show();
    }
    platform::headless::HeadlessWindow& win() { return *sys.find("test"); }
};

TEST_F(FormTest, InputGoesToTheTopmostControlAndTheLeftButtonCapturesIt) {
    // x 45 lies in both a (10 to 59) and b (40 to 89). Positions are logged relative to the
    // control: 45 - 40, 20 - 10 gives 5,10.
    sys.press(win(), Button::Left, {45, 20});
    sys.motion(win(), {150, 90});  // far outside: still b's while the button is held
    sys.release(win(), Button::Left, {150, 90});
    sys.motion(win(), {15, 15});
    EXPECT_EQ(log, (std::vector<std::string>{"b down 0 5,10", "b move 110,80", "b up 0", "a move 5,5"}));
}

TEST_F(FormTest, AClickNeedsTheReleaseOnTheSameControl) {
    sys.click(win(), Button::Left, {15, 20});
    sys.press(win(), Button::Left, {15, 20});
    // The capture still brings a its "up", but 150,90 is outside a, so no click follows.
    sys.release(win(), Button::Left, {150, 90});
    EXPECT_EQ(log, (std::vector<std::string>{"a down 0 5,10", "a up 0", "a click", "a down 0 5,10", "a up 0"}));
}

TEST_F(FormTest, ADoubleClickFiresBeforeTheSecondPress) {
    sys.doubleClick(win(), Button::Left, {15, 20});
    EXPECT_EQ(log, (std::vector<std::string>{"a down 0 5,10", "a up 0", "a click", "a dblclick", "a down 0 double 5,10",
                                             "a up 0", "a click"}));
}

TEST_F(FormTest, TheRightButtonDoesNotCapture) {
    // Only the press is logged, as button 1; without a capture the move and the release go by
    // position, and no control lies at 150,90.
    sys.press(win(), Button::Right, {15, 20});
    sys.motion(win(), {150, 90});
    sys.release(win(), Button::Right, {150, 90});
    EXPECT_EQ(log, (std::vector<std::string>{"a down 1 5,10"})) << "outside every control, nobody hears it";
}

TEST_F(FormTest, AHandlerErrorIsShownAndTheNextEventStillRuns) {
    a->OnMouseUp = [](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) { throw vcl::Exception("broken"); };
    a->OnClick = [&](vcl::TObject*) { log.push_back("clicked anyway"); };
    // Adds nothing to the base class, whose own MouseUp and Click run the handlers; a Recorder
    // would only log. The handlers are set on a merely to be copied to c.
    struct Plain : vcl::TGraphicControl { using TGraphicControl::TGraphicControl; };
    auto* c = new Plain(form);
    c->SetParent(form);
    c->SetBounds(0, 60, 30, 30);
    c->OnMouseUp = a->OnMouseUp;
    c->OnClick = a->OnClick;
    // The point is inside c alone. The release runs OnMouseUp, which throws, and OnClick must
    // still follow.
    sys.click(win(), Button::Left, {5, 70});
    ASSERT_EQ(sys.messageBoxes.size(), 1u);
    EXPECT_EQ(sys.messageBoxes[0].text, "broken.");
    EXPECT_EQ(log.back(), "clicked anyway");
}

TEST_F(FormTest, FormsFreeTheirComponentsAndStayOffTheTaskbar) {
    EXPECT_TRUE(win().skipTaskbarAtFirstShow) << "only the main form stands for the application window";
    auto* label = new vcl::TLabel(form);
    label->SetParent(form);
    label->SetCaption(" 12:34:56 ");
    EXPECT_EQ(label->Width(), 48) << "the label sizes itself to its caption";
    std::size_t windows = sys.windows.size();
    // Deleted directly, not through its owner: the form has to take itself off the application's
    // list, or the application would free it a second time at the end of the test.
    delete form;
    EXPECT_EQ(sys.windows.size(), windows - 1) << "the window went with its form";
    EXPECT_TRUE(app->Components().empty());
}

}  // namespace
