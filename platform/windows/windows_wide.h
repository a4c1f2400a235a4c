// UTF-8 inside the program, UTF-16 at the system's wide-character calls.
#pragma once
#include <string>
#include <string_view>

namespace platform::windows {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace platform::windows
