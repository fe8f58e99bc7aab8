// Loading a whole data set the way the game does (search, audio, maps,
// graphics with fonts, page file) and decoding every map, wall and sprite.
#include "core/modGlobal.h"
#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace velmora;

// The environment variable wins over the built-in default folder. An empty result means that the
// set is not there, which callers test before opening.
std::string SetFolder(const char* set) {
    const char* env = std::getenv("VELMORA_GAMEDATA");
    const std::filesystem::path folder =
        std::filesystem::path(env != nullptr ? env : VELMORA_GAMEDATA_DEFAULT) / set;
    return std::filesystem::is_directory(folder) ? folder.string() : std::string();
}

// The data path comes first because the later steps depend on it, and the chain stops at the first
// failure. EGA sets count as open without a page file.
bool OpenSet(const std::string& folder) {
    return LoadDataPath(folder, "") && InitializeAUDIOT() && InitializeGAMEMAPS() &&
           InitializeVGAGRAPH() && (DataPath().EgaDataSet || InitializeVSWAP());
}

void CloseSet() {
    ReleaseAudioT();
    ReleaseGameMaps();
    ReleaseVGAGRAPH();
    ReleasePageFile();
}

// Returns a checksum so that nothing is optimised away.
std::size_t DecodeMapsWallsSprites() {
    std::size_t sum = 0;
    for (int m = 0; m < GameMaps().MapCount; ++m) {
        LoadMap(m);
        sum += static_cast<std::size_t>(GameMaps().MapPlanes[0][0]);
    }
    IndexedPicture picture;
    // Pages are ordered walls, sprites, sounds: those below FirstSpritePage decode as walls, the
    // rest up to FirstSoundPage as sprites. The PageCount test also holds the loop inside the
    // file.
    for (int c = 0; c < PageFile().FirstSoundPage && c < PageFile().PageCount; ++c) {
        const bool loaded = c < PageFile().FirstSpritePage ? LoadWall(c, picture) : LoadSprite(c, picture);
        if (loaded)
            sum += picture.Pixels[picture.Pixels.size() / 2];
    }
    return sum;
}

void WholeSet(benchmark::State& state, const char* set) {
    const std::string folder = SetFolder(set);
    if (folder.empty()) {
        state.SkipWithError("data set not found");
        return;
    }
    // A loader may give up by throwing QuitRequest; caught here, it becomes an error on this
    // benchmark and the others still run.
    try {
        for (auto _ : state) {
            if (!OpenSet(folder)) {
                state.SkipWithError("data set did not load");
                // SkipWithError does not leave the loop by itself.
                break;
            }
            benchmark::DoNotOptimize(DecodeMapsWallsSprites());
            // Releasing is part of the measured time, and lets the next iteration load everything
            // afresh.
            CloseSet();
        }
    } catch (const QuitRequest& quit) {
        state.SkipWithError(quit.what());
    }
}

void BM_LoadAndDecodeShareware(benchmark::State& state) { WholeSet(state, "wolf3d-shareware-1.4"); }
void BM_LoadAndDecodeSodDemo(benchmark::State& state) { WholeSet(state, "sod-demo"); }

// The decoding alone, on a set already open.
void BM_DecodeSharewareMapsWallsSprites(benchmark::State& state) {
    const std::string folder = SetFolder("wolf3d-shareware-1.4");
    // The folder is tested first, so OpenSet never gets an empty path; a set that fails to load
    // gives the same message as a missing one.
    if (folder.empty() || !OpenSet(folder)) {
        state.SkipWithError("data set not found");
        return;
    }
    // The set was opened before the loop and is closed after it, so neither is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeMapsWallsSprites());
    CloseSet();
}

BENCHMARK(BM_LoadAndDecodeShareware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndDecodeSodDemo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSharewareMapsWallsSprites)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
