// JPEG decompression through libjpeg, for the JPEG picture class: the header
// alone for a picture's size, or the whole picture into a 24-bit surface.
// Both throw vcl::EInvalidGraphic on data libjpeg cannot decode; nothing is
// printed and the process never exits on bad data.
#pragma once
#include <cstdint>
#include <span>

#include "core/geometry.h"
#include "core/surface.h"

namespace vcl::jpeg {

constexpr int kQuantizedColors = 236;  // palette size on displays of 8 bits or fewer

// Parses the markers up to the first scan; decodes no image data.
core::Size readHeader(std::span<const std::uint8_t> bytes);

// Floating-point inverse DCT, RGB out (grayscale is widened), at full scale,
// or at `size` when it is given (a picture shown at a higher density): libjpeg
// scales in its inverse DCT (scale_num / scale_denom, up to 2x), which draws
// the picture from its frequencies rather than repeating pixels; what remains
// to reach `size` exactly (beyond 2x, or a size off the DCT's steps) is taken
// by nearest pixel.
// With quantize236, libjpeg's two-pass quantiser with Floyd-Steinberg dither
// picks the palette and each pixel is stored as its palette colour.
// A premature end of data is an error; other corrupt-data warnings are
// survived the way libjpeg recovers from them (restart markers resync).
core::Surface decode(std::span<const std::uint8_t> bytes, bool quantize236, core::Size size = {});

}  // namespace vcl::jpeg
