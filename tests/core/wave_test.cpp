// RIFF WAVE parsing over hand-built files, every prefix of a small file, and
// the embedded laugh.
#include "core/wave.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/program_resources.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lowest byte first, as RIFF stores numbers: 11025 is 0x2B11 and goes out as 11 2B 00 00.
void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
// Takes an int so that a tag such as 0xFFFE can be passed as it is; only the low 16 bits are
// written.
void put16(Bytes& b, int v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
// Writes exactly four bytes without a terminator, so short ids carry their blanks, as "fmt " does.
void putId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(id[i]));
}

// A chunk with its pad byte; `declared` overrides the size field.
Bytes chunk(const char* id, const Bytes& data, std::int64_t declared = -1) {
    Bytes b;
    putId(b, id);
    // declared is 64 bits wide so that 0xFFFFFFFF remains a size to write, while a negative value
    // means the true one.
    put32(b, declared < 0 ? std::uint32_t(data.size()) : std::uint32_t(declared));
    b.insert(b.end(), data.begin(), data.end());
    // The pad byte follows the real length and is not counted in the size field; the next chunk
    // then starts at an even offset.
    if (data.size() % 2) b.push_back(0);
    return b;
}

// The 16 bytes of a PCM format, then extra zero bytes: two make an empty cbSize field.
Bytes fmtBody(int tag, int channels, std::uint32_t rate, int bits, int blockAlign = -1, int extra = 0) {
    // Only a negative value is worked out, for example 2 * 16 / 8 = 4 for 16-bit stereo. Zero is
    // written as given, which the case with a zero block align needs.
    if (blockAlign < 0) blockAlign = channels * bits / 8;
    Bytes b;
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * std::uint32_t(blockAlign));
    put16(b, blockAlign);
    put16(b, bits);
    for (int i = 0; i < extra; ++i) b.push_back(0);
    return b;
}

// Mono, 8 bits, 11025 Hz: 8 bytes of chunk header and 16 of format, 24 in all.
Bytes fmt8() { return chunk("fmt ", fmtBody(1, 1, 11025, 8)); }
const Bytes kSamples = {0x80, 0x90, 0x70};  // odd: a pad byte follows

// "RIFF", the size (declared or the true one), "WAVE", then the chunks.
Bytes riff(const std::vector<Bytes>& chunks, std::int64_t declared = -1, const char* form = "WAVE") {
    Bytes body;
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    putId(b, "RIFF");
    // The size field counts what follows it, so the four bytes of the form id are added to the
    // chunks.
    put32(b, declared < 0 ? std::uint32_t(body.size() + 4) : std::uint32_t(declared));
    putId(b, form);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Works on its own copy. n has to be below the current size to cut: resize would otherwise append
// zeros.
Bytes cut(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

// A case that must be refused leaves the expected values at their defaults, since the test goes on
// to the next case before comparing them.
struct WaveCase {
    const char* what;
    Bytes bytes;
    bool valid;
    int channels = 0, rate = 0, bits = 0;
    Bytes samples = {};
};

std::vector<WaveCase> cases() {
    const Bytes list = chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'I', 'C', 'M', 'T', 1, 0, 0, 0, 'x', 0});
    const Bytes data = chunk("data", kSamples);
    const Bytes stereo16 = {1, 2, 3, 4, 5, 6, 7, 8};
    // Samples begin at 12 + 24 + 8 = 44 when fmt and data come first, so the cut at 44 + 4 leaves
    // four of six. A data size past the end is limited to the bytes present, which makes the pad
    // byte a fourth sample. Six bytes of 16-bit stereo hold one whole frame of four. The RIFF size
    // is not relied on, but fmt must come before data. 0xFFFFFFF0 on an unknown chunk must not
    // wrap round in 32 bits and lead back into the file.
    return {
        {"odd data, pad byte, LIST last", riff({fmt8(), data, list}), true, 1, 11025, 8, kSamples},
        {"LIST first", riff({list, fmt8(), data}), true, 1, 11025, 8, kSamples},
        {"fmt with cbSize", riff({chunk("fmt ", fmtBody(1, 1, 8000, 8, -1, 2)), data}), true, 1, 8000, 8, kSamples},
        {"16-bit stereo", riff({chunk("fmt ", fmtBody(1, 2, 44100, 16)), chunk("data", stereo16)}), true, 2, 44100,
         16, stereo16},
        {"16-bit, data ends inside a frame: whole frames",
         riff({chunk("fmt ", fmtBody(1, 2, 44100, 16)), chunk("data", {1, 2, 3, 4, 5, 6})}), true, 2, 44100, 16,
         {1, 2, 3, 4}},
        {"data cut short: what is there", cut(riff({fmt8(), chunk("data", {1, 2, 3, 4, 5, 6})}), 44 + 4), true, 1,
         11025, 8, {1, 2, 3, 4}},
        {"data size far past the end", riff({fmt8(), chunk("data", kSamples, 0xFFFFFFFF)}), true, 1, 11025, 8,
         {0x80, 0x90, 0x70, 0}},
        {"RIFF size larger than the bytes", riff({fmt8(), data}, 1000000), true, 1, 11025, 8, kSamples},
        {"RIFF size zero", riff({fmt8(), data}, 0), true, 1, 11025, 8, kSamples},
        {"second fmt ignored", riff({fmt8(), chunk("fmt ", fmtBody(1, 2, 8000, 16)), data}), true, 1, 11025, 8,
         kSamples},
        {"empty", {}, false},
        {"garbage", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'}, false},
        {"not WAVE", riff({fmt8(), data}, -1, "AVI "), false},
        {"header only", riff({}), false},
        {"missing fmt", riff({data, list}), false},
        {"fmt after data", riff({data, fmt8()}), false},
        {"missing data", riff({fmt8(), list}), false},
        {"data of no samples", riff({fmt8(), chunk("data", {})}), false},
        {"fmt too short", riff({chunk("fmt ", cut(fmtBody(1, 1, 11025, 8), 14)), data}), false},
        {"fmt cut short", cut(riff({fmt8()}), 30), false},
        {"not PCM", riff({chunk("fmt ", fmtBody(3, 1, 11025, 8)), data}), false},
        {"extensible", riff({chunk("fmt ", fmtBody(0xFFFE, 1, 11025, 16, -1, 24)), data}), false},
        {"24 bits", riff({chunk("fmt ", fmtBody(1, 1, 11025, 24)), data}), false},
        {"no channels", riff({chunk("fmt ", fmtBody(1, 0, 11025, 8, 1)), data}), false},
        {"rate zero", riff({chunk("fmt ", fmtBody(1, 1, 0, 8)), data}), false},
        {"block align zero", riff({chunk("fmt ", fmtBody(1, 1, 11025, 8, 0)), data}), false},
        {"block align not channels x bytes", riff({chunk("fmt ", fmtBody(1, 2, 11025, 16, 2)), data}), false},
        {"unknown chunk runs past the end", riff({fmt8(), chunk("LIST", {1, 2}, 0xFFFFFFF0), data}), false},
    };
}

// The samples are a view into the parsed bytes, not a copy, so the bytes must outlive the Wave. An
// ASSERT that fails here leaves this helper only; the calling test runs on.
void expectInside(const core::Wave& w, const Bytes& b) {
    ASSERT_GE(w.samples.data(), b.data());
    ASSERT_LE(w.samples.data() + w.samples.size(), b.data() + b.size());
}

TEST(Wave, ParseTable) {
    for (const WaveCase& c : cases()) {
        SCOPED_TRACE(c.what);
        std::optional<core::Wave> w = core::parseWave(c.bytes);
        ASSERT_EQ(w.has_value(), c.valid);
        if (!w) continue;
        expectInside(*w, c.bytes);
        // 1 is PCM, the one tag accepted: the table has 3 and 0xFFFE refused.
        EXPECT_EQ(w->formatTag, 1);
        EXPECT_EQ(w->channels, c.channels);
        EXPECT_EQ(w->sampleRate, c.rate);
        EXPECT_EQ(w->bitsPerSample, c.bits);
        EXPECT_EQ(w->blockAlign, c.channels * c.bits / 8);
        EXPECT_EQ(Bytes(w->samples.begin(), w->samples.end()), c.samples);
    }
}

// Cut at every byte: nothing before the first sample is playable, from there
// on exactly the samples that are there.
TEST(Wave, EveryPrefixOfASmallFile) {
    const Bytes whole = riff({chunk("LIST", {'a', 'b', 'c'}), fmt8(), chunk("data", kSamples), chunk("LIST", {1})});
    // RIFF header 12, LIST 8 + 3 + 1 pad = 12, fmt 24, data header 8: the first sample is at
    // offset 56.
    const std::size_t firstSample = 12 + 12 + 24 + 8;
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        SCOPED_TRACE("prefix of " + std::to_string(n) + " bytes");
        // A vector of just n bytes, so the parser is told of nothing behind the cut.
        const Bytes prefix(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        std::optional<core::Wave> w = core::parseWave(prefix);
        // At n = 56 the data header is complete but holds no sample, which counts as no wave; 57
        // is the first length that parses.
        ASSERT_EQ(w.has_value(), n > firstSample);
        if (!w) continue;
        expectInside(*w, prefix);
        // Grows from 1 to 3 and stays there: the pad byte and the LIST after it are not samples.
        EXPECT_EQ(w->samples.size(), std::min(n - firstSample, kSamples.size()));
    }
}

TEST(Wave, EmbeddedLaugh) {
    std::span<const std::uint8_t> laugh = test::programResource("WAVE", "LAUGH");
    ASSERT_FALSE(laugh.empty()) << "the laugh resource is missing or empty";
    std::optional<core::Wave> w = core::parseWave(laugh);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->channels, 1);
    EXPECT_EQ(w->sampleRate, 11025);
    EXPECT_EQ(w->bitsPerSample, 8);
    EXPECT_EQ(w->samples.size(), 44705u);
    // 44 is the offset with nothing but a 16-byte fmt chunk before the data: 12 + 24 + 8.
    EXPECT_EQ(w->samples.data(), laugh.data() + 44);
    // 44705 samples of one byte at 11025 a second.
    EXPECT_NEAR(w->seconds(), 4.055, 0.001);
}

}  // namespace
