// A picture's colours reduced to a palette of a few hundred entries, for
// screens whose pixels index a colour map (8 bits or fewer).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/color.h"

namespace core {

constexpr std::size_t kPictureColors = 236;  // a colour map of 256 less the 20 the desktop keeps

struct ReducedColors {
    std::vector<Color> palette;                     // at most the limit, no colour twice
    std::unordered_map<Color, std::uint16_t> slot;  // every colour of the picture -> its palette entry
};

// A picture with no more colours than `limit` keeps them exactly. Otherwise
// median cut: the colour box holding the most pixels times its widest
// channel is split at the pixel median of that channel until there are
// `limit` boxes; each box gives its pixel-weighted mean, and every colour
// is mapped to the palette entry nearest to it. Deterministic. `limit` >= 1.
ReducedColors reduceColors(std::span<const Color> pixels, std::size_t limit = kPictureColors);

}  // namespace core
