// The user's display languages on Windows.
// Implements: GetUserPreferredUILanguages by name, in the user's order.
// Lacks: the thread's or the process's own choice (the program sets none).
#include "platform/windows/windows_languages.h"

#include <windows.h>

#include <cwchar>

#include "core/language_tag.h"
#include "platform/windows/windows_wide.h"

namespace platform::windows {

std::vector<std::string> userLanguages() {
    ULONG count = 0, size = 0;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) return {};
    std::wstring names(size, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) return {};
    std::vector<std::string> out;
    for (const wchar_t* p = names.c_str(); *p; p += std::wcslen(p) + 1)
        if (std::string name = core::catalogName(narrow(p)); !name.empty()) out.push_back(name);
    return out;
}

}  // namespace platform::windows
