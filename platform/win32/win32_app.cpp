/*
 * Keeps a map of repeating timers and runs them through one owner window, which is created on
 * first use and whose procedure receives their WM_TIMER messages. Starting a timer stores its
 * callback and sets a system timer under the same id; each message runs the callback, then sets
 * the next delay from the wall clock. That same procedure counts settings announcements. The map
 * and the count have no lock.
 */
#include "platform/win32/win32_app.h"

#include <map>

#include "platform/windows/windows_clock.h"

namespace platform::win32 {

namespace {

struct Timer {
    int interval;
    std::function<void()> tick;
};

std::map<TimerId, Timer>& timers() {
    static std::map<TimerId, Timer> t;
    return t;
}

// One-shot system timers, set anew after each tick for the next multiple of
// the interval: ticks that fell due while the program was busy are not made up.
void schedule(TimerId id, int interval) {
    long long now = windows::wallClockMs();
    // With interval 1000 and now 12345 the delay is 1000 - 345 + 1 = 656, so the tick falls due at
    // 13001, just past the multiple.
    UINT delay = UINT(interval - now % interval + 1);
    SetTimer(ownerWindow(), UINT_PTR(id), delay, nullptr);
}

void runTimer(TimerId id) {
    // System timers repeat, so this one is ended first; a tick that opens a modal loop is not
    // entered again by its own timer.
    KillTimer(ownerWindow(), UINT_PTR(id));
    auto it = timers().find(id);
    // A WM_TIMER already queued when the timer was stopped still arrives here and finds no entry.
    if (it == timers().end()) return;
    int interval = it->second.interval;
    std::function<void()> tick = it->second.tick;  // the tick may stop its own timer
    tick();
    if (timers().count(id)) schedule(id, interval);
}

unsigned announcedChanges = 0;

LRESULT CALLBACK ownerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER) {
        runTimer(TimerId(wp));
        return 0;
    }
    if (msg == WM_SETTINGCHANGE) ++announcedChanges;
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

unsigned settingsChanges() { return announcedChanges; }

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

const wchar_t* windowClass(WNDPROC windowProc) {
    // Registered once: the first call's windowProc stays in force, and later calls only get the
    // name back.
    static const wchar_t* name = [&] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.style = CS_DBLCLKS;
        c.lpfnWndProc = windowProc;
        c.hInstance = instance();
        c.hIcon = LoadIconW(instance(), L"MAINICON");
        c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        c.lpszClassName = L"VelmoraWindow";
        RegisterClassExW(&c);
        return c.lpszClassName;
    }();
    return name;
}

HWND ownerWindow() {
    static HWND owner = [] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = ownerProc;
        c.hInstance = instance();
        c.hIcon = LoadIconW(instance(), L"MAINICON");
        c.lpszClassName = L"VelmoraApplication";
        RegisterClassExW(&c);
        // The caption and the system menu make its taskbar button an ordinary one.
        return CreateWindowExW(0, c.lpszClassName, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                               GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                               nullptr, nullptr, instance(), nullptr);
    }();
    return owner;
}

void showTaskbarButton(bool show, const std::wstring& title) {
    HWND owner = ownerWindow();
    if (show) SetWindowTextW(owner, title.c_str());
    if (bool(IsWindowVisible(owner)) != show) ShowWindow(owner, show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

TimerId startTimer(int intervalMs, std::function<void()> tick) {
    static TimerId next = 1;
    TimerId id = next++;
    // Zero or less becomes 1, since schedule divides by the interval.
    int interval = intervalMs > 0 ? intervalMs : 1;
    timers()[id] = {interval, std::move(tick)};
    schedule(id, interval);
    return id;
}

void stopTimer(TimerId id) {
    timers().erase(id);
    KillTimer(ownerWindow(), UINT_PTR(id));
}

}  // namespace platform::win32
