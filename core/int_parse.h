// Reading a signed 32-bit integer from a settings value.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace core {

// Decimal or hexadecimal ("$", "x", "X", "0x", "0X" markers) with leading
// blanks and one sign; empty when the text breaks a rule.
std::optional<std::int32_t> parseInteger(std::string_view text);

// The settings file's reading of a value: "0x"/"0X" become "$" when the text is
// longer than two characters, then parseInteger, def otherwise.
std::int32_t readInteger(std::string_view text, std::int32_t def);

}  // namespace core
