// The headless backend's folder rules for an installed copy
// (platform/posix/settings_folder.h) in standard C++, for the Windows
// build's test programs: the POSIX file holds the password database and
// mkdir, which Windows has not. The rules are the same.
#include <filesystem>

#include "platform/posix/settings_folder.h"

namespace platform::posix {
namespace {
bool absolute(const char* path) { return path && path[0] == '/'; }

std::string withSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path != "/") path += '/';
    return path;
}
}  // namespace

std::string homeFolder(const char* home) { return absolute(home) ? home : "/"; }

std::string configFolder(const char* xdgConfigHome, const std::string& home, const std::string& app) {
    std::string base = absolute(xdgConfigHome) ? withSlash(xdgConfigHome) : withSlash(home) + ".config/";
    return base + app + "/";
}

bool makeFolders(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}

}  // namespace platform::posix
