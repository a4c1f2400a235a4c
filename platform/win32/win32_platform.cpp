// platform::current() for Windows.
// Implements: every Platform member on the system's own services: windows
// (win32_window), window-message timers on the wall clock's multiples
// (win32_app), the message loop, TrackPopupMenu (one a key opened starts on
// its first item), MessageBox, the cursor,
// screen and monitor facts, GDI text extents; from platform/win32/system the
// sound resource played by PlaySound, the local time and the time format
// (read again when the system announces changed settings);
// the environment and the settings folder (the executable's) through the
// wide-character functions.
#include "core/language_tag.h"
#include "core/path_text.h"
#include "platform/platform.h"
#include "platform/win32/system/clock.h"
#include "platform/win32/system/profile_file.h"
#include "platform/win32/system/resources.h"
#include "platform/win32/system/sound.h"
#include "platform/win32/system/wide.h"
#include "platform/win32/win32_app.h"
#include "platform/win32/win32_painter.h"
#include "platform/win32/win32_window.h"

#include <windows.h>

#include <cwchar>

namespace platform {

namespace {

using win32::narrow;
using win32::widen;

HMENU buildMenu(const std::vector<MenuItem>& items) {
    HMENU m = CreatePopupMenu();
    for (const MenuItem& i : items) {
        if (i.caption == "-") {
            AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::wstring caption = widen(i.caption);
        UINT flags = MF_STRING | (i.checked ? MF_CHECKED : MF_UNCHECKED) | (i.enabled ? MF_ENABLED : MF_GRAYED);
        if (!i.items.empty())
            AppendMenuW(m, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(buildMenu(i.items)), caption.c_str());
        else
            AppendMenuW(m, flags, UINT_PTR(i.id), caption.c_str());
    }
    return m;
}

BOOL CALLBACK addMonitor(HMONITOR m, HDC, LPRECT, LPARAM out) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(m, &mi))
        reinterpret_cast<std::vector<Monitor>*>(out)->push_back(
            {{mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right, mi.rcMonitor.bottom}});
    return TRUE;
}

class PlatformWin32 final : public Platform {
public:
    std::unique_ptr<Window> createWindow(const WindowParams& p, WindowEvents& events) override {
        return std::make_unique<win32::WindowWin32>(p, events);
    }
    TimerId startTimer(int intervalMs, std::function<void()> tick) override {
        return win32::startTimer(intervalMs, std::move(tick));
    }
    void stopTimer(TimerId id) override { win32::stopTimer(id); }

    void run() override {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    void quit() override { PostQuitMessage(0); }

    int popupMenu(const std::vector<MenuItem>& items, core::Point at, OpenedBy by) override {
        HMENU menu = buildMenu(items);
        HWND owner = win32::activeProgramWindow();
        if (!owner) owner = win32::ownerWindow();
        // The menu's owner must be in front, or a click elsewhere would not close the menu.
        SetForegroundWindow(owner);
        // The menu's loop reads the queue from its start: a Down waiting there
        // highlights the first item, as the system does for a menu it opens by a key.
        if (by == OpenedBy::Keyboard) PostMessageW(owner, WM_KEYDOWN, VK_DOWN, 1);
        int chosen = int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                                        at.x, at.y, 0, owner, nullptr));
        PostMessageW(owner, WM_NULL, 0, 0);
        DestroyMenu(menu);
        return chosen;
    }

    void messageBox(const std::string& title, const std::string& text, MessageIcon icon) override {
        MessageBoxW(win32::activeProgramWindow(), widen(text).c_str(), widen(title).c_str(),
                    MB_OK | (icon == MessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION));
    }

    core::Point cursorPos() override {
        POINT p{};
        GetCursorPos(&p);
        return {p.x, p.y};
    }

    ScreenInfo screen() override {
        ScreenInfo s;
        s.size = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        HDC dc = GetDC(nullptr);
        s.depth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
        ReleaseDC(nullptr, dc);
        EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&s.monitors));
        if (s.monitors.empty()) s.monitors.push_back({{0, 0, s.size.width, s.size.height}});
        return s;
    }

    core::Size textExtent(const Font& f, std::string_view utf8) override {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, win32::font(f));
        std::wstring text = widen(utf8);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        DeleteDC(dc);
        return {size.cx, tm.tmHeight};
    }

    void playSound(std::string_view resourceName) override { win32::playResource(resourceName); }
    LocalTime localTime() override { return win32::readLocalTime(); }
    // The locale's settings as read at the first call, and again after each
    // change the system announces (the owner window hears of it from then on).
    core::TimeFormatSettings timeFormat() override {
        win32::ownerWindow();
        if (!format_ || formatAt_ != win32::settingsChanges()) {
            formatAt_ = win32::settingsChanges();
            format_ = win32::readTimeFormat();
        }
        return *format_;
    }

    std::optional<std::string> getEnv(const std::string& name) override {
        std::wstring n = widen(name);
        SetLastError(ERROR_SUCCESS);
        DWORD size = GetEnvironmentVariableW(n.c_str(), nullptr, 0);
        if (size == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        std::wstring v(size, L'\0');
        DWORD got = GetEnvironmentVariableW(n.c_str(), v.data(), size);
        v.resize(got < size ? got : 0);
        return narrow(v);
    }
    void setEnv(const std::string& name, const std::string& value) override {
        SetEnvironmentVariableW(widen(name).c_str(), widen(value).c_str());
    }
    // The executable's folder: its full name (GetModuleFileNameW) up to and
    // including the last "\\" or ":". The program keeps no settings elsewhere.
    std::string settingsFolder(bool) override {
        std::wstring path(MAX_PATH, L'\0');
        for (;;) {
            DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
            if (n == 0) return {};
            if (n < path.size()) {
                path.resize(n);
                break;
            }
            path.resize(path.size() * 2);  // a long path: again, with room for it
        }
        return narrow(core::folderOf(path, L"\\:"));
    }
    core::profile::file::Layer& files() override { return win32::files(); }
    // The display languages the user chose, most wanted first ("de-DE"),
    // named as the catalogs are ("de_DE").
    std::vector<std::string> userLanguages() override {
        ULONG count = 0, size = 0;
        if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) return {};
        std::wstring names(size, L'\0');
        if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) return {};
        std::vector<std::string> out;
        for (const wchar_t* p = names.c_str(); *p; p += std::wcslen(p) + 1)
            if (std::string name = core::catalogName(narrow(p)); !name.empty()) out.push_back(name);
        return out;
    }
    std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name) override {
        return win32::findResource(type, name);
    }
    void releaseResource(std::span<const std::uint8_t> bytes) override { win32::releaseResource(bytes); }

private:
    std::optional<core::TimeFormatSettings> format_;
    unsigned formatAt_ = 0;
};

}  // namespace

Platform& current() {
    static PlatformWin32 instance;
    return instance;
}

}  // namespace platform
