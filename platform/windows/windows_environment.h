// The process's environment through the wide-character functions.
#pragma once
#include <optional>
#include <string>

namespace platform::windows {

// The variable's value in UTF-8; nothing when it is not set (an empty value is
// set, and empty).
std::optional<std::string> readEnv(const std::string& name);
void writeEnv(const std::string& name, const std::string& value);

}  // namespace platform::windows
