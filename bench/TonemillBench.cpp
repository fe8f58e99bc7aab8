// One minute of a real song from the shareware Wolfenstein 3-D set rendered
// through the conversion functions, as the game's music refills do. Reports
// the time per output sample ("per_sample").
#include "tests/tonemill/ChipTestSupport.h"
#include "tonemill/tonemill.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using velmora::test::Bytes;

constexpr int kMinute = 60 * 44100;
constexpr int kSongChunk = 264; // GETTHEM: channels 1-8 (channel 0 is the effects' channel)

std::string DataFolder() {
    const char* env = std::getenv("VELMORA_GAMEDATA");
    return std::string(env != nullptr ? env : VELMORA_GAMEDATA_DEFAULT) + "/wolf3d-shareware-1.4";
}

const Bytes& Song() {
    static const Bytes song = [] {
        const auto set = velmora::test::ReadAudioSet(DataFolder());
        return set.chunks.size() > kSongChunk ? set.chunks[kSongChunk] : Bytes{};
    }();
    return song;
}

void SongMinute(benchmark::State& state) {
    if (Song().size() < 64) {
        state.SkipWithError("shareware data set not found");
        return;
    }
    std::vector<std::uint8_t> area(32768);
    for (auto _ : state) {
        StartConversion(Song().data());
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
    if (Song().size() < 64) {
        state.SkipWithError("shareware data set not found");
        return;
    }
    for (auto _ : state) {
        const auto chip = velmora::test::NewChip();
        velmora::tonemill::ClearRegisters(*chip);
        benchmark::DoNotOptimize(
            velmora::test::ReplayImf(*chip, Song(), kMinute / 64, velmora::test::Path::Plain));
    }
    state.counters["per_sample"] =
        benchmark::Counter(kMinute, benchmark::Counter::kIsIterationInvariantRate |
                                        benchmark::Counter::kInvert);
}
BENCHMARK(SongMinutePlain)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
