#include "framework/forms.h"

#include <algorithm>

#include "core/display_scale.h"
#include "core/resources.h"
#include "framework/exception.h"
#include "framework/form_reader.h"
#include "framework/menus.h"
#include "framework/property_table.h"

namespace vcl {

TApplication* Application = nullptr;

// ---- TCustomForm ----

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    width_ = 320, height_ = 240;
    visible_ = false;
}

TCustomForm::~TCustomForm() {
    // Free the components while this form can still take their last calls.
    ComponentState |= csDestroying;
    while (!Components().empty()) delete Components().back();
}

std::string TCustomForm::ResourceName() const {
    std::string n = classInfo().name;
    for (char& c : n)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return n;
}

namespace {

// The density, among those `name` is drawn for (NAME@2, NAME@3, ... of that
// resource type, and 1, NAME itself), whose pictures suit `scale`.
int densityDrawnFor(std::string_view type, const std::string& name, int scale) {
    std::vector<int> drawn{1};
    for (int d = 2; scale > 1 && d <= core::kMaxDisplayScale; ++d)
        if (!platform::current().findResource(type, name + "@" + std::to_string(d)).empty()) drawn.push_back(d);
    return core::pictureDensityFor(scale, drawn);
}

std::string drawnName(const std::string& name, int density) {
    return density == 1 ? name : name + "@" + std::to_string(density);
}

}  // namespace

// A description may come in versions whose pictures are drawn for higher
// densities, NAME@2, NAME@3, ...; the one for the density is read, at first
// or again over what it made (`again`).
void TCustomForm::readDescription(int scale, bool again) {
    const int picked = densityDrawnFor("RCDATA", resourceName_, scale);
    const std::string name = drawnName(resourceName_, picked);
    auto data = platform::current().findResource("RCDATA", name);
    if (data.empty()) throw EFormError("Form description " + name + " not found");
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (again)
        rereadForm(*this, name, text, {scale, picked});
    else
        readForm(*this, name, text, {scale, picked}, true);  // embedded: it lasts
    platform::current().releaseResource(data);  // read once: its pages need not stay in memory
}

void TCustomForm::LoadFromResource(const std::string& resourceName) {
    resourceName_ = resourceName;
    scale_ = platform::current().screen().scale;
    readDescription(scale_, false);
    if (OnCreate) Application->Guard([&] { OnCreate(this); });
}

// On a monitor of another density the form is laid out again at its factor,
// with the pictures drawn for it (and so the shape taken from them), where
// the window system put the window; what the program set stays.
void TCustomForm::onScaleChanged() {
    const int scale = platform::current().screen().scale;
    if (resourceName_.empty() || scale == scale_) return;
    Application->Guard([&] {
        if (window_) {
            core::Rect b = window_->bounds();
            left_ = b.left, top_ = b.top;
        }
        scale_ = scale;
        readDescription(scale, true);
        if (window_) {
            core::Size c = window_->clientSize();
            window_->invalidate({0, 0, c.width, c.height});
        }
    });
}

platform::Window& TCustomForm::Handle() {
    if (!window_) {
        platform::WindowParams p;
        p.bounds = BoundsRect();
        p.decorated = BorderStyle != TBorderStyle::bsNone;
        p.skipTaskbar = this != Application->MainForm() || ApplicationWindowHidden();
        p.title = Caption;
        window_ = platform::current().createWindow(p, *this);
        if (Application->Icon && Application->LargeIcon) window_->setIcons({*Application->Icon, *Application->LargeIcon});
        else if (Application->Icon) window_->setIcons({*Application->Icon});
    }
    return *window_;
}

bool TCustomForm::ApplicationWindowHidden() const { return !Application->Handle()->visible; }

void TCustomForm::SetBounds(int left, int top, int width, int height) {
    left_ = left, top_ = top, width_ = width, height_ = height;
    if (window_) window_->setBounds(BoundsRect());
}

void TCustomForm::SetVisible(bool v) {
    if (v == visible_ && (!window_ || window_->visible() == v)) return;
    visible_ = v;
    if (ComponentState & csLoading) return;  // shown later, by the program
    if (v) {
        DoShow();
        if (Position == poScreenCenter && !centred_) centreOnActiveMonitor();
        Handle().setSkipTaskbar(this != Application->MainForm() || ApplicationWindowHidden());
        Handle().setVisible(true);
    } else if (window_) {
        window_->setVisible(false);
    }
}

void TCustomForm::DoShow() {
    if (OnShow) Application->Guard([&] { OnShow(this); });
}

void TCustomForm::Show() {
    SetVisible(true);
    BringToFront();
}

void TCustomForm::BringToFront() {
    if (window_ && visible_) window_->raise();
}

void TCustomForm::Close() {
    if (this == Application->MainForm()) Application->Terminate();
    else Hide();
}

void TCustomForm::centreOnActiveMonitor() {
    centred_ = true;
    platform::ScreenInfo screen = platform::current().screen();
    TCustomForm* active = Application->MainForm();
    core::Rect ref = active && active->HandleAllocated() ? active->GetWindowRect() : core::Rect{};
    core::Point mid{(ref.left + ref.right) / 2, (ref.top + ref.bottom) / 2};
    core::Rect area = screen.monitors.empty() ? core::Rect{0, 0, screen.size.width, screen.size.height}
                                              : screen.monitors.front().area;
    for (const auto& m : screen.monitors)
        if (m.area.contains(mid)) area = m.area;
    SetBounds(area.left + (area.width() - width_) / 2, area.top + (area.height() - height_) / 2, width_, height_);
}

core::Rect TCustomForm::GetWindowRect() { return Handle().bounds(); }

core::Rect TCustomForm::GetClientRect() {
    core::Size s = Handle().clientSize();
    return {0, 0, s.width, s.height};
}

std::optional<core::Region> TCustomForm::GetWindowRgn() const { return region_; }

void TCustomForm::SetWindowRgn(const core::Region* r) {
    if (r) region_ = *r;
    else region_.reset();
    Handle().setRegion(r);
}

void TCustomForm::InvalidateRect(const core::Rect& r) {
    if (window_) window_->invalidate(r);
}

void TCustomForm::UpdateNow() {
    if (window_) window_->update();
}

void TCustomForm::ReleaseCapture() {
    capture_ = nullptr;
    if (window_) window_->releaseCapture();
}

void TCustomForm::SystemMove() {
    moveRan_ = true;
    Handle().systemMove(lastPress_);
    core::Rect b = window_->bounds();
    left_ = b.left, top_ = b.top;
}

// ---- window events ----

void TCustomForm::onPaint(platform::Painter& p, const core::Rect& dirty) {
    p.fillRect(dirty, Color);
    for (TControl* c : Controls())
        if (c->Visible() && !core::intersect(c->BoundsRect(), dirty).empty()) Application->Guard([&] { c->PaintTo(p); });
}

void TCustomForm::onMoved(core::Point outerTopLeft) { left_ = outerTopLeft.x, top_ = outerTopLeft.y; }

void TCustomForm::onCloseRequest() {
    Application->Guard([&] { Close(); });
}

namespace {
TMouseButton toButton(platform::Button b) {
    switch (b) {
        case platform::Button::Left: return TMouseButton::mbLeft;
        case platform::Button::Right: return TMouseButton::mbRight;
        case platform::Button::Middle: return TMouseButton::mbMiddle;
    }
    return TMouseButton::mbLeft;
}

TShiftState toShift(unsigned s) {
    TShiftState r = 0;
    if (s & platform::ShiftKey) r |= ssShift;
    if (s & platform::CtrlKey) r |= ssCtrl;
    if (s & platform::AltKey) r |= ssAlt;
    if (s & platform::LeftDown) r |= ssLeft;
    if (s & platform::RightDown) r |= ssRight;
    if (s & platform::MiddleDown) r |= ssMiddle;
    if (s & platform::DoubleClick) r |= ssDouble;
    return r;
}
}  // namespace

void TCustomForm::onMouse(const platform::MouseEvent& e) {
    TControl* target = capture_ ? capture_ : ControlAtPos(e.pos);
    if (e.kind == platform::MouseEvent::Press) {
        lastPress_ = e;
        swallowRelease_ = false;
        dispatchPress(target, e);
    } else if (e.kind == platform::MouseEvent::Release) {
        if (swallowRelease_) {
            swallowRelease_ = false;  // the move loop had this release already
            capture_ = nullptr;
            return;
        }
        dispatchRelease(target, e);
    } else if (target) {
        if (window_) window_->setCursor(target->Cursor == TCursor::crHandPoint ? platform::CursorKind::HandPoint
                                                                               : platform::CursorKind::Arrow);
        Application->Guard([&] { target->MouseMove(toShift(e.shift), e.pos.x - target->Left(), e.pos.y - target->Top()); });
    }
}

// Each event is a message of its own: an error in one still lets the next run.
void TCustomForm::dispatchPress(TControl* c, const platform::MouseEvent& e) {
    pressed_ = c;
    if (!c) return;
    if (e.button == platform::Button::Left && (c->ControlStyle & csCaptureMouse)) capture_ = c;
    bool dbl = (e.shift & platform::DoubleClick) && (c->ControlStyle & csDoubleClicks);
    TShiftState s = toShift(e.shift);
    if (!dbl) s &= ~ssDouble;
    moveRan_ = false;
    core::Rect before = BoundsRect();
    if (dbl && e.button == platform::Button::Left) Application->Guard([&] { c->DblClick(); });
    Application->Guard([&] { c->MouseDown(toButton(e.button), s, e.pos.x - c->Left(), e.pos.y - c->Top()); });
    if (!moveRan_) return;
    // The move loop ran to the button's release, so no release comes for this press.
    swallowRelease_ = true;
    capture_ = nullptr;
    // A right press that did not move the window was a right-click: the user expects the menu.
    if (e.button == platform::Button::Right && BoundsRect() == before)
        Application->Guard([&] { contextPopup(c, e.root, platform::OpenedBy::Mouse); });
}

void TCustomForm::dispatchRelease(TControl* c, const platform::MouseEvent& e) {
    if (e.button == platform::Button::Left) capture_ = nullptr;
    if (!c) return;
    Application->Guard([&] { c->MouseUp(toButton(e.button), toShift(e.shift), e.pos.x - c->Left(), e.pos.y - c->Top()); });
    bool inside = c->BoundsRect().contains(e.pos);
    if (e.button == platform::Button::Left && c == pressed_ && inside && (c->ControlStyle & csClickEvents))
        Application->Guard([&] { c->Click(); });
    if (e.button == platform::Button::Right && inside)
        Application->Guard([&] { contextPopup(c, e.root, platform::OpenedBy::Mouse); });
}

// The keyboard's menu key: the menu of the control in the window's middle (or
// else of the topmost control that has one), opened at that middle: the
// corners of a shaped window may be cut away, its middle is on it.
void TCustomForm::onContextKey() {
    core::Size client = Handle().clientSize();
    TControl* c = ControlAtPos({client.width / 2, client.height / 2});
    const auto& all = Controls();
    for (auto it = all.rbegin(); (!c || !c->PopupMenu) && it != all.rend(); ++it)
        if ((*it)->Visible() && (*it)->PopupMenu) c = *it;
    if (!c || !c->PopupMenu) return;
    core::Rect b = window_->bounds();
    core::Point middle{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    Application->Guard([&] { contextPopup(c, middle, platform::OpenedBy::Keyboard); });
}

void TCustomForm::contextPopup(TControl* c, core::Point root, platform::OpenedBy by) {
    if (c->PopupMenu) c->PopupMenu->Popup(root.x, root.y, by);
}

static_assert(unsigned(platform::KeyReturn) == vkReturn && unsigned(platform::KeyEscape) == vkEscape &&
                  unsigned(platform::KeySpace) == vkSpace,
              "the seam numbers keys as the framework does");

void TCustomForm::onKey(const platform::KeyEvent& e) {
    unsigned short key = static_cast<unsigned short>(e.key);
    Application->Guard([&] { KeyDown(key, toShift(e.shift)); });
}

ClassInfo& TCustomForm::staticClassInfo() {
    static ClassInfo info = [] {
        ClassInfo c = describeClass("TForm", TWinControl::staticClassInfo());
        using namespace table;
        stringProperty<TCustomForm>(c, "Caption", [](TCustomForm& f, std::string v) { f.Caption = std::move(v); });
        colorProperty<TCustomForm>(c, "Color", [](TCustomForm& f, core::Color v) { f.Color = v; });
        intProperty<TCustomForm>(c, "ClientWidth", [](TCustomForm& f, int v) { f.SetWidth(v); });
        intProperty<TCustomForm>(c, "ClientHeight", [](TCustomForm& f, int v) { f.SetHeight(v); });
        enumProperty<TCustomForm, TBorderStyle>(c, "BorderStyle",
            {{"bsNone", TBorderStyle::bsNone}, {"bsSizeable", TBorderStyle::bsSizeable}, {"bsSingle", TBorderStyle::bsSingle}},
            [](TCustomForm& f, TBorderStyle v) { f.BorderStyle = v; });
        enumProperty<TCustomForm, TCustomForm::TPosition>(c, "Position", {{"poScreenCenter", poScreenCenter}, {"poDesigned", poDesigned}},
            [](TCustomForm& f, TCustomForm::TPosition v) { f.Position = v; });
        stringProperty<TCustomForm>(c, "Font.Name", [](TCustomForm& f, std::string v) { f.Font.Name = std::move(v); });
        intProperty<TCustomForm>(c, "Font.Height", [](TCustomForm& f, int v) { f.Font.Height = v; });
        colorProperty<TCustomForm>(c, "Font.Color", [](TCustomForm& f, core::Color v) { f.Font.Color = v; });
        notifyEvent(c, "OnCreate", &TCustomForm::OnCreate);
        notifyEvent(c, "OnShow", &TCustomForm::OnShow);
        ignored(c, {"Font.Charset", "Font.Style", "OldCreateOrder", "PixelsPerInch", "TextHeight"});
        return c;
    }();
    return info;
}

// ---- TApplication ----

bool ShowWindow(TApplicationWindow* w, int cmd) {
    bool was = w->visible;
    w->visible = cmd != swHide;
    if (Application && was != w->visible) Application->taskbarChanged();
    return was;
}

TApplication::TApplication() : TComponent(nullptr) { Application = this; }

// The icon's group MAINICON holds the 32-pixel images of few colours that
// the Windows program carries; MAINICON@N one of 32 bits with alpha drawn
// for N times the density (1 too), where the program has them.
void TApplication::Initialize() {
    const core::ResourceLookup lookup = [](std::string_view type, std::string_view name) {
        return platform::current().findResource(type, name);
    };
    Icon = core::loadIcon(lookup, "MAINICON@1");
    if (!Icon) Icon = core::loadIcon(lookup, "MAINICON");
    const int scale = platform::current().screen().scale;
    if (int picked = densityDrawnFor("GROUP_ICON", "MAINICON", scale); picked > 1)
        LargeIcon = core::loadIcon(lookup, drawnName("MAINICON", picked));
}

void TApplication::taskbarChanged() {
    if (mainForm_ && mainForm_->HandleAllocated()) mainForm_->Handle().setSkipTaskbar(!appWindow_.visible);
}

void TApplication::Run() {
    if (!mainForm_ || terminated_) return;
    appWindow_.visible = true;  // shown with the first form; a show handler may hide it again
    mainForm_->Show();
    if (!terminated_) platform::current().run();
}

void TApplication::Terminate() {
    terminated_ = true;
    platform::current().quit();
}

void TApplication::ShowException(const std::exception& e) {
    std::string msg = e.what();
    if (!msg.empty() && static_cast<unsigned char>(msg.back()) > '.') msg += '.';
    platform::current().messageBox(Title, msg, platform::MessageIcon::Error);
}

}  // namespace vcl
