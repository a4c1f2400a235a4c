// The clock's density factor: how many screen pixels stand for one pixel of
// its layout and pictures, which are drawn for 96 pixels per inch.
#pragma once
#include <optional>
#include <span>
#include <string_view>

namespace core {

constexpr int kMaxDisplayScale = 8;  // a 768-dpi screen; beyond it the watch would not fit a screen

// From the X resource database's text (the root window's RESOURCE_MANAGER,
// "name:\tvalue" lines) and the GDK_SCALE environment value, either missing:
// GDK_SCALE wins when it is a positive integer (surrounding blanks allowed);
// otherwise round(Xft.dpi / 96), halves rounded up, at least 1; otherwise 1.
// Values that are not numbers are ignored; the result is at most kMaxDisplayScale.
int displayScale(std::optional<std::string_view> resourceManager, std::optional<std::string_view> gdkScale);

// Of the densities a picture is drawn for (`drawn`, not empty), the one to
// show at `scale`: the nearest at or above it, which scales down exactly;
// above them all, the largest that divides scale (whole pixels repeated
// evenly), else the largest.
int pictureDensityFor(int scale, std::span<const int> drawn);

}  // namespace core
