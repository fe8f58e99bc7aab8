// One minute of a real song from the shareware Wolfenstein 3-D set rendered
// through the conversion functions, as the game's music refills do. Reports
// the time per output sample ("per_sample").
#include "bench/ShareWareSong.h"
#include "tests/tonemill/ChipTestSupport.h"
#include "tonemill/tonemill.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using velmora::bench::ShareWareSong;

constexpr int kMinute = 60 * 44100;

void SongMinute(benchmark::State& state) {
    if (ShareWareSong().size() < 64) {
        state.SkipWithError("shareware data set not found");
        return;
    }
    std::vector<std::uint8_t> area(32768);
    for (auto _ : state) {
        StartConversion(ShareWareSong().data());
        for (int bytes = 0; bytes < 2 * kMinute;) {
            std::int32_t count = 32768;
            GetNextIMFBuffer(area.data(), &count, 1);
            bytes += count;
        }
        benchmark::DoNotOptimize(area.data());
        StopConversion();
    }
    state.counters["per_sample"] =
        benchmark::Counter(kMinute, benchmark::Counter::kIsIterationInvariantRate |
                                        benchmark::Counter::kInvert);
}
BENCHMARK(SongMinute)->Unit(benchmark::kMillisecond);

// The same minute through the step-by-step reference renderer.
void SongMinutePlain(benchmark::State& state) {
    if (ShareWareSong().size() < 64) {
        state.SkipWithError("shareware data set not found");
        return;
    }
    for (auto _ : state) {
        const auto chip = velmora::test::NewChip();
        velmora::tonemill::ClearRegisters(*chip);
        benchmark::DoNotOptimize(
            velmora::test::ReplayImf(*chip, ShareWareSong(), kMinute / 64, velmora::test::Path::Plain));
    }
    state.counters["per_sample"] =
        benchmark::Counter(kMinute, benchmark::Counter::kIsIterationInvariantRate |
                                        benchmark::Counter::kInvert);
}
BENCHMARK(SongMinutePlain)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
