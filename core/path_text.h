// Paths as text: the one rule for a file's folder, whatever the system's
// separators.
#pragma once
#include <string>
#include <string_view>

namespace core {

namespace detail {
template <class Char>
std::basic_string<Char> folderOf(std::basic_string_view<Char> path, std::basic_string_view<Char> separators) {
    std::size_t cut = path.find_last_of(separators);
    return cut == path.npos ? std::basic_string<Char>() : std::basic_string<Char>(path.substr(0, cut + 1));
}
}  // namespace detail

// Everything of path up to and including its last separator (any character
// of separators: "/" on POSIX, "\\/:" or "\\:" on Windows); empty for a
// bare name.
inline std::string folderOf(std::string_view path, std::string_view separators) {
    return detail::folderOf(path, separators);
}
inline std::wstring folderOf(std::wstring_view path, std::wstring_view separators) {
    return detail::folderOf(path, separators);
}

}  // namespace core
