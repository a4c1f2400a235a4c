// A top-level Win32 window behind platform::Window, and what every window of
// the program shares: the module, the window class, the hidden owner window.
#pragma once
#include "platform/platform.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/win32_painter.h"

namespace platform::win32 {

class Win32Window final : public Window {
public:
    Win32Window(const WindowParams& p, WindowEvents& events);
    ~Win32Window() override;

    core::Rect bounds() const override;
    core::Rect actualBounds() override;
    core::Size clientSize() const override;
    void setBounds(const core::Rect& outer) override;
    void setSkipTaskbar(bool skip) override;
    void setIcons(const std::vector<core::IconImage>& icons) override;
    void setRegion(const core::Region* r) override;
    // The system's region of the window, read back (GetWindowRgn).
    std::optional<core::Region> region() const;
    void setVisible(bool visible) override;
    bool visible() const override;
    void raise() override;
    void invalidate(const core::Rect& r) override;
    void update() override;
    void setCursor(CursorKind c) override;
    void releaseCapture() override;
    void systemMove(const MouseEvent& press) override;

    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
    WindowEvents& events_;
    std::wstring title_;
    HCURSOR cursor_;
    HICON icons_[2] = {nullptr, nullptr};
    std::vector<core::IconImage> iconImages_;  // as given, for another density
    // The back buffer paints are drawn into, then copied to the screen.
    HDC bufferDc_ = nullptr;
    HBITMAP buffer_ = nullptr;
    HGDIOBJ bufferOld_ = nullptr;
    core::Size bufferSize_;
    ImageCache images_;

    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    void paint();
    void mouse(MouseEvent::Kind kind, Button b, bool doubleClick, WPARAM wp, LPARAM lp);
    void freeBuffer();
};

// The program's windows, for menus and message boxes that need an owner.
HWND activeProgramWindow();

// The window whose density the program's factor is: the one that has just
// changed monitors while the program hears of it, else the active one.
HWND densityWindow();

HINSTANCE instance();

// The application's own window: hidden, it owns every top-level window of
// the program, so none of them has a taskbar button of its own. Shown, it
// carries the program's one button. The loop's timers run on it.
HWND ownerWindow();
void showTaskbarButton(bool show, const std::wstring& title);

// The class of the program's top-level windows; windowProc receives their messages.
const wchar_t* windowClass(WNDPROC windowProc);

// How many times the system has announced changed settings (WM_SETTINGCHANGE
// to the owner window, as to every top-level window) since the program
// started: what was read from them before is out of date when this moved.
unsigned settingsChanges();

// The pointer's position on the screen.
core::Point cursorPos();

}  // namespace platform::win32
