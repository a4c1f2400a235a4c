// Settings files of 100 MB for the tests of bounded reads and writes: a
// sparse run of zero bytes (one enormous line), then a short tail with the
// sections. Standard C++ only; sparse where the file system allows it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/profile_layout_cases.h"

namespace test {

inline constexpr std::uintmax_t kHundredMegabytes = 100u << 20;

// head, zero bytes up to 100 MB, then tail.
inline void sparseFile(const std::string& path, const std::string& head, const std::string& tail) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << head;
    std::filesystem::resize_file(path, kHundredMegabytes);
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(kHundredMegabytes));
    out << tail;
}

inline void hundredMegabytes(const std::string& path) {
    sparseFile(path, "", "\n[Other]\nX=1\n[Position]\nX=7\n");
}

// The same in UTF-16LE after its mark: U+0000 units, then the section.
inline void hundredMegabytesOfUtf16(const std::string& path) {
    sparseFile(path, "\xFF\xFE", le16("\n[Other]\nX=1\n[Position]\nX=7\n"));
}

}  // namespace test
