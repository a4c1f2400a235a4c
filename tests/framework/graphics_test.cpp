// Pictures: BMP reading, the stored picture form, JPEG pictures drawn lazily.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "framework/exception.h"
#include "framework/graphics.h"
#include "framework/jpeg_image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes v at offset at, lowest byte first: 0x7FFFFFFF becomes FF FF FF 7F. The buffer is not
// grown, so at + 4 must not exceed its size.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// A w x h BMP of the given depth, bottom-up unless topDown; pixel (x, y) = (x*40, y*40, 7).
Bytes bmp(int w, int h, int bpp, bool topDown = false) {
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes, of which 9 hold pixels.
    std::size_t stride = ((std::size_t(w) * bpp + 31) / 32) * 4;
    // The palette has 256 entries of 4 bytes, so 8-bit pixels start at 54 + 1024 = 1078, the
    // others at 54.
    std::size_t pal = bpp == 8 ? 256 * 4 : 0;
    Bytes b(54 + pal + stride * h, 0);
    b[0] = 'B', b[1] = 'M';
    put32(b, 2, std::uint32_t(b.size()));
    put32(b, 10, std::uint32_t(54 + pal));
    put32(b, 14, 40);
    put32(b, 18, std::uint32_t(w));
    // A negative height marks rows stored from the top down.
    put32(b, 22, std::uint32_t(topDown ? -h : h));
    b[26] = 1, b[28] = std::uint8_t(bpp);
    // Entry i is the colour (i, i, 7). An 8-bit pixel stores only x * 40 as its index, so here
    // green follows x and not y: pixel (2, 0) has index 80 and reads as (80, 80, 7).
    for (int i = 0; bpp == 8 && i < 256; ++i) b[54 + i * 4] = 7, b[55 + i * 4] = std::uint8_t(i), b[56 + i * 4] = std::uint8_t(i);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Bottom-up, the picture's last row comes first in the file: with h = 2, y = 1 is
            // stored at row 0 and y = 0 at row 1.
            std::size_t row = 54 + pal + stride * (topDown ? y : h - 1 - y);
            if (bpp == 8) {
                b[row + x] = std::uint8_t(x * 40);
            } else {
                std::size_t at = row + std::size_t(x) * (bpp / 8);
                // Channels are stored blue, green, red. At 32 bits the fourth byte keeps the zero
                // the buffer was filled with.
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
            // Pixel (0, 1) in both row orders. Taking the first stored row instead would give (0,
            // 0, 7) for the top-down file.
            EXPECT_EQ(b.TransparentColor(), core::rgb(0, 40, 7)) << "the bottom-left pixel";
        }
    vcl::TBitmap b8;
    b8.LoadFromBytes(bmp(3, 2, 8));
    EXPECT_EQ(b8.pixels().pixel(2, 0), core::rgb(80, 80, 7));
}

TEST(Bitmap, EveryPixelOfA24BitRowAtEveryWidthAroundTheGroupsOfFour) {
    // Rows are read several pixels at a time with a tail pixel by pixel:
    // each width from 1 to 13 puts the row's end at another place in a group.
    // Each channel differs by pixel and row, and the row padding is not zero,
    // so a channel or pixel read from the wrong byte shows.
    for (int w = 1; w <= 13; ++w) {
        const int h = 3;
        Bytes b = bmp(w, h, 24);
        const std::size_t stride = ((std::size_t(w) * 24 + 31) / 32) * 4;
        // Within the 13 x 3 pixels used here, no channel repeats a value: red steps by 11 per
        // column and 1 per row, green by 1 and 16, blue by -5 and -2. A wrong value therefore
        // points to the pixel it was taken from.
        auto red = [](int x, int y) { return std::uint8_t(100 + 11 * x + y); };
        auto green = [](int x, int y) { return std::uint8_t(3 + 16 * y + x); };
        auto blue = [](int x, int y) { return std::uint8_t(200 - 5 * x - 2 * y); };
        for (int y = 0; y < h; ++y) {
            std::size_t row = 54 + stride * (h - 1 - y);
            // 0xEE is 238, above the largest channel value (red reaches 100 + 132 + 2 = 234), so a
            // padding byte read as colour cannot pass for a right one. Width 1 has one such byte
            // per row, width 4 has none.
            for (std::size_t pad = row + 3 * std::size_t(w); pad < row + stride; ++pad) b[pad] = 0xEE;
            for (int x = 0; x < w; ++x) {
                std::size_t at = row + 3 * std::size_t(x);
                b[at] = blue(x, y), b[at + 1] = green(x, y), b[at + 2] = red(x, y);
            }
        }
        vcl::TBitmap bm;
        bm.LoadFromBytes(b);
        ASSERT_EQ(bm.Width(), w);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(bm.pixels().pixel(x, y), core::rgb(red(x, y), green(x, y), blue(x, y)))
                    << "width " << w << " at " << x << "," << y;
    }
}

TEST(Bitmap, RefusesBrokenFilesWithAClearError) {
    // Each case below except the empty one is this readable file with a single defect, so the
    // refusal can be traced to that defect.
    Bytes good = bmp(3, 2, 24);
    std::vector<std::pair<const char*, Bytes>> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"truncated pixels", Bytes(good.begin(), good.end() - 1)});
    Bytes magic = good; magic[0] = 'X'; cases.push_back({"no magic", magic});
    Bytes rle = good; rle[30] = 1; cases.push_back({"compressed", rle});
    Bytes depth = good; depth[28] = 16; cases.push_back({"16 bits", depth});
    // This width times 24 bits does not fit in 32 bits; a size check done in 32-bit arithmetic
    // would wrap round and could let the file through.
    Bytes huge = good; put32(huge, 18, 0x7FFFFFFF); cases.push_back({"huge width", huge});
    // Close enough to the top of the 32-bit range that adding the 24 bytes of pixels wraps to 8,
    // which would look like a position inside the file.
    Bytes offset = good; put32(offset, 10, 0xFFFFFFF0u); cases.push_back({"offset past the end", offset});
    for (auto& [what, bytes] : cases) {
        vcl::TBitmap b;
        EXPECT_THROW(b.LoadFromBytes(bytes), vcl::EInvalidGraphic) << what;
    }
}

// Builds the stored picture form: a length byte, the class name, the file's size as 4 bytes with
// the lowest first, then the file. For "TBitmap" the file starts at 1 + 7 + 4 = 12. The single
// length byte limits the name to 255 characters.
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
    // The sender must be the picture itself, also when the change began in the graphic it holds.
    p.OnChange = [&](vcl::TObject* s) { ++changes; EXPECT_EQ(s, &p); };
    p.LoadFromData(stored("TBitmap", bmp(3, 2, 24)));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(p.Width(), 3);
    EXPECT_STREQ(p.Graphic()->ClassName(), "TBitmap");
    vcl::TPicture copy;
    copy.Assign(&p);
    EXPECT_EQ(copy.Height(), 2);
    EXPECT_NE(copy.Graphic(), p.Graphic()) << "a copy, not a share";
    // The count goes from 1 to 2 here, which also shows that assigning p to the copy did not
    // notify p.
    p.Graphic()->SetTransparent(true);
    EXPECT_EQ(changes, 2) << "the graphic's own change reaches the picture";

    // Each entry breaks another step of the reading: no length byte at all, a class that is not
    // known around a good BMP, a size of 65535 with two bytes left, and a name of 200 characters
    // with one present.
    const std::pair<const char*, Bytes> broken[] = {
        {"empty", {}},
        {"unknown class", stored("TMetafile", bmp(1, 1, 24))},
        {"count past the end", Bytes{7, 'T', 'B', 'i', 't', 'm', 'a', 'p', 0xFF, 0xFF, 0, 0, 'B', 'M'}},
        {"name past the end", Bytes{200, 'T'}},
    };
    for (auto& [what, data] : broken) EXPECT_THROW(p.LoadFromData(data), vcl::EInvalidGraphic) << what;
}

// A window target whose server keeps what it was given once (as X11's does),
// recording whether a draw needed the surface's pixels.
struct KeepingPainter : platform::Painter {
    // Keyed by id and generation together, so a surface whose generation has moved on no longer
    // counts as kept and its pixels are needed again.
    std::set<std::pair<std::uint64_t, std::uint64_t>> kept;
    std::vector<bool> drewWithPixels;
    void fillRect(const core::Rect&, core::Color) override {}
    void drawImage(const core::Surface& s, const core::Rect&) override {
        // Tells the two kinds of draw apart: true when the surface still held its pixels, false
        // when it had been released and the window had to use its own copy.
        drewWithPixels.push_back(!s.released());
        kept.insert({s.id(), s.generation()});
    }
    // The size asked for is ignored. With keeps off the answer is false even though drawImage has
    // noted the surface.
    bool keepsImage(const core::Surface& s, core::Size) override { return keeps && kept.count({s.id(), s.generation()}); }
    void drawText(const platform::Font&, int, int, std::string_view, core::Color) override {}
    bool keeps = true;
};

TEST(Bitmap, DrawnOnATargetThatKeepsItTheDecodedPixelsGoBackUntilNeeded) {
    const Bytes file = bmp(5, 4, 24);
    const Bytes data = stored("TBitmap", file);
    int reads = 0;
    // A source returns the stored form, class name included, and not the bare BMP file.
    auto readAgain = [&] { ++reads; return data; };
    // scale, drawnFor: a picture drawn for one density shown at another; its
    // pixels read again come back at the density it is shown at.
    struct Case { const char* what; bool source, transparent, keeps, released; int scale, drawnFor; core::Size size; };
    // The expected size is 5 x 4 times scale / drawnFor: 2 / 1 gives 10 x 8, and 2 / 3 gives 3.33
    // x 2.67, which comes out as 3 x 3.
    const Case cases[] = {
        {"a source and a keeping window", true, false, true, true, 1, 1, {5, 4}},
        {"no source to read again", false, false, true, false, 1, 1, {5, 4}},
        {"transparent: every draw reads the pixels", true, true, true, false, 1, 1, {5, 4}},
        {"a window that keeps nothing", true, false, false, false, 1, 1, {5, 4}},
        {"shown at twice its density: read again at that size", true, false, true, true, 2, 1, {10, 8}},
        {"drawn for 3, shown at 2: read again scaled down", true, false, true, true, 2, 3, {3, 3}},
        {"shown at twice its density, no source", false, false, true, false, 2, 1, {10, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vcl::TPicture p;
        p.LoadFromData(data, c.source ? std::function<Bytes()>(readAgain) : nullptr, c.scale, c.drawnFor);
        auto* b = static_cast<vcl::TBitmap*>(p.Graphic());
        ASSERT_EQ((core::Size{b->Width(), b->Height()}), c.size);
        b->SetTransparent(c.transparent);
        // A copy taken before the first draw, since the draws may release the bitmap's own pixels.
        const std::vector<core::Color> decoded = b->pixels().data();
        const core::Rect all{0, 0, c.size.width, c.size.height};
        KeepingPainter window;
        window.keeps = c.keeps;
        vcl::TCanvas canvas;
        canvas.setPainter(&window, {0, 0});
        // From here on the count covers only what the draws and the later use of the pixels cause.
        reads = 0;
        b->Draw(canvas, all);
        b->Draw(canvas, all);
        if (c.released) {
            EXPECT_EQ(window.drewWithPixels, (std::vector<bool>{true, false})) << "the second draw is the window's copy";
            EXPECT_EQ(reads, 0);
        } else {
            // The list may be empty, because a bitmap need not reach the window through drawImage;
            // if it did, the last draw must still have had the pixels.
            EXPECT_TRUE(window.drewWithPixels.empty() || window.drewWithPixels.back());
        }
        // Taken first so that the checks after it show that comparing the pixels and asking for
        // the transparent colour leave the generation alone. A changed generation would make the
        // window's copy count as out of date.
        auto generation = b->pixels().generation();
        EXPECT_EQ(b->pixels().data(), decoded) << "read again, the same pixels";
        // Index width * (height - 1) is the bottom-left pixel: 5 * 3 = 15 for the 5 x 4 picture.
        EXPECT_EQ(b->TransparentColor(), decoded[std::size_t(c.size.width) * (c.size.height - 1)]);
        EXPECT_EQ(b->pixels().generation(), generation);
        // One reading serves all the uses above; a bitmap that was not released needs none.
        EXPECT_EQ(reads, c.released ? 1 : 0);
        EXPECT_EQ(b->clone()->Width(), c.size.width);
    }
}

TEST(Bitmap, NewBytesDropTheOldSource) {
    int reads = 0;
    vcl::TPicture p;
    p.LoadFromData(stored("TBitmap", bmp(2, 2, 24)), [&] { ++reads; return stored("TBitmap", bmp(2, 2, 24)); });
    auto* b = static_cast<vcl::TBitmap*>(p.Graphic());
    // Loads the graphic directly, past the picture that was given the source. If that source
    // stayed in use, a released 3 x 1 bitmap would come back as the old 2 x 2 one.
    b->LoadFromBytes(bmp(3, 1, 24));
    KeepingPainter window;
    vcl::TCanvas canvas;
    canvas.setPainter(&window, {0, 0});
    b->Draw(canvas, {0, 0, 3, 1});
    b->Draw(canvas, {0, 0, 3, 1});
    EXPECT_EQ(window.drewWithPixels, (std::vector<bool>{true, true})) << "no source: the pixels stay";
    EXPECT_EQ(reads, 0);
}

// Finds the file from this source's own path: two levels up from
// tests/framework/graphics_test.cpp, then fixtures/jpeg. A file that cannot be opened gives empty
// bytes, which shows up only in the test that uses them.
Bytes fixture(const char* name) {
    std::ifstream f(std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "jpeg" / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

TEST(JpegImage, ReadsTheSizeAtLoadAndDecodesOnTheFirstDrawOnly) {
    vcl::TJPEGImage j;
    j.LoadFromBytes(fixture("colour_444_restart.jpg"));
    EXPECT_EQ(j.Width(), 215);
    EXPECT_EQ(j.Height(), 192);
    // Checked after the size was asked for and before Bitmap() is called, because Bitmap() decodes
    // when it has to.
    EXPECT_FALSE(j.Decoded());
    core::Surface target(215, 192);
    vcl::TCanvas c;
    c.setSurface(&target);
    j.Draw(c, target.bounds());
    EXPECT_TRUE(j.Decoded());
    EXPECT_EQ(target.pixel(100, 100), j.Bitmap().pixel(100, 100));
}

// The about window's greeting: drawn on a window that keeps its own copy,
// its decoded pixels go back (the window draws from the copy since), and
// the next use that needs them decodes the same pixels again; a window
// that keeps nothing draws from the pixels every time.
TEST(JpegImage, DrawnOnATargetThatKeepsItTheDecodedPixelsGoBackUntilNeeded) {
    const Bytes file = fixture("colour_444_restart.jpg");
    for (bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "a window that keeps its copy" : "a window that keeps nothing");
        vcl::TJPEGImage j;
        j.LoadFromBytes(file);
        // Decoded in a temporary copy, so j itself has not been decoded when its first draw comes.
        // The pixels are copied out because the temporary ends with this line.
        const std::vector<core::Color> decoded = vcl::TJPEGImage(j).Bitmap().data();
        KeepingPainter window;
        window.keeps = keeps;
        vcl::TCanvas canvas;
        canvas.setPainter(&window, {0, 0});
        const core::Rect all{0, 0, 215, 192};
        j.Draw(canvas, all);
        j.Draw(canvas, all);
        // The first draw needs the pixels in either case; the second has them only if the window
        // keeps nothing.
        EXPECT_EQ(window.drewWithPixels, (std::vector<bool>{true, !keeps}));
        // This call already brings released pixels back. The id must stay the same through that,
        // since the window files its copy under it.
        auto id = j.Bitmap().id();
        EXPECT_EQ(j.Bitmap().data(), decoded) << "decoded again, the same pixels";
        EXPECT_EQ(j.Bitmap().id(), id);
    }
}

// Given where to read the file again, the picture keeps no copy of it (the
// about window's greeting, never drawn while the window is not shown) and
// reads it once, at its first draw; without a source the file stays.
TEST(JpegImage, WithASourceKeepsNoFileAndReadsItOnceAtTheFirstDraw) {
    const Bytes file = fixture("colour_444_restart.jpg");
    int reads = 0;
    vcl::TJPEGImage j;
    j.LoadFromBytes(file);
    EXPECT_TRUE(j.KeepsFile());
    j.SetSource([&] { ++reads; return file; });
    EXPECT_FALSE(j.KeepsFile()) << "the file kept beside its source";
    // The size was read at load and is still known once the file has been let go.
    EXPECT_EQ(j.Width(), 215);
    EXPECT_EQ(reads, 0) << "read again before any draw";
    core::Surface target(215, 192);
    vcl::TCanvas c;
    c.setSurface(&target);
    // The canvas draws on a plain surface here, not on a window that keeps a copy, so the decoded
    // pixels serve the second draw too and one reading is enough.
    j.Draw(c, target.bounds());
    j.Draw(c, target.bounds());
    EXPECT_EQ(reads, 1);
    vcl::TJPEGImage kept;
    kept.LoadFromBytes(file);
    // Draws over the same target, so the comparison below sets pixels decoded from the kept file
    // against those decoded from the source.
    kept.Draw(c, target.bounds());
    EXPECT_EQ(target.pixel(100, 100), j.Bitmap().pixel(100, 100)) << "the same picture from the source";
    EXPECT_TRUE(kept.KeepsFile());
}

TEST(JpegImage, ABrokenScanIsReportedOnceThenDrawsNothing) {
    Bytes b = fixture("colour_444_restart.jpg");
    b.resize(b.size() / 2);  // the header is whole, the scan is not
    vcl::TJPEGImage j;
    j.LoadFromBytes(b);
    // Filled with a known colour, so anything a failed draw had painted at the tested pixel would
    // show.
    core::Surface target(215, 192, core::PixelFormat::Rgb24, core::rgb(1, 2, 3));
    vcl::TCanvas c;
    c.setSurface(&target);
    EXPECT_THROW(j.Draw(c, target.bounds()), vcl::EInvalidGraphic);
    // The failure is remembered: a window that repaints the broken picture does not raise the
    // error again at each paint.
    EXPECT_NO_THROW(j.Draw(c, target.bounds()));
    EXPECT_EQ(target.pixel(10, 10), core::rgb(1, 2, 3));
    vcl::TJPEGImage header;
    // 20 bytes end before the size can be read, so this error comes at load, not at the first draw
    // as with the broken scan.
    EXPECT_THROW(header.LoadFromBytes(Bytes(b.begin(), b.begin() + 20)), vcl::EInvalidGraphic);
}

}  // namespace
