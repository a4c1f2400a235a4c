// The rule for an installed copy's configuration folder: standard C++, so
// the Windows build's tests, whose headless backend models an installed
// copy too, take the same rule (tests/win32/headless_folders.cpp has the rest).
#include "platform/posix/settings_folder.h"

namespace platform::posix {
namespace {

// `path` with one trailing "/", however many it had.
std::string withSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path != "/") path += '/';
    return path;
}

}  // namespace

std::string configFolder(const char* xdgConfigHome, const std::string& home, const std::string& app) {
    bool absolute = xdgConfigHome && xdgConfigHome[0] == '/';
    std::string base = absolute ? withSlash(xdgConfigHome) : withSlash(home) + ".config/";
    return base + app + "/";
}

}  // namespace platform::posix
