// RIFF WAVE parsing. The format chunk must come before the data chunk, as a
// player reading the file front to back needs it; a data chunk cut short by
// the end of the bytes plays what is there, in whole frames. The RIFF size
// is not trusted: chunks are read up to the end of the bytes.
#include "core/wave.h"

#include <algorithm>
#include <cstring>

namespace core {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t le32(Bytes b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
int le16(Bytes b, std::size_t at) { return b[at] | b[at + 1] << 8; }

bool hasId(Bytes b, std::size_t at, const char* id) { return std::memcmp(b.data() + at, id, 4) == 0; }

struct Chunk {
    std::size_t id = 0;         // offset of the chunk's id
    std::size_t body = 0;       // offset of its data
    std::size_t declared = 0;   // its size field
    std::size_t present = 0;    // how much of it the bytes hold
};

// The chunk at `at`; empty when not even its 8-byte header is there.
std::optional<Chunk> chunkAt(Bytes b, std::size_t at) {
    if (b.size() < 8 || at > b.size() - 8) return std::nullopt;
    Chunk c{at, at + 8, le32(b, at + 4), 0};
    c.present = std::min(c.declared, b.size() - c.body);
    return c;
}

// The chunk after c: its data, then a pad byte when its size is odd.
std::size_t nextChunk(const Chunk& c) { return c.body + c.declared + (c.declared & 1); }

bool readFormat(Bytes b, const Chunk& c, Wave& w) {
    if (c.declared < 16 || c.present < c.declared) return false;
    w.formatTag = le16(b, c.body);
    w.channels = le16(b, c.body + 2);
    w.sampleRate = int(std::min<std::uint32_t>(le32(b, c.body + 4), 1u << 30));
    w.blockAlign = le16(b, c.body + 12);
    w.bitsPerSample = le16(b, c.body + 14);
    return w.formatTag == 1 && w.channels > 0 && w.sampleRate > 0 &&
           (w.bitsPerSample == 8 || w.bitsPerSample == 16) &&
           w.blockAlign == w.channels * w.bitsPerSample / 8;
}

}  // namespace

std::optional<Wave> parseWave(Bytes bytes) {
    if (bytes.size() < 12 || !hasId(bytes, 0, "RIFF") || !hasId(bytes, 8, "WAVE")) return std::nullopt;
    Wave w;
    bool haveFormat = false;
    for (std::size_t at = 12;;) {
        std::optional<Chunk> c = chunkAt(bytes, at);
        if (!c) return std::nullopt;  // ran out before the samples
        if (!haveFormat && hasId(bytes, c->id, "fmt ")) {
            if (!readFormat(bytes, *c, w)) return std::nullopt;
            haveFormat = true;
        } else if (haveFormat && hasId(bytes, c->id, "data")) {
            std::size_t whole = c->present - c->present % std::size_t(w.blockAlign);
            if (whole == 0) return std::nullopt;
            w.samples = bytes.subspan(c->body, whole);
            return w;
        } else if (c->present < c->declared) {
            return std::nullopt;      // a chunk that runs past the end hides what follows
        }
        at = nextChunk(*c);
    }
}

}  // namespace core
