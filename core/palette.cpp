// Median-cut colour reduction; see palette.h.
#include "core/palette.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace core {

namespace {

struct Entry {
    Color color;
    std::uint64_t count;
};

unsigned channel(Color c, int ch) { return ch == 0 ? red(c) : ch == 1 ? green(c) : blue(c); }

// A box of the colour cube: a run of entries in `entries`.
struct Box {
    std::size_t begin, end;
    std::uint64_t pixels = 0;
    int widest = 0;
    unsigned range = 0;  // of the widest channel

    // Recomputes the totals from the box's run. On equal ranges the strict test at the end keeps
    // the earlier channel: red, then green, then blue.
    void measure(const std::vector<Entry>& e) {
        std::array<unsigned, 3> lo{255, 255, 255}, hi{0, 0, 0};
        pixels = 0;
        for (std::size_t i = begin; i < end; ++i) {
            pixels += e[i].count;
            for (int ch = 0; ch < 3; ++ch) {
                lo[ch] = std::min(lo[ch], channel(e[i].color, ch));
                hi[ch] = std::max(hi[ch], channel(e[i].color, ch));
            }
        }
        widest = 0, range = 0;
        for (int ch = 0; ch < 3; ++ch)
            if (hi[ch] - lo[ch] > range) range = hi[ch] - lo[ch], widest = ch;
    }
    bool splittable() const { return end - begin > 1 && range > 0; }
    std::uint64_t priority() const { return pixels * range; }
};

Color mean(const std::vector<Entry>& e, const Box& b) {
    std::array<std::uint64_t, 3> sum{};
    for (std::size_t i = b.begin; i < b.end; ++i)
        for (int ch = 0; ch < 3; ++ch) sum[ch] += channel(e[i].color, ch) * e[i].count;
    // Adding half the divisor rounds to nearest: 3 pixels of 10 and 1 of 20 sum to 50, and (50 +
    // 2) / 4 gives 13. pixels is never 0 here, as each box holds at least one counted colour.
    auto avg = [&](int ch) { return unsigned((sum[ch] + b.pixels / 2) / b.pixels); };
    return rgb(avg(0), avg(1), avg(2));
}

unsigned distance(Color a, Color b) {
    unsigned d = 0;
    for (int ch = 0; ch < 3; ++ch) {
        int v = int(channel(a, ch)) - int(channel(b, ch));
        d += unsigned(v * v);
    }
    return d;
}

// Every colour of the picture once, with how often it occurs, in colour order.
std::vector<Entry> countColors(std::span<const Color> pixels) {
    std::unordered_map<Color, std::uint64_t> counts;
    for (Color c : pixels) ++counts[c];
    std::vector<Entry> entries;
    entries.reserve(counts.size());
    for (auto [c, n] : counts) entries.push_back({c, n});
    // The hash map's order is unspecified; sorting makes the same picture give the same palette.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.color < b.color; });
    return entries;
}

// Splits the box at the median of its widest channel; the halves are measured.
std::pair<Box, Box> split(std::vector<Entry>& entries, const Box& box) {
    const int ch = box.widest;
    // Only the box's own run is reordered, so the ranges of other boxes stay valid.
    std::stable_sort(entries.begin() + box.begin, entries.begin() + box.end,
                     [ch](const Entry& a, const Entry& b) { return channel(a.color, ch) < channel(b.color, ch); });
    // The first entry past half the box's pixels, kept inside so both halves hold some.
    std::uint64_t seen = 0;
    std::size_t cut = box.begin + 1;
    // Stopping before the last entry leaves it for the upper half: counts 1, 1, 6 do not reach
    // half of 8 before it, and the cut falls after the second.
    for (std::size_t i = box.begin; i < box.end - 1; ++i) {
        seen += entries[i].count;
        cut = i + 1;
        if (2 * seen >= box.pixels) break;
    }
    Box lo{box.begin, cut}, hi{cut, box.end};
    lo.measure(entries);
    hi.measure(entries);
    return {lo, hi};
}

std::uint16_t nearest(Color c, const std::vector<Color>& palette) {
    std::size_t best = 0;
    unsigned bestD = std::numeric_limits<unsigned>::max();
    // An exact match ends the search; on ties the lower index wins.
    for (std::size_t i = 0; i < palette.size() && bestD; ++i) {
        unsigned d = distance(c, palette[i]);
        if (d < bestD) bestD = d, best = i;
    }
    return std::uint16_t(best);
}

}  // namespace

ReducedColors reduceColors(std::span<const Color> pixels, std::size_t limit) {
    limit = std::max<std::size_t>(limit, 1);
    std::vector<Entry> entries = countColors(pixels);
    ReducedColors out;
    // An empty picture also ends here, with an empty palette, so the boxes below are never empty.
    if (entries.size() <= limit) {
        for (const Entry& e : entries) {
            out.slot.emplace(e.color, std::uint16_t(out.palette.size()));
            out.palette.push_back(e.color);
        }
        return out;
    }

    std::vector<Box> boxes{{0, entries.size()}};
    boxes[0].measure(entries);
    while (boxes.size() < limit) {
        auto it = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            return !a.splittable() || (b.splittable() && a.priority() < b.priority());
        });
        // A splittable box wins over one that is not, so an unsplittable winner means no box can
        // be cut further, even with fewer than limit boxes.
        if (!it->splittable()) break;
        auto [lo, hi] = split(entries, *it);
        *it = lo;
        // This must follow the write through the iterator, since push_back may move the boxes and
        // leave it dangling.
        boxes.push_back(hi);
    }

    for (const Box& b : boxes) {
        Color c = mean(entries, b);
        // Two boxes can round to the same mean, so the palette may come out shorter than limit.
        if (std::find(out.palette.begin(), out.palette.end(), c) == out.palette.end()) out.palette.push_back(c);
    }
    // The search covers the whole palette, so a colour may land on another box's mean when that is
    // closer than its own.
    for (const Entry& e : entries) out.slot.emplace(e.color, nearest(e.color, out.palette));
    return out;
}

}  // namespace core
