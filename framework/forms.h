// Forms and the application object. A form owns its top-level window, which
// it creates on first need; it paints its windowless controls in order and
// routes mouse input to them by hit test.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "framework/controls.h"
#include "platform/platform.h"

namespace vcl {

class TCustomForm : public TWinControl, private platform::WindowEvents {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;
    static ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    std::string ResourceName() const;         // the class name in capitals: "TFORM1"
    enum TPosition { poDesigned, poScreenCenter } Position = poDesigned;

    std::string Caption;
    TBorderStyle BorderStyle = TBorderStyle::bsSizeable;
    core::Color Color = clBtnFace;
    TFont Font;
    TNotifyEvent OnCreate, OnShow;

    // Builds the form from the description stored under its class name, then
    // runs OnCreate. Called by TApplication::CreateForm.
    void LoadFromResource(const std::string& resourceName);

    // The window; created here when it does not exist yet.
    platform::Window& Handle();
    bool HandleAllocated() const { return window_ != nullptr; }

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool v) override;
    void Show();
    void Hide() { SetVisible(false); }
    void BringToFront();
    void Close();

    // Window geometry and region, in the window system's terms.
    core::Rect GetWindowRect();                 // outer rectangle, screen coordinates
    core::Rect GetClientRect();                 // (0, 0, client width, client height)
    std::optional<core::Region> GetWindowRgn() const;  // the region last set, nothing when none
    void SetWindowRgn(const core::Region* r);   // the form and the window keep a copy

    void InvalidateRect(const core::Rect& r) override;
    void UpdateNow() override;
    void ReleaseCapture();
    // The system's move loop, as if the caption bar had been grabbed.
    void SystemMove();

    bool ApplicationWindowHidden() const;

    // A key pressed while the form's window has the focus; Key set to 0 is
    // taken. The menu keys are not passed: they open the context menu.
    virtual void KeyDown(unsigned short& /*Key*/, TShiftState /*Shift*/) {}

protected:
    virtual void DoShow();

private:
    std::unique_ptr<platform::Window> window_;
    std::optional<core::Region> region_;  // what SetWindowRgn gave the window
    TControl* capture_ = nullptr;     // gets all mouse input while the left button is held
    TControl* pressed_ = nullptr;     // where the last press went, for clicks
    platform::MouseEvent lastPress_;
    bool centred_ = false;             // centring is done at the first show only
    bool moveRan_ = false;             // a system move ran inside the last press's handlers
    bool swallowRelease_ = false;      // the next release was the move loop's
    std::string resourceName_;         // the description it was read from
    int scale_ = 1;                    // the density it was read for
    // Reads the description drawn for the density nearest `scale` (NAME@N),
    // or again over what it made (`again`).
    void readDescription(int scale, bool again);
    void centreOnActiveMonitor();

    void onPaint(platform::Painter& p, const core::Rect& dirty) override;
    void onMouse(const platform::MouseEvent& e) override;
    void onMoved(core::Point outerTopLeft) override;
    void onCloseRequest() override;
    void onContextKey() override;
    void onKey(const platform::KeyEvent& e) override;
    void onScaleChanged() override;
    void dispatchPress(TControl* c, const platform::MouseEvent& e);
    void dispatchRelease(TControl* c, const platform::MouseEvent& e);
    void contextPopup(TControl* c, core::Point root, platform::OpenedBy by);
};

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// The window that in the window system's terms carries the program's taskbar
// button. Our forms take its place: while it is hidden, no form has a taskbar entry.
struct TApplicationWindow {
    bool visible = false;
};
// Named in the framework's manner, not as the system's SW_ macros, so that this
// header compiles beside <windows.h>; the values are the system's.
enum TShowCommand { swHide = 0, swShow = 5 };
bool ShowWindow(TApplicationWindow* w, int cmd);

class TApplication : public TComponent {
public:
    TApplication();
    void Initialize();
    std::optional<core::IconImage> Icon;  // given to every form's window
    // On a screen of higher density: the icon drawn for it, given beside Icon.
    std::optional<core::IconImage> LargeIcon;
    std::string Title;
    TCustomForm* MainForm() const { return mainForm_; }
    TApplicationWindow* Handle() { return &appWindow_; }

    // Makes a form of class T; ref refers to it already while it is being built.
    template <class T>
    void CreateForm(T*& ref) {
        T* f = new T(this);
        ref = f;
        if (!mainForm_) mainForm_ = f;
        f->LoadFromResource(f->ResourceName());
    }
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The error box for an exception that left an event handler.
    void ShowException(const std::exception& e);
    // Runs fn; an exception it raises is shown, and the program goes on.
    template <class F>
    void Guard(F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            ShowException(e);
        }
    }
    void taskbarChanged();

private:
    TCustomForm* mainForm_ = nullptr;
    TApplicationWindow appWindow_;
    bool terminated_ = false;
};

extern TApplication* Application;

}  // namespace vcl
