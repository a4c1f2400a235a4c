// The settings folder on Windows.
// Implements: the executable's folder from its full name (GetModuleFileNameW),
// however long the path; the installed copy's mark beside it; the user's
// roaming application data (SHGetKnownFolderPath) and the program's folder in
// it, made at the first write. Lacks: nothing: the registry is never written.
#include "platform/windows/windows_settings_folder.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "core/path_text.h"
#include "platform/windows/windows_wide.h"

namespace platform::windows {
namespace {

bool isFile(const std::string& path) {
    DWORD a = GetFileAttributesW(widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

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

std::string roamingAppData(bool create) {
    PWSTR path = nullptr;
    DWORD flags = create ? KF_FLAG_CREATE : KF_FLAG_DEFAULT;
    HRESULT hr = SHGetKnownFolderPath(FOLDERID_RoamingAppData, flags, nullptr, &path);
    std::string folder = SUCCEEDED(hr) && path && *path ? narrow(path) : std::string();
    CoTaskMemFree(path);  // owed even when the call failed
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

std::string settingsFolder(const std::string& programFolder, const std::string& roaming, bool create) {
    if (roaming.empty() || !isFile(programFolder + installedMarker)) return programFolder;
    std::string folder = roaming + "Velmora\\";
    // Null security attributes: the folder inherits the profile's access.
    if (create) CreateDirectoryW(widen(folder).c_str(), nullptr);
    return folder;
}

std::string settingsFolder(bool create) {
    std::string program = executableFolder();
    // The roaming folder is asked for (and made) only for an installed copy.
    bool installed = isFile(program + installedMarker);
    return settingsFolder(program, installed ? roamingAppData(create) : std::string(), create);
}

}  // namespace platform::windows
