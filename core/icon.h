// Icon images as icon resources store them: a bitmap info header of double
// height, a colour table, the colour bitmap and a 1-bit mask.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/resources.h"

namespace core {

struct IconImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;  // top row first; alpha 0 where the mask hides the pixel
};

// Empty when the bytes are no icon image of 1, 4, 8, 24 or 32 bits per pixel.
std::optional<IconImage> decodeIconImage(std::span<const std::uint8_t> bytes);

// The first image of an embedded icon group with the most colours: a group
// lists the size it is mostly shown at first (the program's, 32 pixels).
// The group and its images are found with `find`.
std::optional<IconImage> loadIcon(const ResourceLookup& find, std::string_view groupName);

}  // namespace core
