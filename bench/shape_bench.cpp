// How fast a picture becomes a window shape, against the cost of merely
// reading its pixels once. Pictures: the clock's 154 x 240 watch, a round
// watch at 640 x 480, 1920 x 1080 and 3840 x 2160, and alternating pixels
// (every row a run per two pixels, no two rows alike: the most spans there
// can be), and random pixels. items_per_second counts picture pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/shape_builder.h"

namespace {

using core::Color;
using core::PixelFormat;
using core::Rect;
using core::Region;
using core::rgb;
using core::Size;
using core::Surface;

constexpr Color Key = rgb(0, 128, 128);

// A strap through the picture and a round case over it, on the key colour,
// with a key-coloured hole (the strap's buckle holes) and shading so that
// neighbouring pixels differ.
Surface watch(int w, int h) {
    Surface s(w, h, PixelFormat::Rgb24, Key);
    const double cx = w / 2.0, cy = h / 2.0, r = 0.45 * std::min(w, h), strap = 0.2 * w;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
            const bool inCase = d < r, inStrap = std::abs(dx) < strap;
            const bool hole = inStrap && !inCase && std::abs(dx) < strap / 8 && (y / 8) % 4 == 0;
            if ((inCase || inStrap) && !hole) s.setPixel(x, y, rgb(40 + x % 160, 30 + y % 200, inCase ? 90 : 20));
        }
    return s;
}

// Random pixels, half of them key: runs of random length, so the scan's
// branches cannot be predicted (the alternating board they learn).
Surface noise(int w, int h) {
    Surface s(w, h, PixelFormat::Rgb24, Key);
    std::uint32_t v = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            v = v * 1664525u + 1013904223u;
            if (v >> 31) s.setPixel(x, y, rgb(200, 200, 200));
        }
    s.setPixel(0, h - 1, Key);
    return s;
}

// A checkerboard whose bottom-left pixel is the key.
Surface alternating(int w, int h) {
    Surface s(w, h, PixelFormat::Rgb24, Key);
    for (int y = 0; y < h; ++y)
        for (int x = (y + h) % 2; x < w; x += 2) s.setPixel(x, y, rgb(255, 255, 255));
    return s;
}

struct Picture {
    std::string name;
    Surface surface;
};

std::vector<Picture>& pictures() {
    static std::vector<Picture> all = [] {
        std::vector<Picture> v;
        v.push_back({"watch_154x240", watch(154, 240)});
        for (auto [w, h] : {std::pair{640, 480}, {1920, 1080}, {3840, 2160}})
            v.push_back({"watch_" + std::to_string(w) + "x" + std::to_string(h), watch(w, h)});
        for (auto [w, h] : {std::pair{154, 240}, {640, 480}, {1920, 1080}, {3840, 2160}})
            v.push_back({"alternating_" + std::to_string(w) + "x" + std::to_string(h), alternating(w, h)});
        for (auto [w, h] : {std::pair{154, 240}, {1920, 1080}})
            v.push_back({"noise_" + std::to_string(w) + "x" + std::to_string(h), noise(w, h)});
        return v;
    }();
    return all;
}

void countShape(benchmark::State& state, const Region& r, const Surface& s) {
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.width()) * s.height());
    state.counters["rects"] = static_cast<double>(r.rects().size());
    state.counters["bands"] = static_cast<double>(r.bands().size());
    state.counters["ns_per_px"] = benchmark::Counter(
        static_cast<double>(s.width()) * s.height(),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The floor: one plain pass reading every pixel (summed, so that it is read).
void readFloor(benchmark::State& state, const Surface& s) {
    const std::vector<Color>& px = s.data();
    for (auto _ : state) {
        std::uint64_t a = 0, b = 0, c = 0, d = 0;
        std::size_t i = 0;
        for (; i + 4 <= px.size(); i += 4) a += px[i], b += px[i + 1], c += px[i + 2], d += px[i + 3];
        for (; i < px.size(); ++i) a += px[i];
        benchmark::DoNotOptimize(a + b + c + d);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.width()) * s.height());
    state.counters["ns_per_px"] = benchmark::Counter(
        static_cast<double>(s.width()) * s.height(),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void buildShape(benchmark::State& state, const Surface& s, PixelFormat f) {
    const Size client{s.width(), s.height()};
    const Rect dest = core::destinationRect(s.width(), s.height(), client.width, client.height, false, false, false);
    Region r;
    for (auto _ : state) {
        r = core::buildControlShape(s, client, dest, f);
        benchmark::DoNotOptimize(r);
    }
    countShape(state, r, s);
}

// The step as written, for comparison: a working surface, the copy into it,
// the key runs as a region, and (client ∩ dest) minus them.
void literalStep(benchmark::State& state, const Surface& s) {
    const Rect b = s.bounds();
    Region r;
    for (auto _ : state) {
        Surface work(s.width(), s.height(), s.format());
        work.stretchFrom(s, b, b);
        const Color key = s.pixel(0, s.height() - 1);
        const Color* px = work.data().data();
        Region::Builder k;
        for (int y = 0; y < b.bottom; ++y, px += b.right)
            for (int x = 0; x < b.right;) {
                const int x0 = x;
                while (x < b.right && px[x] == key) ++x;
                k.addRun(y, x0, x);
                while (x < b.right && px[x] != key) ++x;
            }
        r = Region(b).subtracted(k.finish());
        benchmark::DoNotOptimize(r);
    }
    countShape(state, r, s);
}

// Region construction alone: the shape's runs, already found, into a Builder.
void builderOnly(benchmark::State& state, const Surface& s) {
    const Region shape = core::buildControlShape(s, {s.width(), s.height()}, s.bounds(), PixelFormat::Rgb24);
    std::vector<std::pair<int, Region::Span>> runs;
    for (const auto& band : shape.bands())
        for (int y = band.top; y < band.bottom; ++y)
            for (const auto& span : band.spans) runs.push_back({y, span});
    Region r;
    for (auto _ : state) {
        Region::Builder b;
        for (const auto& [y, span] : runs) b.addRun(y, span.left, span.right);
        r = b.finish();
        benchmark::DoNotOptimize(r);
    }
    countShape(state, r, s);
    state.counters["runs"] = static_cast<double>(runs.size());
}

// The region algebra on shapes of this size: the shape against itself moved
// by one pixel (every band and span differs), union, intersection, difference.
void algebra(benchmark::State& state, const Surface& s) {
    const Region a = core::buildControlShape(s, {s.width(), s.height()}, s.bounds(), PixelFormat::Rgb24);
    Region b = a;
    b.offset(1, 1);
    Region r;
    for (auto _ : state) {
        r = a.united(b);
        benchmark::DoNotOptimize(r);
        r = a.intersected(b);
        benchmark::DoNotOptimize(r);
        r = a.subtracted(b);
        benchmark::DoNotOptimize(r);
    }
    countShape(state, r, s);
    state.counters["input_rects"] = static_cast<double>(2 * a.rects().size());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const Picture& p : pictures()) {
        const Surface* s = &p.surface;
        benchmark::RegisterBenchmark(("ReadFloor/" + p.name).c_str(), [s](benchmark::State& st) { readFloor(st, *s); });
        benchmark::RegisterBenchmark(("BuildShape/" + p.name).c_str(),
                                     [s](benchmark::State& st) { buildShape(st, *s, PixelFormat::Rgb24); });
        benchmark::RegisterBenchmark(("BuildShape565/" + p.name).c_str(),
                                     [s](benchmark::State& st) { buildShape(st, *s, PixelFormat::Rgb565); });
        benchmark::RegisterBenchmark(("LiteralStep/" + p.name).c_str(), [s](benchmark::State& st) { literalStep(st, *s); });
        benchmark::RegisterBenchmark(("RegionBuilder/" + p.name).c_str(), [s](benchmark::State& st) { builderOnly(st, *s); });
        benchmark::RegisterBenchmark(("RegionAlgebra3/" + p.name).c_str(), [s](benchmark::State& st) { algebra(st, *s); });
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
