// The POSIX desktops' rules over environment values, as text: which
// languages messages are wanted in (as gettext reads them) and where an
// application keeps its configuration (the XDG base directories). Standard
// C++, so that the headless backend applies the same rules on any system.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace core {

using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

// LANGUAGE (a colon list, empty entries skipped) unless the locale is C or
// POSIX, else the locale of LC_ALL, LC_MESSAGES or LANG (the first set and
// not empty); names as they are given (de_AT.UTF-8@euro). Empty under the C
// locale: the source texts.
std::vector<std::string> messageLanguages(const EnvLookup& env);

// The configuration folder of `app`, with its trailing "/":
// $XDG_CONFIG_HOME/app/ when that variable is an absolute path, else
// <home>/.config/app/ (a relative or empty variable is ignored).
std::string configFolder(const char* xdgConfigHome, const std::string& home, const std::string& app);

}  // namespace core
