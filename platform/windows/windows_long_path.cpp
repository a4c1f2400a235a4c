// Implements: the "\\?\" form of long drive and UNC paths (windows_long_path.h).
// Lacks: resolving "." and ".." (the file layer passes the system's full path).
#include "platform/windows/windows_long_path.h"

#include <algorithm>

namespace platform::windows {
namespace {

bool separator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool letter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

std::wstring longPath(std::wstring path) {
    if (path.size() < kLongPathFrom) return path;
    // "\\?\", "\\.\" and "\??\" reach the system as written, so they stay so.
    bool device = separator(path[1]) && (path[2] == L'?' || path[2] == L'.');
    bool objects = path[1] == L'?' && path[2] == L'?';
    if (separator(path[0]) && (device || objects) && separator(path[3])) return path;
    bool drive = letter(path[0]) && path[1] == L':' && separator(path[2]);
    bool unc = separator(path[0]) && separator(path[1]) && !separator(path[2]);
    if (!drive && !unc) return path;  // relative, or rooted on the current drive
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return drive ? L"\\\\?\\" + path : L"\\\\?\\UNC" + path.substr(1);
}

}  // namespace platform::windows
