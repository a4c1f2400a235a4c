// The headless backend's folder services for an installed copy
// (platform/posix/settings_folder.h) that the POSIX file holds with the
// password database and mkdir, which Windows has not, in standard C++ for
// the Windows build's test programs. The folder's rule itself is shared
// (platform/posix/config_folder.cpp).
#include <filesystem>

#include "platform/posix/settings_folder.h"

namespace platform::posix {

std::string homeFolder(const char* home) { return home && home[0] == '/' ? home : "/"; }

bool makeFolders(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}

}  // namespace platform::posix
