// How long a picture takes to be reduced to the 236 colours of an 8-bit
// screen (done once per picture and size, at its first paint there): the
// clock's watch and greeting sizes in smooth ramps of thousands of colours,
// and a large picture. items_per_second counts picture pixels.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/palette.h"

namespace {

std::vector<core::Color> ramps(int w, int h) {
    std::vector<core::Color> px(std::size_t(w) * h, core::rgb(0, 128, 128));
    for (int y = h / 8; y < h * 7 / 8; ++y)
        for (int x = w / 10; x < w * 9 / 10; ++x)
            px[std::size_t(y) * w + x] = core::rgb(x * 255 / w, y * 255 / h, 255 - (x + y) * 255 / (w + h));
    return px;
}

void BM_Reduce236(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::vector<core::Color> px = ramps(w, h);
    for (auto _ : state) benchmark::DoNotOptimize(core::reduceColors(px));
    state.SetItemsProcessed(state.iterations() * std::int64_t(px.size()));
}
BENCHMARK(BM_Reduce236)->Args({154, 240})->Args({215, 192})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
