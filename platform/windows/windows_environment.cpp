// The environment on Windows.
// Implements: reading and setting a variable through GetEnvironmentVariableW
// and SetEnvironmentVariableW, so names and values keep every character.
// Lacks: removing a variable (the seam sets values only).
#include "platform/windows/windows_environment.h"

#include <windows.h>

#include "platform/windows/windows_wide.h"

namespace platform::windows {

std::optional<std::string> readEnv(const std::string& name) {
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

void writeEnv(const std::string& name, const std::string& value) {
    SetEnvironmentVariableW(widen(name).c_str(), widen(value).c_str());
}

}  // namespace platform::windows
