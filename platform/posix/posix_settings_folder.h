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

// Makes `folder` and each missing parent, new ones for the owner only (0700),
// following only the links of the user or of root (platform/posix/posix_trusted_path.h).
// False when a part cannot be made, is not a folder or is another user's link.
bool makeFolders(const std::string& folder);

}  // namespace platform::posix
