// JPEG decoding through libjpeg: decodes match djpeg run with the same
// settings pixel for pixel, broken files raise EInvalidGraphic in-process,
// and the embedded greeting picture decodes at its size.
#include "framework/jpeg_decode.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_resources.h"
#include "framework/exception.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

const fs::path kFixtures = fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "jpeg";

Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes fixture(const std::string& name) {
    Bytes b = readFile(kFixtures / name);
    EXPECT_FALSE(b.empty()) << "missing fixture " << (kFixtures / name);
    return b;
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "jpeg_decode_test.XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<core::Color> px;  // row-major
};

// Binary PPM/PGM with maxval 255, as djpeg writes them.
Picture parsePnm(const Bytes& b) {
    std::string s(b.begin(), b.end());
    std::istringstream in(s);
    std::string magic;
    int maxval = 0;
    Picture p;
    in >> magic >> p.width >> p.height >> maxval;
    in.get();
    const bool gray = magic == "P5";
    if ((magic != "P6" && !gray) || maxval != 255) return {};
    const std::size_t n = std::size_t(p.width) * p.height, channels = gray ? 1 : 3;
    const std::size_t start = std::size_t(in.tellg());
    if (b.size() < start + n * channels) return {};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* q = &b[start + i * channels];
        p.px.push_back(gray ? core::rgb(q[0], q[0], q[0]) : core::rgb(q[0], q[1], q[2]));
    }
    return p;
}

// The reference: libjpeg's own command-line decoder with the same settings.
Picture djpeg(const Bytes& jpeg, bool quantize) {
    TempDir dir;
    const fs::path in = dir.path() / "in.jpg", out = dir.path() / "out.pnm";
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    const std::string cmd = std::string("djpeg -dct float -rgb ") + (quantize ? "-colors 236 " : "") +
                            "-pnm -outfile '" + out.string() + "' '" + in.string() + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) {
        ADD_FAILURE() << "reference decode failed (djpeg is in libjpeg-turbo-progs): " << cmd;
        return {};
    }
    return parsePnm(readFile(out));
}

Picture pictureOf(const core::Surface& s) { return {s.width(), s.height(), s.data()}; }

// Empty when equal, else the size or the count of differing pixels and the first one.
std::string difference(const Picture& got, const Picture& want) {
    if (got.width != want.width || got.height != want.height)
        return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + " vs " +
               std::to_string(want.width) + "x" + std::to_string(want.height);
    std::size_t count = 0, first = 0;
    for (std::size_t i = 0; i < got.px.size(); ++i)
        if (got.px[i] != want.px[i] && count++ == 0) first = i;
    if (count == 0) return {};
    char buf[128];
    std::snprintf(buf, sizeof buf, "%zu pixels differ, first at (%zu,%zu): %06X vs %06X", count,
                  first % got.width, first / got.width, got.px[first], want.px[first]);
    return buf;
}

std::size_t distinctColors(const core::Surface& s) {
    return std::set<core::Color>(s.data().begin(), s.data().end()).size();
}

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

// ---- Decodes equal djpeg's with the same settings, with zero tolerance.

struct ReferenceCase {
    const char* file;
    int width, height;
};

void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.file; }

class ReferenceDecode : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceDecode, FullColourMatchesDjpegExactly) {
    const Bytes jpeg = fixture(GetParam().file);
    const core::Surface s = vcl::jpeg::decode(jpeg, false);
    EXPECT_EQ(s.format(), core::PixelFormat::Rgb24);
    EXPECT_EQ(s.width(), GetParam().width);
    EXPECT_EQ(s.height(), GetParam().height);
    EXPECT_EQ(difference(pictureOf(s), djpeg(jpeg, false)), "");
}

TEST_P(ReferenceDecode, QuantizedKeeps236ColoursAndMatchesDjpegExactly) {
    const Bytes jpeg = fixture(GetParam().file);
    const core::Surface s = vcl::jpeg::decode(jpeg, true);
    EXPECT_LE(distinctColors(s), 236u);
    EXPECT_EQ(difference(pictureOf(s), djpeg(jpeg, true)), "");
}

TEST_P(ReferenceDecode, HeaderGivesTheSize) {
    EXPECT_EQ(vcl::jpeg::readHeader(fixture(GetParam().file)),
              (core::Size{GetParam().width, GetParam().height}));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReferenceDecode,
                         ::testing::Values(ReferenceCase{"colour_444_restart.jpg", 215, 192},
                                           ReferenceCase{"colour_420.jpg", 215, 192},
                                           ReferenceCase{"gray.jpg", 215, 192},
                                           ReferenceCase{"progressive.jpg", 215, 192}),
                         [](const auto& testCase) {
                             std::string n = testCase.param.file;
                             return n.substr(0, n.find('.'));
                         });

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

// The bytes of the first `Picture.Data` of class TJPEGImage: a length-prefixed
// class name, a 32-bit little-endian count, then the JPEG file.
Bytes embeddedJpeg(std::span<const std::uint8_t> form) {
    const std::string text(form.begin(), form.end());
    for (std::size_t at = text.find("Picture.Data = {"); at != std::string::npos;
         at = text.find("Picture.Data = {", at + 1)) {
        Bytes data;
        const std::size_t end = text.find('}', at);
        std::string hex;
        for (std::size_t i = at + 16; i < end && i < text.size(); ++i)
            if (std::isxdigit(static_cast<unsigned char>(text[i]))) hex += text[i];
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            data.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        if (data.empty() || data.size() < 1u + data[0] + 4) continue;
        if (std::string(data.begin() + 1, data.begin() + 1 + data[0]) != "TJPEGImage") continue;
        const std::size_t p = 1 + data[0];
        const std::size_t count = data[p] | data[p + 1] << 8 | data[p + 2] << 16 | std::size_t(data[p + 3]) << 24;
        if (data.size() - p - 4 < count) return {};
        return Bytes(data.begin() + p + 4, data.begin() + p + 4 + count);
    }
    return {};
}

TEST(JpegDecode, EmbeddedGreetingDecodesAtItsSize) {
    const Bytes jpeg = embeddedJpeg(test::programResource("RCDATA", "TFORM2"));
    ASSERT_FALSE(jpeg.empty()) << "TFORM2 holds no TJPEGImage Picture.Data";
    EXPECT_EQ(vcl::jpeg::readHeader(jpeg), (core::Size{215, 192}));
    const core::Surface s = vcl::jpeg::decode(jpeg, false);
    EXPECT_EQ(difference(pictureOf(s), djpeg(jpeg, false)), "");
    EXPECT_LE(distinctColors(vcl::jpeg::decode(jpeg, true)), 236u);
}

}  // namespace
