// Cost of one tick of the whole clock on the headless window system: the
// time read and formatted, the readout's caption set, the label repainted
// over the watch. `tick_bench --ticks=N` runs N ticks and exits, so that
// bench/tick_cost.sh can count instructions under callgrind; without it the
// program is an ordinary Google Benchmark.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "platform/headless/headless_platform.h"

namespace {

constexpr long long kTickMs = 500;

// The clock started once, in a fresh folder, at a time whose next hour lies
// beyond any run: no laugh interrupts the ticks.
class Clock {
public:
    Clock() {
        auto& sys = platform::headless::instance();
        sys.reset();
        sys.setTime(2026, 12, 22, 10, 0, 1);
        char tmpl[] = "/tmp/velmora-tick-XXXXXX";
        dir_ = mkdtemp(tmpl);
        sys.exePath = dir_ + "/velmora";
        app_ = std::make_unique<vcl::TApplication>();
        app_->Initialize();
        app_->Title = "Velmora";
        app_->CreateForm(vcl::Form1);
        app_->CreateForm(vcl::Form2);
        app_->Run();
    }
    ~Clock() {
        app_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void tick() { platform::headless::instance().advance(kTickMs); }

private:
    std::string dir_;
    std::unique_ptr<vcl::TApplication> app_;
};

Clock& theClock() {
    static Clock c;
    return c;
}

void BM_Tick(benchmark::State& state) {
    Clock& c = theClock();
    for (auto _ : state) c.tick();
    state.SetItemsProcessed(state.iterations());
}
// One hour of ticks at most: the run must not reach the next hour's laugh.
BENCHMARK(BM_Tick)->Iterations(7000);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], "--ticks=", 8) == 0) {
        long n = std::strtol(argv[1] + 8, nullptr, 10);
        Clock& c = theClock();
        for (long i = 0; i < n; ++i) c.tick();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
