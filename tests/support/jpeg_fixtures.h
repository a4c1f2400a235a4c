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

// The bytes of the first `Picture.Data` of class TJPEGImage: a length-prefixed
// class name, a 32-bit little-endian count, then the JPEG file.
inline Bytes embeddedJpeg(std::span<const std::uint8_t> form) {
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

}  // namespace test
