// Where the settings file lives on Windows: beside the program.
#pragma once
#include <string>

namespace platform::windows {

// The executable's folder, with its trailing "\\" (or ":"); empty when the
// system does not say.
std::string executableFolder();

}  // namespace platform::windows
