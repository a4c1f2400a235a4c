// Embedded resources on Windows: the resource script binds them into the
// executable, and the system's own lookup finds them (FindResource,
// LoadResource, LockResource). The bytes stay in the mapped image.
// Implements: findResource and releaseResource, numbered and named types and
// names. Lacks: other modules' resources.
#include <windows.h>

#include <string>

#include "platform/windows/windows_resources.h"
#include "platform/windows/windows_wide.h"

namespace platform::windows {

namespace {
// The script's type names; the system's numbered types where it has one.
const wchar_t* systemType(std::string_view type, std::wstring& named) {
    if (type == "RCDATA") return MAKEINTRESOURCEW(10);
    if (type == "ICON") return MAKEINTRESOURCEW(3);
    if (type == "GROUP_ICON") return MAKEINTRESOURCEW(14);
    named = widen(type);
    return named.c_str();
}

// A name of digits only is a numbered resource ("#1"), as the script writes icon ids.
std::wstring systemName(std::string_view name) {
    bool digits = !name.empty() && name.size() < 6;
    for (char c : name) digits = digits && c >= '0' && c <= '9';
    return digits ? L"#" + widen(name) : widen(name);
}
}  // namespace

std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name) {
    if (type.empty() || name.empty()) return {};
    HMODULE self = GetModuleHandleW(nullptr);
    std::wstring typeName, resName = systemName(name);
    HRSRC info = FindResourceW(self, resName.c_str(), systemType(type, typeName));
    if (!info) return {};
    HGLOBAL loaded = LoadResource(self, info);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {};
    return {static_cast<const std::uint8_t*>(bytes), SizeofResource(self, info)};
}

void releaseResource(std::span<const std::uint8_t> bytes) {
    // Unlocking pages that were never locked takes them out of the working
    // set; the image maps them back from the file if they are read again.
    if (!bytes.empty()) VirtualUnlock(const_cast<std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace platform::windows
