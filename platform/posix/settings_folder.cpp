/*
 * Works out the program's own folder and the user's home from what the system reports, and creates
 * a folder path from its topmost part down.
 */
#include "platform/posix/settings_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform::posix {
namespace {

bool absolute(const char* path) { return path && path[0] == '/'; }

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string executableFolder() {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from n; a result that fills the
    // buffer may be cut short and counts as failure.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return {};
    std::string exe(buf, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1);
}

std::string homeFolder(const char* home) {
    if (absolute(home)) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && absolute(pw->pw_dir)) return pw->pw_dir;
    return "/";
}

bool makeFolders(const std::string& folder) {
    std::size_t end = 0;
    do {
        // "/a/b/" gives "/a", then "/a/b": the search starts past the leading slash, and a
        // trailing one ends the loop.
        end = folder.find('/', end + 1);
        std::string part = folder.substr(0, end);  // each parent in turn, then the whole
        if (!isFolder(part) && ::mkdir(part.c_str(), 0700) != 0 && !(errno == EEXIST && isFolder(part)))
            return false;
    } while (end != std::string::npos && end + 1 < folder.size());
    return true;
}

}  // namespace platform::posix
