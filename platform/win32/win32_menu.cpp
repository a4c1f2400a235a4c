// Popup menu of the Windows backend: the system's own (TrackPopupMenu).
// Implements: separators, check marks, disabled items, submenus, the menu's
// owner brought to the front so that a click elsewhere closes it, the first
// item highlighted at once in a menu the keyboard opened. The loop's timers
// go on while it is open (win32_event_loop).
// Lacks: nothing the seam's menu items carry.
#include "platform/win32/win32_menu.h"

#include <windows.h>

#include "platform/win32/win32_window.h"
#include "platform/windows/windows_wide.h"

namespace platform::win32 {

namespace {

HMENU buildMenu(const std::vector<MenuItem>& items) {
    HMENU m = CreatePopupMenu();
    for (const MenuItem& i : items) {
        if (i.caption == "-") {
            AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::wstring caption = windows::widen(i.caption);
        UINT flags = MF_STRING | (i.checked ? MF_CHECKED : MF_UNCHECKED) | (i.enabled ? MF_ENABLED : MF_GRAYED);
        if (!i.items.empty())
            AppendMenuW(m, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(buildMenu(i.items)), caption.c_str());
        else
            AppendMenuW(m, flags, UINT_PTR(i.id), caption.c_str());
    }
    return m;
}

}  // namespace

int runPopupMenu(const std::vector<MenuItem>& items, core::Point at, OpenedBy by) {
    HMENU menu = buildMenu(items);
    HWND owner = activeProgramWindow();
    if (!owner) owner = ownerWindow();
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

}  // namespace platform::win32
