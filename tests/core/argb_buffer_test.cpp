// The compositor's ARGB pixels from a picture: opaque where the shape built
// from the picture's key colour holds, transparent where the key colour is.
#include "core/argb_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/shape_builder.h"

using core::Color;
using core::Rect;
using core::Region;
using core::rgb;
using core::Surface;

namespace {

constexpr Color Key = rgb(51, 102, 153);
constexpr Color Red = rgb(200, 10, 20);
constexpr Color Blue = rgb(1, 2, 250);

Surface picture(const std::vector<std::string>& rows) {
    Surface s(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) s.setPixel(x, y, rows[y][x] == 'K' ? Key : rows[y][x] == 'R' ? Red : Blue);
    return s;
}

std::uint32_t argbOf(Color c) { return 0xFF000000u | core::red(c) << 16 | core::green(c) << 8 | core::blue(c); }

}  // namespace

TEST(ArgbBuffer, AlphaIsZeroExactlyWhereThePictureHasTheKeyColour) {
    // The bottom-left pixel is the key, as the picture control takes it.
    Surface pic = picture({"KKRRKK",
                           "KRBBRK",
                           "RBBBBR",
                           "KRBBRK",
                           "KKRRKK"});
    Region shape = core::buildControlShape(pic, {pic.width(), pic.height()}, pic.bounds(), core::PixelFormat::Rgb24);
    std::vector<std::uint32_t> out(std::size_t(pic.width() * pic.height()), 0xDEADBEEFu);
    core::writeArgb(pic, &shape, pic.bounds(), out.data(), pic.width());
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            std::uint32_t got = out[std::size_t(y * pic.width() + x)];
            std::uint32_t want = pic.pixel(x, y) == Key ? 0u : argbOf(pic.pixel(x, y));  // 0: transparent black
            EXPECT_EQ(got, want);
        }
}

TEST(ArgbBuffer, OnlyTheRectangleAskedIsWrittenAndNoRegionIsOpaqueEverywhere) {
    Surface pic = picture({"RRRR", "RBBR", "RRRR"});
    const int stride = 6;  // rows wider than the picture, as a buffer's may be
    std::vector<std::uint32_t> out(std::size_t(stride * pic.height()), 7u);
    core::writeArgb(pic, nullptr, {1, 1, 3, 2}, out.data(), stride);
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < stride; ++x) {
            std::uint32_t got = out[std::size_t(y * stride + x)];
            bool inside = x >= 1 && x < 3 && y == 1;
            EXPECT_EQ(got, inside ? argbOf(Blue) : 7u) << x << "," << y;
        }
    // A rectangle reaching past the picture writes only the picture's pixels.
    core::writeArgb(pic, nullptr, {2, -5, 50, 50}, out.data(), stride);
    EXPECT_EQ(out[std::size_t(0 * stride + 3)], argbOf(Red));
    EXPECT_EQ(out[std::size_t(0 * stride + 4)], 7u);
}
