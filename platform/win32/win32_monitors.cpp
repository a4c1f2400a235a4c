// The screen facts of the Windows backend.
// Implements: the primary screen's size (GetSystemMetrics), its bits per
// pixel, the monitors' rectangles (EnumDisplayMonitors), the density factor
// from the window's or the system's dpi (GetDpiForWindow, GetDpiForSystem
// where the system has them, the screen's LOGPIXELSX before), by the rule of
// the Linux program (core/display_scale).
// Lacks: nothing the seam's screen facts carry.
#include "platform/win32/win32_monitors.h"

#include <vector>

#include "core/display_scale.h"
#include "platform/win32/win32_window.h"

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

// Found at run time: Windows 8 and 8.1 have neither (the program runs there too).
template <typename F>
F user32Function(const char* name) {
    // Through the untyped function pointer the compiler takes as any.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

int dpiOf(HWND window) {
    using ForWindow = UINT(WINAPI*)(HWND);
    using ForSystem = UINT(WINAPI*)();
    static const ForWindow forWindow = user32Function<ForWindow>("GetDpiForWindow");
    static const ForSystem forSystem = user32Function<ForSystem>("GetDpiForSystem");
    UINT dpi = 0;
    if (window && forWindow) dpi = forWindow(window);
    if (!dpi && forSystem) dpi = forSystem();
    if (!dpi) {
        HDC dc = GetDC(nullptr);
        dpi = UINT(GetDeviceCaps(dc, LOGPIXELSX));
        ReleaseDC(nullptr, dc);
    }
    return dpi ? int(dpi) : USER_DEFAULT_SCREEN_DPI;
}

int metricAt(int index, int dpi) {
    using ForDpi = int(WINAPI*)(int, UINT);
    static const ForDpi forDpi = user32Function<ForDpi>("GetSystemMetricsForDpi");
    return forDpi ? forDpi(index, UINT(dpi)) : GetSystemMetrics(index);
}

ScreenInfo screenInfo() {
    ScreenInfo s;
    s.size = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HDC dc = GetDC(nullptr);
    s.depth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    ReleaseDC(nullptr, dc);
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&s.monitors));
    if (s.monitors.empty()) s.monitors.push_back({{0, 0, s.size.width, s.size.height}});
    std::vector<core::Size> sizes;
    for (const Monitor& m : s.monitors) sizes.push_back({m.area.width(), m.area.height()});
    s.scale = core::dpiScale(dpiOf(densityWindow()), sizes);
    return s;
}

}  // namespace platform::win32
