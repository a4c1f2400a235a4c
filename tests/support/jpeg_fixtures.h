// The JPEG files of tests/fixtures/jpeg and what the tests read from them,
// for the decoder's portable tests (tests/framework/) and its comparison
// with the host's djpeg (tests/posix_app/).
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/surface.h"
#include "tests/support/form_stream.h"

namespace test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline Bytes jpegFixture(const std::string& name) {
    const auto folder = std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "jpeg";
    Bytes b = readBytes(folder / name);
    EXPECT_FALSE(b.empty()) << "missing fixture " << (folder / name);
    return b;
}

// The pictures every decode is checked on, with their size.
struct ReferenceCase {
    const char* file;
    int width, height;
};

inline void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.file; }

inline const ReferenceCase kReferencePictures[] = {
    {"colour_444_restart.jpg", 215, 192},
    {"colour_420.jpg", 215, 192},
    {"gray.jpg", 215, 192},
    {"progressive.jpg", 215, 192},
};

// The case's name: the file's without its extension.
inline std::string referenceName(const ::testing::TestParamInfo<ReferenceCase>& info) {
    std::string n = info.param.file;
    return n.substr(0, n.find('.'));
}

inline std::size_t distinctColors(const core::Surface& s) {
    return std::set<core::Color>(s.data().begin(), s.data().end()).size();
}

// The bytes of the first `Picture.Data` of class TJPEGImage in an embedded
// description (a form stream): a length-prefixed class name, a 32-bit
// little-endian count, then the JPEG file.
inline Bytes embeddedJpeg(std::span<const std::uint8_t> form) {
    Bytes found;
    forEachStreamProperty(form, [&](const std::string&, const std::string& p, const StreamValue& v) {
        auto d = v.payload;
        if (!found.empty() || p != "Picture.Data" || v.type != 10 || d.empty() || d.size() < 1u + d[0] + 4) return;
        if (std::string(d.begin() + 1, d.begin() + 1 + d[0]) != "TJPEGImage") return;
        const std::size_t at = 1 + d[0];
        const std::size_t count = d[at] | d[at + 1] << 8 | d[at + 2] << 16 | std::size_t(d[at + 3]) << 24;
        if (d.size() - at - 4 < count) return;
        found.assign(d.begin() + std::ptrdiff_t(at + 4), d.begin() + std::ptrdiff_t(at + 4 + count));
    });
    return found;
}

}  // namespace test
