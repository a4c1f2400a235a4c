// Message box of the Windows backend: the system's own (MessageBoxW).
// Implements: error and information icons, the text and title in any script
// (wide characters), owned by the program's active window so that it stays
// in front of it. The loop's timers go on while it is open (win32_event_loop).
// Lacks: buttons other than OK (the seam asks for none).
#include "platform/win32/win32_message_box.h"

#include <windows.h>

#include "platform/win32/win32_window.h"
#include "platform/windows/windows_wide.h"

namespace platform::win32 {

void runMessageBox(const std::string& title, const std::string& text, MessageIcon icon) {
    MessageBoxW(activeProgramWindow(), windows::widen(text).c_str(), windows::widen(title).c_str(),
                MB_OK | (icon == MessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace platform::win32
