// Where the settings file lives on POSIX systems: beside the program, or in
// the user's configuration folder for an installed copy.
#pragma once
#include <string>

namespace platform::posix {

// The running executable's folder, from /proc/self/exe, with its trailing "/";
// empty when the system does not say.
std::string executableFolder();

// The user's home: `home` when it is an absolute path, else the password
// database's entry for the user, else "/".
std::string homeFolder(const char* home);

// The configuration folder of `app`, with its trailing "/":
// $XDG_CONFIG_HOME/app/ when that variable is an absolute path, else
// <home>/.config/app/ (a relative or empty variable is ignored).
std::string configFolder(const char* xdgConfigHome, const std::string& home, const std::string& app);

// Makes `folder` and each missing parent, new ones for the owner only (0700),
// following only the links of the user or of root (platform/posix/trusted_path.h).
// False when a part cannot be made, is not a folder or is another user's link.
bool makeFolders(const std::string& folder);

}  // namespace platform::posix
