// The settings folder on Windows.
// Implements: the executable's folder from its full name (GetModuleFileNameW),
// however long the path. Lacks: a folder of the user's (the program keeps no
// settings elsewhere).
#include "platform/windows/windows_settings_folder.h"

#include <windows.h>

#include "core/path_text.h"
#include "platform/windows/windows_wide.h"

namespace platform::windows {

// Its full name up to and including the last "\\" or ":".
std::string executableFolder() {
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

}  // namespace platform::windows
