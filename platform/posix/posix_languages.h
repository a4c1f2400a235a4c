// The user's languages for messages on POSIX systems, read from the
// environment as gettext reads it.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::posix {

using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

// LANGUAGE (a colon list, empty entries skipped) unless the locale is C or
// POSIX, else the locale of LC_ALL, LC_MESSAGES or LANG (the first set and
// not empty); names as they are given (de_AT.UTF-8@euro). Empty under the C
// locale: the source texts. Standard C++ over `env`, so the headless backend
// applies the same rules on any system.
std::vector<std::string> messageLanguages(const EnvLookup& env);

}  // namespace platform::posix
