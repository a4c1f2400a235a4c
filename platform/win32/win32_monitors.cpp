// The screen facts of the Windows backend.
// Implements: the primary screen's size (GetSystemMetrics), its bits per
// pixel, the monitors' rectangles (EnumDisplayMonitors).
// Lacks: a density factor (the program is not declared DPI-aware: the system
// scales its windows).
#include "platform/win32/win32_monitors.h"

#include <windows.h>

#include <vector>

namespace platform::win32 {

namespace {

BOOL CALLBACK addMonitor(HMONITOR m, HDC, LPRECT, LPARAM out) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(m, &mi))
        reinterpret_cast<std::vector<Monitor>*>(out)->push_back(
            {{mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right, mi.rcMonitor.bottom}});
    return TRUE;
}

}  // namespace

ScreenInfo screenInfo() {
    ScreenInfo s;
    s.size = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HDC dc = GetDC(nullptr);
    s.depth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    ReleaseDC(nullptr, dc);
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&s.monitors));
    if (s.monitors.empty()) s.monitors.push_back({{0, 0, s.size.width, s.size.height}});
    return s;
}

}  // namespace platform::win32
