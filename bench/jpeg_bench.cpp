// Decode time of a 215x192 picture, the size of the about window's greeting:
// header only (done at start-up), full colour and 236-colour decodes (done at
// first paint).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/jpeg_decode.h"

namespace {

std::vector<std::uint8_t> fixture(const std::string& name) {
    const auto dir = std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/fixtures/jpeg";
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Same layout as the greeting: no chroma subsampling, a restart marker every block row.
const std::vector<std::uint8_t>& picture444() {
    static const auto bytes = fixture("colour_444_restart.jpg");
    return bytes;
}

const std::vector<std::uint8_t>& picture420() {
    static const auto bytes = fixture("colour_420.jpg");
    return bytes;
}

void BM_ReadHeader(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(vcl::jpeg::readHeader(picture444()));
}

void BM_Decode444(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(vcl::jpeg::decode(picture444(), false));
}

void BM_Decode444Quantized236(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(vcl::jpeg::decode(picture444(), true));
}

void BM_Decode420(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(vcl::jpeg::decode(picture420(), false));
}

}  // namespace

BENCHMARK(BM_ReadHeader)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode444)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode444Quantized236)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode420)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
