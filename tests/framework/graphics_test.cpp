// Pictures: BMP reading, the stored picture form, JPEG pictures drawn lazily.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/exception.h"
#include "framework/graphics.h"
#include "framework/jpeg_image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// A w x h BMP of the given depth, bottom-up unless topDown; pixel (x, y) = (x*40, y*40, 7).
Bytes bmp(int w, int h, int bpp, bool topDown = false) {
    std::size_t stride = ((std::size_t(w) * bpp + 31) / 32) * 4;
    std::size_t pal = bpp == 8 ? 256 * 4 : 0;
    Bytes b(54 + pal + stride * h, 0);
    b[0] = 'B', b[1] = 'M';
    put32(b, 2, std::uint32_t(b.size()));
    put32(b, 10, std::uint32_t(54 + pal));
    put32(b, 14, 40);
    put32(b, 18, std::uint32_t(w));
    put32(b, 22, std::uint32_t(topDown ? -h : h));
    b[26] = 1, b[28] = std::uint8_t(bpp);
    for (int i = 0; bpp == 8 && i < 256; ++i) b[54 + i * 4] = 7, b[55 + i * 4] = std::uint8_t(i), b[56 + i * 4] = std::uint8_t(i);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t row = 54 + pal + stride * (topDown ? y : h - 1 - y);
            if (bpp == 8) {
                b[row + x] = std::uint8_t(x * 40);
            } else {
                std::size_t at = row + std::size_t(x) * (bpp / 8);
                b[at] = 7, b[at + 1] = std::uint8_t(y * 40), b[at + 2] = std::uint8_t(x * 40);
            }
        }
    return b;
}

TEST(Bitmap, ReadsUncompressedDepthsBothRowOrders) {
    for (int bpp : {24, 32})
        for (bool topDown : {false, true}) {
            vcl::TBitmap b;
            b.LoadFromBytes(bmp(3, 2, bpp, topDown));
            ASSERT_EQ(b.Width(), 3);
            ASSERT_EQ(b.Height(), 2);
            EXPECT_EQ(b.pixels().pixel(2, 1), core::rgb(80, 40, 7)) << bpp << " " << topDown;
            EXPECT_EQ(b.TransparentColor(), core::rgb(0, 40, 7)) << "the bottom-left pixel";
        }
    vcl::TBitmap b8;
    b8.LoadFromBytes(bmp(3, 2, 8));
    EXPECT_EQ(b8.pixels().pixel(2, 0), core::rgb(80, 80, 7));
}

TEST(Bitmap, RefusesBrokenFilesWithAClearError) {
    Bytes good = bmp(3, 2, 24);
    std::vector<std::pair<const char*, Bytes>> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"truncated pixels", Bytes(good.begin(), good.end() - 1)});
    Bytes magic = good; magic[0] = 'X'; cases.push_back({"no magic", magic});
    Bytes rle = good; rle[30] = 1; cases.push_back({"compressed", rle});
    Bytes depth = good; depth[28] = 16; cases.push_back({"16 bits", depth});
    Bytes huge = good; put32(huge, 18, 0x7FFFFFFF); cases.push_back({"huge width", huge});
    Bytes offset = good; put32(offset, 10, 0xFFFFFFF0u); cases.push_back({"offset past the end", offset});
    for (auto& [what, bytes] : cases) {
        vcl::TBitmap b;
        EXPECT_THROW(b.LoadFromBytes(bytes), vcl::EInvalidGraphic) << what;
    }
}

Bytes stored(const std::string& cls, const Bytes& file) {
    Bytes d;
    d.reserve(1 + cls.size() + 4 + file.size());
    d.push_back(std::uint8_t(cls.size()));
    for (char c : cls) d.push_back(std::uint8_t(c));
    Bytes n(4);
    put32(n, 0, std::uint32_t(file.size()));
    d.insert(d.end(), n.begin(), n.end());
    d.insert(d.end(), file.begin(), file.end());
    return d;
}

TEST(Picture, LoadsTheStoredFormWithOneChangeNotification) {
    vcl::TPicture p;
    int changes = 0;
    p.OnChange = [&](vcl::TObject* s) { ++changes; EXPECT_EQ(s, &p); };
    p.LoadFromData(stored("TBitmap", bmp(3, 2, 24)));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(p.Width(), 3);
    EXPECT_STREQ(p.Graphic()->ClassName(), "TBitmap");
    vcl::TPicture copy;
    copy.Assign(&p);
    EXPECT_EQ(copy.Height(), 2);
    EXPECT_NE(copy.Graphic(), p.Graphic()) << "a copy, not a share";
    p.Graphic()->SetTransparent(true);
    EXPECT_EQ(changes, 2) << "the graphic's own change reaches the picture";

    const std::pair<const char*, Bytes> broken[] = {
        {"empty", {}},
        {"unknown class", stored("TMetafile", bmp(1, 1, 24))},
        {"count past the end", Bytes{7, 'T', 'B', 'i', 't', 'm', 'a', 'p', 0xFF, 0xFF, 0, 0, 'B', 'M'}},
        {"name past the end", Bytes{200, 'T'}},
    };
    for (auto& [what, data] : broken) EXPECT_THROW(p.LoadFromData(data), vcl::EInvalidGraphic) << what;
}

Bytes fixture(const char* name) {
    std::ifstream f(std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "jpeg" / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

TEST(JpegImage, ReadsTheSizeAtLoadAndDecodesOnTheFirstDrawOnly) {
    vcl::TJPEGImage j;
    j.LoadFromBytes(fixture("colour_444_restart.jpg"));
    EXPECT_EQ(j.Width(), 215);
    EXPECT_EQ(j.Height(), 192);
    EXPECT_FALSE(j.Decoded());
    core::Surface target(215, 192);
    vcl::TCanvas c;
    c.setSurface(&target);
    j.Draw(c, target.bounds());
    EXPECT_TRUE(j.Decoded());
    EXPECT_EQ(target.pixel(100, 100), j.Bitmap().pixel(100, 100));
}

TEST(JpegImage, ABrokenScanIsReportedOnceThenDrawsNothing) {
    Bytes b = fixture("colour_444_restart.jpg");
    b.resize(b.size() / 2);  // the header is whole, the scan is not
    vcl::TJPEGImage j;
    j.LoadFromBytes(b);
    core::Surface target(215, 192, core::PixelFormat::Rgb24, core::rgb(1, 2, 3));
    vcl::TCanvas c;
    c.setSurface(&target);
    EXPECT_THROW(j.Draw(c, target.bounds()), vcl::EInvalidGraphic);
    EXPECT_NO_THROW(j.Draw(c, target.bounds()));
    EXPECT_EQ(target.pixel(10, 10), core::rgb(1, 2, 3));
    vcl::TJPEGImage header;
    EXPECT_THROW(header.LoadFromBytes(Bytes(b.begin(), b.begin() + 20)), vcl::EInvalidGraphic);
}

}  // namespace
