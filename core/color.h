// Colours as 24-bit RGB values packed red-low (0x00BBGGRR), the way the
// window system's colour references hold them.
#pragma once
#include <cstdint>

namespace core {

using Color = std::uint32_t;

constexpr Color kNoColor = 0xFFFFFFFFu;  // what a read outside a surface gives

constexpr Color rgb(unsigned r, unsigned g, unsigned b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr unsigned red(Color c) { return c & 0xFF; }
constexpr unsigned green(Color c) { return (c >> 8) & 0xFF; }
constexpr unsigned blue(Color c) { return (c >> 16) & 0xFF; }

}  // namespace core
