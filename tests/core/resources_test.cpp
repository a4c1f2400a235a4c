// The embedded resources as the program finds them: every fixed property of
// the laugh, the icon and the two pictures inside the form descriptions, and
// the room the watch's display window gives the readout at every density.
#include "tests/support/form_stream.h"
#include "tests/support/program_resources.h"
#include "core/time_text.h"

#include "core/color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t le16(Bytes b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t le32(Bytes b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
std::int32_t sle32(Bytes b, std::size_t at) { return static_cast<std::int32_t>(le32(b, at)); }
std::uint32_t be16(Bytes b, std::size_t at) { return b[at] << 8 | b[at + 1]; }
std::string text(Bytes b, std::size_t at, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), n);
}

struct Field {
    const char* name;
    std::size_t offset;
    int size;  // 2 or 4 bytes, little-endian
    std::uint32_t value;
};

void expectFields(Bytes b, std::size_t base, std::initializer_list<Field> fields) {
    for (const Field& f : fields) {
        ASSERT_LE(base + f.offset + f.size, b.size()) << f.name;
        std::uint32_t v = f.size == 2 ? le16(b, base + f.offset) : le32(b, base + f.offset);
        EXPECT_EQ(v, f.value) << f.name << " at " << base + f.offset;
    }
}

// ------------------------------------------------------------------ laugh

TEST(LaughSound, HeaderFieldsAreTheFixedOnes) {
    Bytes w = test::programResource("WAVE", "LAUGH");
    ASSERT_EQ(w.size(), 44776u);
    EXPECT_EQ(text(w, 0, 4), "RIFF");
    EXPECT_EQ(text(w, 8, 4), "WAVE");
    EXPECT_EQ(text(w, 12, 4), "fmt ");
    EXPECT_EQ(text(w, 36, 4), "data");
    expectFields(w, 0, {{"RIFF size", 4, 4, 44768},
                        {"fmt size", 16, 4, 16},
                        {"format tag", 20, 2, 1},
                        {"channels", 22, 2, 1},
                        {"samples per second", 24, 4, 11025},
                        {"bytes per second", 28, 4, 11025},
                        {"block align", 32, 2, 1},
                        {"bits per sample", 34, 2, 8},
                        {"data size", 40, 4, 44705}});
    EXPECT_EQ(le32(w, 4), w.size() - 8);
}

TEST(LaughSound, PadByteThenListChunkEndsTheFile) {
    Bytes w = test::programResource("WAVE", "LAUGH");
    ASSERT_EQ(w.size(), 44776u);
    std::size_t pad = 44 + 44705;
    EXPECT_EQ(w[pad], 0) << "pad byte after the odd data chunk";
    std::size_t list = pad + 1;
    EXPECT_EQ(text(w, list, 4), "LIST");
    EXPECT_EQ(list + 8 + le32(w, list + 4), w.size()) << "LIST is the last chunk";
    EXPECT_EQ(text(w, list + 8, 4), "INFO");
    EXPECT_EQ(text(w, list + 12, 4), "INAM");
}

TEST(LaughSound, IsAudibleLaughNotSilenceOrClipping) {
    Bytes w = test::programResource("WAVE", "LAUGH");
    ASSERT_EQ(w.size(), 44776u);
    Bytes s = w.subspan(44, 44705);
    // loudness in 1/10 s windows: bursts with quieter gaps between them
    int loud = 0, quiet = 0, clipped = 0;
    for (std::size_t at = 0; at + 1102 <= s.size(); at += 1102) {
        double sum = 0;
        for (std::size_t i = at; i < at + 1102; ++i) {
            double v = s[i] - 128.0;
            sum += v * v;
            clipped += s[i] == 0 || s[i] == 255;
        }
        double rms = std::sqrt(sum / 1102);
        loud += rms > 12;
        quiet += rms < 6;
    }
    EXPECT_GE(loud, 12) << "most of four seconds is laughing";
    EXPECT_GE(quiet, 2) << "breaks between the bursts";
    EXPECT_LT(clipped, 20);
    EXPECT_NEAR(s.size() / 11025.0, 4.055, 0.001);
}

// ------------------------------------------------------------------ icon

struct IconEntry {
    int colours, bpp;
    std::uint32_t bytes;
    int id;
};
constexpr IconEntry kIcons[] = {{2, 1, 304, 1}, {8, 4, 744, 2}, {16, 4, 744, 3}};

TEST(ProgramIcon, GroupDirectoryListsThreeImages) {
    Bytes g = test::programResource("GROUP_ICON", "MAINICON");
    ASSERT_EQ(g.size(), 48u);
    expectFields(g, 0, {{"reserved", 0, 2, 0}, {"type", 2, 2, 1}, {"count", 4, 2, 3}});
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        std::size_t e = 6 + 14 * i;
        EXPECT_EQ(g[e], 32);
        EXPECT_EQ(g[e + 1], 32);
        EXPECT_EQ(g[e + 2], kIcons[i].colours);
        EXPECT_EQ(g[e + 3], 0);
        expectFields(g, e, {{"planes", 4, 2, 1},
                            {"bit count", 6, 2, std::uint32_t(kIcons[i].bpp)},
                            {"bytes in resource", 8, 4, kIcons[i].bytes},
                            {"icon id", 12, 2, std::uint32_t(kIcons[i].id)}});
    }
}

// Each image: header, colour table, colour bitmap and mask; the watch in
// its palette, hidden pixels black in the bitmap. Where the watch is: the
// dial above the display window (white in black and white, else blue), the
// window itself black, the strap's top end dark in one colour and brown
// (red) in the others.
TEST(ProgramIcon, ImagesAreTheWatchInEachPalette) {
    for (const IconEntry& e : kIcons) {
        SCOPED_TRACE("icon " + std::to_string(e.id));
        Bytes im = test::programResource("ICON", std::to_string(e.id));
        ASSERT_EQ(im.size(), e.bytes);
        expectFields(im, 0, {{"header size", 0, 4, 40},
                             {"width", 4, 4, 32},
                             {"height: image and mask", 8, 4, 64},
                             {"planes", 12, 2, 1},
                             {"bits", 14, 2, std::uint32_t(e.bpp)},
                             {"compression", 16, 4, 0}});
        std::size_t table = 40, entries = e.bpp == 1 ? 2 : 16;
        std::size_t xor_at = table + 4 * entries, xor_stride = e.bpp == 1 ? 4 : 16;
        std::size_t mask_at = xor_at + 32 * xor_stride;
        ASSERT_EQ(mask_at + 32 * 4, im.size());
        auto hidden = [&](int x, int y) { return bool(im[mask_at + (31 - y) * 4 + x / 8] >> (7 - x % 8) & 1); };
        auto index = [&](int x, int y) {
            std::size_t row = xor_at + (31 - y) * xor_stride;
            return e.bpp == 1 ? im[row + x / 8] >> (7 - x % 8) & 1 : im[row + x / 2] >> (x % 2 ? 0 : 4) & 15;
        };
        auto colour = [&](int x, int y) { return core::rgb(im[table + 4 * index(x, y) + 2], im[table + 4 * index(x, y) + 1], im[table + 4 * index(x, y)]); };
        int opaque = 0, clear = 0, clearInked = 0;
        std::vector<bool> used(entries);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                (hidden(x, y) ? clear : opaque)++;
                clearInked += hidden(x, y) && index(x, y) != 0;
                if (!hidden(x, y)) used[index(x, y)] = true;
            }
        EXPECT_GT(opaque, 400) << "the watch fills much of the square";
        EXPECT_GT(clear, 300) << "the desktop shows round the case and beside the strap";
        EXPECT_TRUE(hidden(0, 0) && hidden(31, 31)) << "the corners show the desktop";
        EXPECT_EQ(clearInked, 0) << "transparent pixels are black in the colour bitmap";
        int colours = 0;
        for (bool u : used) colours += u;
        EXPECT_LE(colours, e.colours);
        EXPECT_GE(colours, e.bpp == 1 ? 2 : 6) << "the steel's and the dial's shades";

        int dial = 0, window = 0, strap = 0;
        for (int y = 10; y < 15; ++y)
            for (int x = 13; x < 18; ++x) {
                core::Color c = colour(x, y);
                dial += !hidden(x, y) && (e.bpp == 1 ? c == core::rgb(255, 255, 255) : core::blue(c) > core::red(c) + 100);
            }
        for (int y = 16; y < 18; ++y)
            for (int x = 11; x < 22; ++x) window += !hidden(x, y) && colour(x, y) == core::rgb(0, 0, 0);
        for (int x = 12; x < 19; ++x) {
            core::Color c = colour(x, 2);
            strap += !hidden(x, 2) && (e.bpp == 1 ? c == core::rgb(0, 0, 0) : core::red(c) > core::blue(c) + 100);
        }
        EXPECT_GE(dial, 15) << "the dial, most of it in the shading of 16 colours";
        EXPECT_EQ(window, 22) << "the display window, wide and just below the dial's centre";
        EXPECT_GE(strap, 4) << "the strap";
    }
}

// The window's icon on Linux: one 32-bit image a group, the watch drawn at
// 32, 64 and 96 pixels, whose mask hides exactly the pixels of alpha 0 and
// whose edge is smooth (pixels partly covered).
TEST(ProgramIcon, TheWindowIconsAreTheWatchWithSmoothEdges) {
    for (int scale : {1, 2, 3}) {
        const int size = 32 * scale;
        const std::string group = "MAINICON@" + std::to_string(scale);
        SCOPED_TRACE(group);
        Bytes g = test::programResource("GROUP_ICON", group);
        ASSERT_EQ(g.size(), 20u);
        expectFields(g, 0, {{"type", 2, 2, 1}, {"count", 4, 2, 1}});
        EXPECT_EQ(g[6], size);
        EXPECT_EQ(g[7], size);
        EXPECT_GT(le16(g, 6 + 12), 3u) << "none of the program group's images";
        Bytes im = test::programResource("ICON", std::to_string(le16(g, 6 + 12)));
        expectFields(g, 6, {{"planes", 4, 2, 1}, {"bit count", 6, 2, 32}, {"bytes in resource", 8, 4, std::uint32_t(im.size())}});
        std::size_t stride = 4 * size, maskStride = (size + 31) / 32 * 4;
        std::size_t maskAt = 40 + stride * size;
        ASSERT_EQ(im.size(), maskAt + maskStride * size);
        expectFields(im, 0, {{"header size", 0, 4, 40},
                             {"width", 4, 4, std::uint32_t(size)},
                             {"height: image and mask", 8, 4, std::uint32_t(2 * size)},
                             {"planes", 12, 2, 1},
                             {"bits", 14, 2, 32},
                             {"compression", 16, 4, 0}});
        int opaque = 0, clear = 0, partial = 0, maskWrong = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                int a = im[40 + stride * y + 4 * x + 3];
                bool hidden = im[maskAt + maskStride * y + x / 8] >> (7 - x % 8) & 1;
                maskWrong += hidden != (a == 0);
                (a == 255 ? opaque : a == 0 ? clear : partial)++;
            }
        EXPECT_EQ(maskWrong, 0) << "the mask hides exactly the uncovered pixels";
        EXPECT_GT(opaque, size * size / 3) << "the watch fills much of the square";
        EXPECT_GT(clear, size * size / 8) << "the desktop shows round the case and beside the strap";
        EXPECT_GT(partial, size) << "a smoothed edge, not a stepped one";
        // The centre is the dial: blue above the display window.
        std::size_t centre = 40 + stride * (size - 1 - size * 2 / 5) + 4 * (size / 2);
        EXPECT_GT(im[centre], im[centre + 2] + 40) << "blue over red at the dial";
        EXPECT_EQ(im[centre + 3], 255);
    }
}

// ------------------------------------------------------------------ pictures in the forms

// The Picture.Data value of an embedded form description (a binary form
// stream); nullopt when the description carries none.
std::optional<std::vector<std::uint8_t>> pictureData(Bytes form) {
    std::optional<std::vector<std::uint8_t>> out;
    bool whole = test::forEachStreamProperty(form, [&](const std::string&, const std::string& p, const test::StreamValue& v) {
        if (!out && p == "Picture.Data" && v.type == 10) out.emplace(v.payload.begin(), v.payload.end());
    });
    EXPECT_TRUE(whole) << "the description is not a whole form stream";
    return out;
}

// The picture file inside a Picture.Data value after its class-name prefix
// and byte count; a description without one fails the calling test.
std::vector<std::uint8_t> pictureFile(const char* form, std::string_view className) {
    std::optional<std::vector<std::uint8_t>> data = pictureData(test::programResource("RCDATA", form));
    EXPECT_TRUE(data) << form << " carries no Picture.Data";
    if (!data) return {};
    Bytes d(*data);
    EXPECT_GT(d.size(), 1 + className.size() + 4);
    if (d.size() <= 1 + className.size() + 4) return {};
    EXPECT_EQ(d[0], className.size());
    EXPECT_EQ(text(d, 1, className.size()), className);
    std::size_t count = le32(d, 1 + className.size());
    std::size_t start = 1 + className.size() + 4;
    EXPECT_EQ(count, d.size() - start) << "byte count matches the picture";
    return {data->begin() + start, data->end()};
}

std::vector<std::uint8_t> sourceFile(const char* relative) {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "../.." / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The build puts each picture file into its description: the embedded
// pictures are the committed files, byte for byte.
TEST(FormPictures, AreTheResourceFiles) {
    struct Case {
        const char* form;
        const char* className;
        const char* file;
    };
    for (const Case& c : {Case{"TFORM1", "TBitmap", "resources/watch.bmp"},
                          Case{"TFORM2", "TJPEGImage", "resources/greeting.jpg"}}) {
        SCOPED_TRACE(c.form);
        std::vector<std::uint8_t> file = sourceFile(c.file);
        ASSERT_FALSE(file.empty()) << c.file;
        EXPECT_TRUE(pictureFile(c.form, c.className) == file) << "embedded picture differs from " << c.file;
    }
}

// The integer value of `Name = N` in the object named `object` of a form description.
int formInt(const char* form, std::string_view object, std::string_view name) {
    std::optional<test::StreamValue> v = test::streamProperty(test::programResource("RCDATA", form), object, name);
    EXPECT_TRUE(v && (v->type == 2 || v->type == 3 || v->type == 4)) << object << "." << name;
    return v ? int(v->integer) : -1;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
constexpr Rgb kKey{36, 36, 36};

class WatchPicture : public ::testing::Test {
protected:
    static constexpr int kW = 154, kH = 240, kStride = 464;
    void SetUp() override {
        bmp = pictureFile("TFORM1", "TBitmap");
        ASSERT_EQ(bmp.size(), 111414u);
    }
    // (x, y) from the top-left; rows are stored bottom-up
    Rgb at(int x, int y) const {
        std::size_t p = 54 + std::size_t(kH - 1 - y) * kStride + 3 * x;
        return {bmp[p + 2], bmp[p + 1], bmp[p]};
    }
    std::vector<std::uint8_t> bmp;
};

TEST_F(WatchPicture, HeadersAreTheFixedOnes) {
    Bytes b(bmp);
    EXPECT_EQ(text(b, 0, 2), "BM");
    expectFields(b, 0, {{"file size", 2, 4, 111414},
                        {"reserved", 6, 4, 0},
                        {"pixel offset", 10, 4, 54},
                        {"info size", 14, 4, 40},
                        {"width", 18, 4, 154},
                        {"height", 22, 4, 240},
                        {"planes", 26, 2, 1},
                        {"bits", 28, 2, 24},
                        {"compression", 30, 4, 0},
                        {"image size", 34, 4, 111360},
                        {"x pixels per metre", 38, 4, 2834},
                        {"y pixels per metre", 42, 4, 2834},
                        {"colours used", 46, 4, 0},
                        {"important colours", 50, 4, 0}});
    EXPECT_GT(sle32(b, 22), 0) << "bottom-up";
}

TEST_F(WatchPicture, BackgroundFillsCornersAndMargin) {
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (x < 5 || y < 5 || x >= kW - 5 || y >= kH - 5) {
                ASSERT_EQ(at(x, y), kKey) << x << "," << y;
            }
        }
    }
    EXPECT_NE(at(77, 112), kKey) << "the dial is in the middle";
}

TEST_F(WatchPicture, KeyColourOnlyInBackgroundReachingTheBorder) {
    std::vector<char> seen(kW * kH);
    std::vector<std::pair<int, int>> todo;
    for (int x = 0; x < kW; ++x) todo.insert(todo.end(), {{x, 0}, {x, kH - 1}});
    for (int y = 0; y < kH; ++y) todo.insert(todo.end(), {{0, y}, {kW - 1, y}});
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        if (x < 0 || y < 0 || x >= kW || y >= kH || seen[y * kW + x] || !(at(x, y) == kKey)) continue;
        seen[y * kW + x] = 1;
        todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    int enclosed = 0, nearKey = 0, watch = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Rgb c = at(x, y);
            if (c == kKey) {
                enclosed += !seen[y * kW + x];
                continue;
            }
            ++watch;
            // same 5-6-5 cell as the key: would vanish on a 16-bit display
            nearKey += (c.r >> 3) == (36 >> 3) && (c.g >> 2) == (36 >> 2) && (c.b >> 3) == (36 >> 3);
        }
    EXPECT_EQ(enclosed, 0) << "holes inside the watch";
    EXPECT_EQ(nearKey, 0);
    EXPECT_GT(watch, kW * kH / 3) << "a watch, not an empty picture";
}

TEST_F(WatchPicture, DisplayWindowIsDarkWhereTheReadoutStands) {
    // the readout's rectangle, from the clock window's description, in picture coordinates
    int left = formInt("TFORM1", "Label1", "Left") - formInt("TFORM1", "ImageShape1", "Left");
    int top = formInt("TFORM1", "Label1", "Top") - formInt("TFORM1", "ImageShape1", "Top");
    int right = left + formInt("TFORM1", "Label1", "Width") - 1;
    int bottom = top + formInt("TFORM1", "Label1", "Height") - 1;
    EXPECT_EQ(left, 53);
    EXPECT_EQ(top, 129);
    EXPECT_EQ(right, 100);
    EXPECT_EQ(bottom, 141);
    ASSERT_TRUE(left >= 0 && top >= 0 && right < kW && bottom < kH);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            Rgb c = at(x, y);
            EXPECT_LT(std::max({c.r, c.g, c.b}), 64) << x << "," << y;
            EXPECT_NE(c, kKey);
        }
    // the dial just outside the frame is not as dark as the window
    Rgb dial = at(77, 150);
    EXPECT_GT(dial.r + dial.g + dial.b, 3 * 30);
}

// ------------------------------------------------------------------ the readout in the display window

// The watch picture the clock window's description carries for density
// factor s (TFORM1, TFORM1@2, TFORM1@3): a 24-bit bottom-up BMP.
class FormWatch {
public:
    explicit FormWatch(int s) : bmp_(pictureFile(s == 1 ? "TFORM1" : ("TFORM1@" + std::to_string(s)).c_str(), "TBitmap")) {
        if (bmp_.size() < 54) return;
        Bytes b(bmp_);
        w_ = sle32(b, 18), h_ = sle32(b, 22);
        EXPECT_EQ(le16(b, 28), 24u);
        if (bmp_.size() < 54 + std::size_t(stride()) * h_) w_ = h_ = 0;
    }
    int width() const { return w_; }
    int height() const { return h_; }
    Rgb at(int x, int y) const {
        std::size_t p = 54 + std::size_t(h_ - 1 - y) * stride() + 3 * x;
        return {bmp_[p + 2], bmp_[p + 1], bmp_[p]};
    }

private:
    int stride() const { return (w_ * 3 + 3) & ~3; }
    std::vector<std::uint8_t> bmp_;
    int w_ = 0, h_ = 0;
};

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// The display window's glass: the dark, green-tinted pixels (an LCD's, unlike
// the blue dial and the bevel's blue-grey walls) connected to `seed`, as a
// box; empty unless they fill it whole, a rectangle.
Box displayGlass(const FormWatch& p, int seedX, int seedY) {
    auto glass = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= p.width() || y >= p.height()) return false;
        Rgb c = p.at(x, y);
        return c.g > c.b && std::max({c.r, c.g, c.b}) < 64;
    };
    if (!glass(seedX, seedY)) return {};
    Box b{seedX, seedY, seedX + 1, seedY + 1};
    std::vector<char> seen(std::size_t(p.width()) * p.height());
    std::vector<std::pair<int, int>> todo{{seedX, seedY}};
    long count = 0;
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        if (!glass(x, y) || seen[std::size_t(y) * p.width() + x]) continue;
        seen[std::size_t(y) * p.width() + x] = 1;
        ++count;
        b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1), std::max(b.bottom, y + 1)};
        todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    if (count != long(b.right - b.left) * (b.bottom - b.top)) return {};
    return b;
}

// The label's place in picture coordinates at factor s: the form reader
// multiplies the layout's lengths by s.
int labelLeft(int s) { return (formInt("TFORM1", "Label1", "Left") - formInt("TFORM1", "ImageShape1", "Left")) * s; }
int labelTop(int s) { return (formInt("TFORM1", "Label1", "Top") - formInt("TFORM1", "ImageShape1", "Top")) * s; }

// What the label measures its caption by when its glyphs are all in the strip
// of factor s (READOUT_GLYPHS, @2, @3; the layout in resources/gen/readout_glyphs.c):
// the sum of the advances, and the font's ascent and descent.
class StripMetrics {
public:
    explicit StripMetrics(int s) : b_(test::programResource("RCDATA", s == 1 ? "READOUT_GLYPHS" : "READOUT_GLYPHS@" + std::to_string(s))) {
        if (b_.size() < 18 || text(b_, 0, 4) != "VGLY") return;
        std::size_t at = 8 + b_[7];
        height_ = std::int16_t(le16(b_, at)) + std::int16_t(le16(b_, at + 2));
        count_ = le16(b_, at + 4);
        records_ = at + 10;
        if (b_.size() < records_ + 12 * count_) count_ = 0;
    }
    int height() const { return height_; }
    // The width of utf8, or -1 when a character is not in the strip.
    int width(std::string_view utf8) const {
        int w = 0;
        for (std::size_t i = 0; i < utf8.size();) {
            unsigned char c = utf8[i];
            int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
            for (int k = 1; k < n && i + k < utf8.size(); ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
            i += n;
            int a = advance(cp);
            if (a < 0) return -1;
            w += a;
        }
        return w;
    }

private:
    int advance(char32_t cp) const {
        for (std::size_t g = 0; g < count_; ++g)
            if (le32(b_, records_ + 12 * g) == cp) return b_[records_ + 12 * g + 10];
        return -1;
    }
    Bytes b_;
    std::size_t records_ = 0, count_ = 0;
    int height_ = 0;
};

class ReadoutInDisplayWindow : public ::testing::TestWithParam<int> {};

// At each factor the readout's label, as wide as its text, stands inside the
// display window drawn for that factor: 24-hour times, and 12-hour ones with
// the designators of up to four characters the strip draws (AM/PM, Oromo's
// WD/WB, Akan's EW, Filipino's N.U./N.H., the widest). Longer words that some
// locales use (Somali "subaxnimo", Tongan "hengihengi") would need a readout
// wider than the whole watch, at any display window.
TEST_P(ReadoutInDisplayWindow, ForEveryLocaleAndTime) {
    const int s = GetParam();
    FormWatch watch(s);
    ASSERT_EQ(watch.width(), 154 * s);
    ASSERT_EQ(watch.height(), 240 * s);
    StripMetrics strip(s);
    ASSERT_GT(strip.height(), 0) << "the strip for " << s;
    const int left = labelLeft(s), top = labelTop(s);
    Box glass = displayGlass(watch, left, top);
    ASSERT_GT(glass.right, glass.left) << "no rectangular display window at the label's place " << left << "," << top;
    EXPECT_LE(glass.left, left);
    EXPECT_LE(glass.top, top);
    EXPECT_LE(top + strip.height(), glass.bottom);

    struct Locale {
        const char* name;
        const char *tFmt, *tFmtAmPm, *am, *pm;  // nl_langinfo T_FMT, T_FMT_AMPM, AM_STR, PM_STR
        bool twelveHour;
    };
    const Locale locales[] = {
        {"C", "%H:%M:%S", "%I:%M:%S %p", "AM", "PM", false},
        {"en_US", "%r", "%I:%M:%S %p", "AM", "PM", true},
        {"de_DE", "%T", "", "", "", false},
        {"fi_FI", "%H.%M.%S", "", "", "", false},
        {"ja_JP", "%H時%M分%S秒", "%p%I時%M分%S秒", "午前", "午後", false},
        {"ko_KR", "%H시 %M분 %S초", "%p %I시 %M분 %S초", "오전", "오후", false},
        {"om_ET", "%l:%M:%S %p", "%l:%M:%S %p", "WD", "WB", true},
        {"ak_GH", "%r", "%I:%M:%S %p", "AN", "EW", true},
        {"fil_PH", "%r", "%I:%M:%S %p", "N.U.", "N.H.", true},
    };
    const int times[][3] = {{0, 0, 0}, {9, 44, 0}, {11, 59, 59}, {12, 59, 59}, {23, 59, 59}};
    int widest = 0;
    for (const Locale& l : locales) {
        core::TimeFormatSettings f = core::timeSettingsFromLangInfo(l.tFmt, l.tFmtAmPm, l.am, l.pm);
        EXPECT_EQ(f.twelveHour, l.twelveHour) << l.name;
        for (auto& t : times) {
            std::string readout = core::readoutText(f, t[0], t[1], t[2]);
            SCOPED_TRACE(std::string(l.name) + " '" + readout + "'");
            int w = strip.width(readout);
            ASSERT_GT(w, 0) << "the strip draws it";
            widest = std::max(widest, w);
            EXPECT_LE(left + w, glass.right) << "the label's right edge over the dial by " << left + w - glass.right;
        }
    }
    EXPECT_GE(widest, 71 * s) << "the widest readout of the table";
}

INSTANTIATE_TEST_SUITE_P(Densities, ReadoutInDisplayWindow, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& i) { return "x" + std::to_string(i.param); });

// The readout is the watch's time, so the dial shows none of its own: no
// hand runs out from the centre, which stands behind the display window.
// Every ring round the centre, where it crosses the dial outside the
// window and its bezel, is of one shade; a hand would cross each of them as
// a stripe far brighter or darker than the dial.
TEST_F(WatchPicture, DialShowsNoHands) {
    constexpr double kCx = 90, kCy = 133;
    FormWatch watch(1);
    Box glass = displayGlass(watch, labelLeft(1), labelTop(1));
    ASSERT_GT(glass.right, glass.left);
    constexpr int kBezel = 4;  // its frame round the glass, and the frame's antialiased edge
    for (double r : {10.0, 13.0, 16.0, 19.0, 22.0}) {
        int lo = 3 * 255, hi = 0, n = 0;
        for (int step = 0; step < 720; ++step) {
            double a = step * std::numbers::pi / 360;
            int x = int(std::lround(kCx + r * std::sin(a))), y = int(std::lround(kCy - r * std::cos(a)));
            if (x >= glass.left - kBezel && x < glass.right + kBezel && y >= glass.top - kBezel &&
                y < glass.bottom + kBezel)
                continue;
            Rgb c = at(x, y);
            lo = std::min(lo, c.r + c.g + c.b);
            hi = std::max(hi, c.r + c.g + c.b);
            ++n;
        }
        EXPECT_GT(n, 60) << "ring of radius " << r << " crosses the dial";
        EXPECT_LE(hi - lo, 60) << "ring of radius " << r << " from " << lo << " to " << hi;
    }
}

class GreetingPicture : public ::testing::Test {
protected:
    void SetUp() override {
        jpg = pictureFile("TFORM2", "TJPEGImage");
        ASSERT_GT(jpg.size(), 4000u);
    }
    std::vector<std::uint8_t> jpg;
};

TEST_F(GreetingPicture, HeaderSegmentsBeforeTheFrame) {
    Bytes j(jpg);
    ASSERT_EQ(be16(j, 0), 0xFFD8u) << "SOI";
    ASSERT_EQ(be16(j, 2), 0xFFE0u) << "JFIF APP0 first";
    EXPECT_EQ(text(j, 6, 5), std::string("JFIF\0", 5));
    EXPECT_EQ(j[11], 1) << "version major";
    EXPECT_EQ(j[12], 2) << "version minor";
    EXPECT_EQ(j[13], 1) << "density in dots per inch";
    EXPECT_EQ(be16(j, 14), 96u);
    EXPECT_EQ(be16(j, 16), 96u);

    // walk the segments after APP0 up to the start of the scan
    std::size_t at = 4 + be16(j, 4);
    int metadata = 0, frames = 0, restartInterval = -1;
    while (at + 4 <= j.size() && j[at] == 0xFF && j[at + 1] != 0xDA) {
        int m = j[at + 1];
        std::size_t len = be16(j, at + 2);
        if ((m >= 0xE0 && m <= 0xEF) || m == 0xFE) ++metadata;
        if (m >= 0xC1 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) ADD_FAILURE() << "not baseline";
        if (m == 0xC0) {
            ++frames;
            EXPECT_EQ(metadata, 3) << "three skipped segments precede the frame";
            EXPECT_EQ(j[at + 4], 8) << "precision";
            EXPECT_EQ(be16(j, at + 5), 192u) << "height";
            EXPECT_EQ(be16(j, at + 7), 215u) << "width";
            EXPECT_EQ(j[at + 9], 3) << "components";
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(j[at + 10 + 3 * c], c + 1) << "component id (YCbCr)";
                EXPECT_EQ(j[at + 11 + 3 * c], 0x11) << "sampling 1x1";
            }
        }
        if (m == 0xDD) restartInterval = int(be16(j, at + 4));
        at += 2 + len;
    }
    EXPECT_EQ(metadata, 3);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(restartInterval, (215 + 7) / 8) << "one restart per row of blocks";
    ASSERT_LT(at + 1, j.size());
    EXPECT_EQ(j[at + 1], 0xDA) << "scan follows";
}

TEST_F(GreetingPicture, RestartMarkersCycleThroughTheScan) {
    Bytes j(jpg);
    ASSERT_EQ(be16(j, j.size() - 2), 0xFFD9u) << "EOI at the end";
    std::size_t at = 2;
    while (at + 4 <= j.size() && !(j[at] == 0xFF && j[at + 1] == 0xDA)) at += 2 + be16(j, at + 2);
    ASSERT_LT(at + 4, j.size());
    at += 2 + be16(j, at + 2);
    std::vector<int> restarts;
    for (; at + 1 < j.size() - 2; ++at)
        if (j[at] == 0xFF && j[at + 1] != 0x00) {
            int m = j[at + 1];
            ASSERT_TRUE(m >= 0xD0 && m <= 0xD7) << "unexpected marker " << m << " in the scan";
            restarts.push_back(m - 0xD0);
            ++at;
        }
    ASSERT_EQ(restarts.size(), 192u / 8 - 1) << "one after every row but the last";
    for (std::size_t i = 0; i < restarts.size(); ++i) EXPECT_EQ(restarts[i], int(i % 8));
}

}  // namespace
