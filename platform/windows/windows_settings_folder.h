// Where the settings file lives on Windows: beside the program, or for a copy
// the installer put in place, in the user's roaming application data.
#pragma once
#include <string>

namespace platform::windows {

// The executable's folder, with its trailing "\\" (or ":"); empty when the
// system does not say.
std::string executableFolder();

// The file the installer writes beside the program to mark an installed copy;
// the program only looks whether it is there, the uninstaller removes it.
inline constexpr char installedMarker[] = "Velmora.installed";

// The user's roaming application data (FOLDERID_RoamingAppData, %APPDATA%),
// with its trailing "\\"; made first when `create` and missing; empty when
// the system does not say.
std::string roamingAppData(bool create);

// The settings folder of a copy of the program in `programFolder`: that folder
// itself, or, when it holds installedMarker and `roaming` is known, roaming's
// "Velmora\\", made when `create` and missing (it takes its parent's access:
// in the user's profile, the user's own). One that cannot be made fails at
// the write, with the program's usual box.
std::string settingsFolder(const std::string& programFolder, const std::string& roaming, bool create);

// That of the running program.
std::string settingsFolder(bool create);

}  // namespace platform::windows
