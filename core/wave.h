// RIFF WAVE parsing: the format and the sample bytes of a PCM sound.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace core {

struct Wave {
    int formatTag = 0;       // 1: PCM
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
    std::span<const std::uint8_t> samples;  // the data chunk, inside the parsed bytes

    std::size_t frames() const { return blockAlign > 0 ? samples.size() / blockAlign : 0; }
    double seconds() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0.0; }
};

// Empty when the bytes are no playable PCM WAVE: truncated, malformed, or
// chunk sizes that run past the end. Pad bytes and other chunks are skipped.
std::optional<Wave> parseWave(std::span<const std::uint8_t> bytes);

}  // namespace core
