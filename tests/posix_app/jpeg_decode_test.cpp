// JPEG decoding through libjpeg against libjpeg's own command-line decoder:
// with the same settings, the host's djpeg gives the same pixels, with zero
// tolerance (the decoder's portable cases are in tests/framework/).
#include "framework/jpeg_decode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_fixture.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/program_resources.h"

namespace {

using test::Bytes;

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
    test::TempDir dir;
    const std::string in = dir.file("in.jpg"), out = dir.file("out.pnm");
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    const std::string cmd = std::string("djpeg -dct float -rgb ") + (quantize ? "-colors 236 " : "") +
                            "-pnm -outfile '" + out + "' '" + in + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) {
        ADD_FAILURE() << "reference decode failed (djpeg is in libjpeg-turbo-progs): " << cmd;
        return {};
    }
    return parsePnm(test::readBytes(out));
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

class DjpegDecode : public ::testing::TestWithParam<test::ReferenceCase> {};

TEST_P(DjpegDecode, FullColourMatchesDjpegExactly) {
    const Bytes jpeg = test::jpegFixture(GetParam().file);
    EXPECT_EQ(difference(pictureOf(vcl::jpeg::decode(jpeg, false)), djpeg(jpeg, false)), "");
}

TEST_P(DjpegDecode, QuantizedMatchesDjpegExactly) {
    const Bytes jpeg = test::jpegFixture(GetParam().file);
    EXPECT_EQ(difference(pictureOf(vcl::jpeg::decode(jpeg, true)), djpeg(jpeg, true)), "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DjpegDecode, ::testing::ValuesIn(test::kReferencePictures), test::referenceName);

// The greeting picture embedded in the about window's description.
TEST(JpegDecode, EmbeddedGreetingMatchesDjpegExactly) {
    const Bytes jpeg = test::embeddedJpeg(test::programResource("RCDATA", "TFORM2"));
    ASSERT_FALSE(jpeg.empty()) << "TFORM2 holds no TJPEGImage Picture.Data";
    EXPECT_EQ(difference(pictureOf(vcl::jpeg::decode(jpeg, false)), djpeg(jpeg, false)), "");
}

}  // namespace
