// JPEG decoding through libjpeg: the size from the header alone, broken
// files raise EInvalidGraphic in-process, and the embedded greeting picture
// decodes at its size. That decodes match the host's djpeg pixel for pixel is
// in tests/posix_app/jpeg_decode_test.cpp.
#include "framework/jpeg_decode.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "framework/exception.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/program_resources.h"

namespace {

using test::Bytes;
using test::distinctColors;

Bytes fixture(const std::string& name) { return test::jpegFixture(name); }

// Offset just past the SOS segment: the first byte of entropy-coded data.
std::size_t scanStart(const Bytes& b) {
    for (std::size_t i = 2; i + 3 < b.size();) {
        if (b[i] != 0xFF) return 0;
        const std::size_t len = std::size_t(b[i + 2]) << 8 | b[i + 3];
        if (b[i + 1] == 0xDA) return i + 2 + len;
        i += 2 + len;
    }
    return 0;
}

// ---- Each picture decodes at its size, quantized to at most 236 colours.

class ReferenceDecode : public ::testing::TestWithParam<test::ReferenceCase> {};

TEST_P(ReferenceDecode, FullColourIsRgbAtTheHeadersSize) {
    const core::Surface s = vcl::jpeg::decode(fixture(GetParam().file), false);
    EXPECT_EQ(s.format(), core::PixelFormat::Rgb24);
    EXPECT_EQ(s.width(), GetParam().width);
    EXPECT_EQ(s.height(), GetParam().height);
}

TEST_P(ReferenceDecode, QuantizedKeeps236Colours) {
    EXPECT_LE(distinctColors(vcl::jpeg::decode(fixture(GetParam().file), true)), 236u);
}

TEST_P(ReferenceDecode, HeaderGivesTheSize) {
    EXPECT_EQ(vcl::jpeg::readHeader(fixture(GetParam().file)),
              (core::Size{GetParam().width, GetParam().height}));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReferenceDecode, ::testing::ValuesIn(test::kReferencePictures),
                         test::referenceName);

TEST(JpegDecode, QuantizingAManyColouredPictureReallyReducesIt) {
    const Bytes jpeg = fixture("colour_444_restart.jpg");
    EXPECT_GT(distinctColors(vcl::jpeg::decode(jpeg, false)), 236u);  // else the 236 bound proves nothing
    EXPECT_GT(distinctColors(vcl::jpeg::decode(jpeg, true)), 100u);   // a palette, not a handful of greys
}

TEST(JpegDecode, GrayscaleComesOutAsEqualChannels) {
    const core::Surface s = vcl::jpeg::decode(fixture("gray.jpg"), false);
    for (core::Color c : s.data())
        ASSERT_TRUE(core::red(c) == core::green(c) && core::green(c) == core::blue(c)) << std::hex << c;
}

// ---- Only the header is needed for the size.

TEST(JpegHeader, ReadsTheSizeFromAFileThatStopsBeforeTheImageData) {
    Bytes jpeg = fixture("colour_444_restart.jpg");
    jpeg.resize(scanStart(jpeg));
    ASSERT_GT(jpeg.size(), 0u);
    EXPECT_EQ(vcl::jpeg::readHeader(jpeg), (core::Size{215, 192}));
    EXPECT_THROW(vcl::jpeg::decode(jpeg, false), vcl::EInvalidGraphic);  // the data really is missing
}

// ---- Broken files fail in-process with libjpeg's reason; the process goes on.

struct BrokenCase {
    const char* name;
    Bytes (*make)();       // run inside the test, where a missing fixture fails it
    bool headerReadable;   // the damage lies after the first scan's header
    const char* reason;    // part of libjpeg's message
};

Bytes good() { return fixture("colour_444_restart.jpg"); }

Bytes truncatedAt(double scanFraction) {  // 0: right after the SOS header
    Bytes b = good();
    const std::size_t scan = scanStart(b);
    b.resize(scan + static_cast<std::size_t>((b.size() - scan) * scanFraction));
    return b;
}

Bytes withUnknownMarker() {  // the first DQT's marker becomes the reserved 0xFF02
    Bytes b = good();
    for (std::size_t i = 2; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xDB) {
            b[i + 1] = 0x02;
            break;
        }
    return b;
}

Bytes randomBytes(bool withSoi) {
    std::mt19937 gen(1234);
    Bytes b(4096);
    for (auto& x : b) x = static_cast<std::uint8_t>(gen());
    if (withSoi) b[0] = 0xFF, b[1] = 0xD8;
    return b;
}

Bytes prefix(std::size_t n) {
    Bytes b = good();
    b.resize(n);
    return b;
}

const BrokenCase kBroken[] = {
    {"Empty", [] { return Bytes{}; }, false, "Empty input file"},
    {"SoiOnly", [] { return prefix(2); }, false, "Premature end of JPEG file"},
    {"InsideTheTables", [] { return prefix(100); }, false, "Premature end of JPEG file"},
    {"HeaderOnly", [] { return truncatedAt(0); }, true, "Premature end of JPEG file"},
    {"MidScan", [] { return truncatedAt(0.5); }, true, "Premature end of JPEG file"},
    {"MissingEoi", [] { Bytes b = good(); b.resize(b.size() - 2); return b; }, true,
     "Premature end of JPEG file"},
    {"UnknownMarker", withUnknownMarker, false, "Unsupported marker type 0x02"},
    {"RandomBytes", [] { return randomBytes(false); }, false, "Not a JPEG file"},
    {"RandomAfterSoi", [] { return randomBytes(true); }, false, ""},
    {"PngFile", [] { return fixture("not_jpeg.png"); }, false, "Not a JPEG file: starts with 0x89 0x50"},
    {"CmykHasNoRgbConversion", [] { return fixture("cmyk.jpg"); }, true, "Unsupported color conversion"},
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenFile : public ::testing::TestWithParam<BrokenCase> {};

void expectJpegError(const std::function<void()>& call, const char* reason) {
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const vcl::EInvalidGraphic& e) {
        const std::string m = e.Message();
        EXPECT_EQ(m.rfind("JPEG error #", 0), 0u) << m;
        EXPECT_NE(m.find(reason), std::string::npos) << m;
    }
}

TEST_P(BrokenFile, DecodeRaisesInvalidGraphicWithTheReason) {
    const Bytes bytes = GetParam().make();
    expectJpegError([&] { vcl::jpeg::decode(bytes, false); }, GetParam().reason);
    expectJpegError([&] { vcl::jpeg::decode(bytes, true); }, GetParam().reason);
}

TEST_P(BrokenFile, HeaderReadFailsOnlyWhenTheHeaderIsDamaged) {
    const Bytes bytes = GetParam().make();
    if (GetParam().headerReadable)
        EXPECT_NO_THROW(vcl::jpeg::readHeader(bytes));
    else
        expectJpegError([&] { vcl::jpeg::readHeader(bytes); }, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenFile, ::testing::ValuesIn(kBroken),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// ---- Damage inside the scan data is survived, silently, as libjpeg intends.

TEST(JpegDecode, CorruptScanByteIsSurvivedWithoutOutput) {
    const Bytes good = fixture("colour_444_restart.jpg");
    Bytes bad = good;
    std::size_t i = scanStart(good) + (good.size() - scanStart(good)) * 3 / 5;
    while (bad[i - 1] == 0xFF || bad[i] == 0xFF || (bad[i] ^ 0x5A) == 0xFF) ++i;  // make no marker
    bad[i] ^= 0x5A;
    const core::Surface clean = vcl::jpeg::decode(good, false);

    ::testing::internal::CaptureStderr();
    const core::Surface damaged = vcl::jpeg::decode(bad, false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    ASSERT_EQ(damaged.bounds(), clean.bounds());
    const auto rowsOf = [](const core::Surface& s, int n) {
        return std::vector<core::Color>(s.data().begin(), s.data().begin() + n * s.width());
    };
    EXPECT_EQ(rowsOf(damaged, 8), rowsOf(clean, 8));  // intervals before the damage are intact
    EXPECT_NE(damaged.data(), clean.data());
}

// ---- The greeting picture embedded in the about window's description.

TEST(JpegDecode, EmbeddedGreetingDecodesAtItsSize) {
    const Bytes jpeg = test::embeddedJpeg(test::programResource("RCDATA", "TFORM2"));
    ASSERT_FALSE(jpeg.empty()) << "TFORM2 holds no TJPEGImage Picture.Data";
    EXPECT_EQ(vcl::jpeg::readHeader(jpeg), (core::Size{215, 192}));
    const core::Surface s = vcl::jpeg::decode(jpeg, false);
    EXPECT_EQ((core::Size{s.width(), s.height()}), (core::Size{215, 192}));
    EXPECT_LE(distinctColors(vcl::jpeg::decode(jpeg, true)), 236u);
}

}  // namespace
