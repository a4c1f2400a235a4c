// A PCM WAVE file built in memory: `frames` frames of a ramp.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace test {

// Assembles a 44-byte header and the sample bytes in memory, with numbers stored low byte first,
// so that the sizes in the header match the data.
inline std::vector<std::uint8_t> makeWaveFile(int channels, int rate, int bits, std::uint32_t frames) {
    std::vector<std::uint8_t> b;
    auto put = [&b](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto id = [&b](const std::string& s) { b.insert(b.end(), s.begin(), s.end()); };
    const int align = channels * bits / 8;
    const std::uint32_t dataSize = frames * std::uint32_t(align);
    id("RIFF");
    // 36 counts the header bytes after this field. The pad byte counts here but not in dataSize:
    // three data bytes give 40 here and 3 there.
    put(36 + dataSize + (dataSize & 1), 4);
    id("WAVEfmt ");
    put(16, 4);
    put(1, 2);
    put(std::uint32_t(channels), 2);
    put(std::uint32_t(rate), 4);
    put(std::uint32_t(rate * align), 4);
    put(std::uint32_t(align), 2);
    put(std::uint32_t(bits), 2);
    id("data");
    put(dataSize, 4);
    for (std::uint32_t i = 0; i < dataSize; ++i) b.push_back(std::uint8_t(i * 7));
    if (dataSize & 1) b.push_back(0);
    return b;
}

}  // namespace test
