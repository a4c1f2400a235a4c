// The profile-string service: reading and writing one value of an INI file.
// Sections in square brackets, key=value lines; names matched without
// regard to case. Writes keep every other byte of the file as it was and
// replace the file atomically.
#pragma once
#include <string>
#include <string_view>

namespace core::profile {

constexpr std::size_t kMaxValue = 2047;  // characters of a value returned at most

// The value of key in section, or def when the file, the section or the key
// is missing. Never creates the file.
std::string readString(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view def);

// Sets key in section to value, creating the file, the section or the key as
// needed. False when the write could not be made; the old file is then untouched.
bool writeString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value);

// Writes pending changes to disk. Writes are not cached, so this only reports success.
bool flush(const std::string& path);

}  // namespace core::profile
