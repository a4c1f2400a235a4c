// What every window of the program shares: the module, the window class,
// the hidden owner window and the timers that run on it.
#pragma once
#include "platform/platform.h"

#include <windows.h>

#include <functional>
#include <string>

namespace platform::win32 {

HINSTANCE instance();

// The application's own window: hidden, it owns every top-level window of
// the program, so none of them has a taskbar button of its own. Shown, it
// carries the program's one button.
HWND ownerWindow();
void showTaskbarButton(bool show, const std::wstring& title);

// The class of the program's top-level windows; windowProc receives their messages.
const wchar_t* windowClass(WNDPROC windowProc);

// How many times the system has announced changed settings (WM_SETTINGCHANGE
// to the owner window, as to every top-level window) since the program
// started: what was read from them before is out of date when this moved.
unsigned settingsChanges();

// Repeating timers whose ticks land just after whole multiples of the interval
// on the wall clock. Window-message timers: the system's move loop, menus and
// message boxes keep them running.
TimerId startTimer(int intervalMs, std::function<void()> tick);
void stopTimer(TimerId id);

}  // namespace platform::win32
