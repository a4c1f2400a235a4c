// The user's display languages on Windows.
#pragma once
#include <string>
#include <vector>

namespace platform::windows {

// The display languages the user chose, most wanted first, named as the
// catalogs are ("de-DE" as "de_DE"); empty when the system names none.
std::vector<std::string> userLanguages();

}  // namespace platform::windows
