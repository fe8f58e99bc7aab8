// Unpacking the shareware WOLF3D.EXE, which every Load of a game folder
// holding packed executables pays for.
#include "data/Lzexe.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A file that cannot be opened gives an empty vector rather than an error, since the stream
// iterators are at their end at once.
std::vector<std::uint8_t> SharewareExecutable() {
    const auto path =
        std::filesystem::path(VELMORA_GAMEDATA_DEFAULT) / "wolf3d-shareware-1.4" / "WOLF3D.EXE";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void UnpackWolf3dExe(benchmark::State& state) {
    // Read once outside the loop, so disk time is not measured.
    const std::vector<std::uint8_t> exe = SharewareExecutable();
    if (velmora::DetectLzexe(exe) == velmora::LzexeVersion::None) {
        state.SkipWithError("shareware WOLF3D.EXE not found");
        return;
    }
    for (auto _ : state) {
        std::vector<std::uint8_t> unpacked = velmora::UnpackLzexe(exe);
        benchmark::DoNotOptimize(unpacked.data());
    }
    // The rate counts the packed bytes read, not the larger unpacked result, so compare it only
    // with rates measured the same way.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(exe.size()));
}
BENCHMARK(UnpackWolf3dExe)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
