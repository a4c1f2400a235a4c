// Settings file speed: one read of a typical file, a scan through a large
// hostile file, one locked, synced, atomic write, and one that finds the
// value already stored; the start's three keys and a drag's two, one call a
// key against one pass and one rewrite (against the file's size:
// bench/profile_handlers.sh).
#include "core/profile.h"
#include "platform/posix/posix_profile_file.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

std::string tempFile(const std::string& name, const std::string& text) {
    std::string path = (std::filesystem::temp_directory_path() / ("profile_bench." + std::to_string(::getpid()) + "." + name)).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

const std::string kTypical = "[Position]\r\nX=192\r\nY=114\r\n[Options]\r\nlaugh=1\r\n";

void BM_ReadTypical(benchmark::State& state) {
    std::string path = tempFile("typical.ini", kTypical);
    for (auto _ : state) benchmark::DoNotOptimize(core::profile::readString(platform::posix::files(), path, "Options", "laugh", "1"));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadTypical);

// The key at the very end of many megabytes of foreign lines: the whole file is scanned.
void BM_ScanLargeFile(benchmark::State& state) {
    std::string filler;
    while (filler.size() < static_cast<std::size_t>(state.range(0)) << 20) filler += "[Other]\nsome key = some value\n";
    std::string path = tempFile("large.ini", filler + "[Position]\nX=7\n");
    for (auto _ : state) benchmark::DoNotOptimize(core::profile::readString(platform::posix::files(), path, "Position", "X", ""));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(filler.size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ScanLargeFile)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_WriteValue(benchmark::State& state) {
    std::string path = tempFile("write.ini", kTypical);
    int x = 0;
    for (auto _ : state) core::profile::writeString(platform::posix::files(), path, "Position", "X", std::to_string(++x));
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteValue)->Unit(benchmark::kMicrosecond);

// A click that moves nothing: the value is read, found equal, and nothing is locked or written.
void BM_WriteUnchangedValue(benchmark::State& state) {
    std::string path = tempFile("same.ini", kTypical);
    for (auto _ : state) core::profile::writeString(platform::posix::files(), path, "Position", "X", "192");
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteUnchangedValue)->Unit(benchmark::kMicrosecond);

const core::profile::Key kStartKeys[] = {{"Position", "X"}, {"Position", "Y"}, {"Options", "laugh"}};

// The start's reads: state.range(0) 1 makes one call a key, 0 one pass for all three.
void BM_StartTypical(benchmark::State& state) {
    std::string path = tempFile("start.ini", kTypical);
    for (auto _ : state) {
        if (state.range(0))
            for (const auto& k : kStartKeys) benchmark::DoNotOptimize(core::profile::readString(platform::posix::files(), path, k.section, k.key, ""));
        else
            benchmark::DoNotOptimize(core::profile::readStrings(platform::posix::files(), path, kStartKeys));
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_StartTypical)->ArgName("per_key")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A drag's writes: X and Y changed, one rewrite each (per_key 1) or one for both (0).
void BM_DragTypical(benchmark::State& state) {
    std::string path = tempFile("drag.ini", kTypical);
    int x = 0;
    for (auto _ : state) {
        std::string v = std::to_string(++x);
        if (state.range(0)) {
            core::profile::writeString(platform::posix::files(), path, "Position", "X", v);
            core::profile::writeString(platform::posix::files(), path, "Position", "Y", v);
        } else {
            const core::profile::Change move[] = {{"Position", "X", v}, {"Position", "Y", v}};
            core::profile::writeStrings(platform::posix::files(), path, move);
        }
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_DragTypical)->ArgName("per_key")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
