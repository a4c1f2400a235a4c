// Paths past the system's old length limit, in the form that lifts it.
#pragma once
#include <string>

namespace platform::windows {

// Paths this long or longer are given the "\\?\" prefix: a folder's path
// must leave room for an 8.3 name within MAX_PATH (260), so 248 is where the
// directory functions start to refuse one.
constexpr std::size_t kLongPathFrom = 260 - 12;

// An absolute path of kLongPathFrom characters or more in the form without
// the length limit: "C:\..." as "\\?\C:\...", "\\server\share\..." as
// "\\?\UNC\server\share\...", with every "/" made "\" first (the system
// normalises no such path). Shorter, relative or already prefixed paths
// ("\\?\", "\\.\", "\??\") are given back as they are. Takes a full path:
// "." and ".." are not resolved here.
std::wstring longPath(std::wstring path);

}  // namespace platform::windows
