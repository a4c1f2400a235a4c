// The clock's density factor: how many screen pixels stand for one pixel of
// its layout and pictures, which are drawn for 96 pixels per inch.
#pragma once
#include <optional>
#include <span>
#include <string_view>

#include "core/geometry.h"

namespace core {

constexpr int kMaxDisplayScale = 8;  // the densest the pictures are drawn for (a 768-dpi screen)

// The clock's window at the base density (app/Unit1.dfm): at the factor it
// is s times that, which must fit the screen.
constexpr Size kClockExtent{186, 297};

// From the X resource database's text (the root window's RESOURCE_MANAGER,
// "name:\tvalue" lines) and the GDK_SCALE environment value, either missing:
// GDK_SCALE wins when it is a positive integer (surrounding blanks allowed);
// otherwise round(Xft.dpi / 96), halves rounded up; otherwise 1. Values that
// are not numbers are ignored; numbers of any size are taken, and capped.
// The factor is at most kMaxDisplayScale and at most the largest at which
// kClockExtent fits whole on one of `screens` (the monitors' sizes; none: no
// such limit), and at least 1.
int displayScale(std::optional<std::string_view> resourceManager, std::optional<std::string_view> gdkScale,
                 std::span<const Size> screens);

// The same rule for a system that gives its density as pixels per inch
// (Windows: the window's or the system's dpi): round(dpi / 96), halves
// rounded up, held to 1 ... kMaxDisplayScale and to what fits one of `screens`.
int dpiScale(int dpi, std::span<const Size> screens);

// The largest factor at which `extent` fits whole on one of `screens`, at
// least 1; kMaxDisplayScale when there are none.
int fittingScale(Size extent, std::span<const Size> screens);

// Of the densities a picture is drawn for (`drawn`, not empty), the one to
// show at `scale`: the nearest at or above it, which scales down exactly;
// above them all, the largest that divides scale (whole pixels repeated
// evenly), else the largest.
int pictureDensityFor(int scale, std::span<const int> drawn);

}  // namespace core
