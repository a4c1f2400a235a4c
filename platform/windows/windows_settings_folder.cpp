// The settings folder on Windows.
// Implements: the executable's folder from its full name (GetModuleFileNameW),
// however long the path. Lacks: a folder of the user's (the program keeps no
// settings elsewhere).
#include "platform/windows/windows_settings_folder.h"

#include <windows.h>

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
    std::size_t cut = path.find_last_of(L"\\:");
    return narrow(cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1));
}

}  // namespace platform::windows
