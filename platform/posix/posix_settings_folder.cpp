// The settings folder on POSIX systems.
// Implements: the executable's folder (/proc/self/exe), the user's home (HOME,
// else the password database), the folders made for an installed copy (0700,
// through posix_trusted_path's link rules). Lacks: the rule of the folder's
// name, which is the desktop's and portable (core/desktop_env).
#include "platform/posix/posix_settings_folder.h"
#include "platform/posix/posix_trusted_path.h"

#include "core/path_text.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>

namespace platform::posix {
namespace {

bool absolute(const char* path) { return path && path[0] == '/'; }

}  // namespace

std::string executableFolder() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return {};
    std::string exe(buf, static_cast<std::size_t>(n));
    return core::folderOf(exe, "/");
}

std::string homeFolder(const char* home) {
    if (absolute(home)) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && absolute(pw->pw_dir)) return pw->pw_dir;
    return "/";
}

bool makeFolders(const std::string& folder) { return openFolder(folder, true).get() >= 0; }

}  // namespace platform::posix
