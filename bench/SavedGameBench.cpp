// Saving and loading the busiest map of the shareware set for a saved game
// (the tenth, the secret map: 81 actors and 23 doors at the hardest
// difficulty, where the ninth, the boss map, has one actor) through the
// real engine: a save encodes the whole level and writes it through a
// temporary file flushed to the disk; a load reads and checks the file and
// sets the level up from the map file before applying it. Goal: each under
// 5 ms.
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "frontend/modSavedGames.h"
#include "tests/support/EngineHarness.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace velmora {
namespace {

struct Setup {
    std::unique_ptr<test::TempDir> saves;
    std::unique_ptr<test::EngineHarness> h;
};

Setup& Busiest() {
    static Setup setup = [] {
        Setup s;
        const std::string folder = test::GameDataFolder("wolf3d-shareware-1.4");
        const std::string script = test::ScriptPath("WL1.zpk");
        if (folder.empty() || script.empty())
            return s;
        test::HarnessOptions options;
        options.map = 9;
        options.skill = 3;
        s.h = std::make_unique<test::EngineHarness>(folder, script, options);
        s.h->RunPasses(10);
        s.saves = std::make_unique<test::TempDir>();
        SetSaveGameFolder(s.saves->Path().string(), DataPath().DataFileExtension,
                          GameMaps().MapCount);
        ScanSaveSlots();
        if (!SaveGame(s.h->World(), 0))
            s.h.reset();
        return s;
    }();
    return setup;
}

void Counters(benchmark::State& state, const World& world) {
    state.counters["actors"] = world.actors.Count();
    state.counters["doors"] = world.doors.Count();
}

void BM_SaveGameBusiestMap(benchmark::State& state) {
    Setup& s = Busiest();
    if (!s.h) {
        state.SkipWithError("shareware data set or WL1.zpk not found");
        return;
    }
    for (auto _ : state)
        if (!SaveGame(s.h->World(), 0))
            state.SkipWithError(LastSaveGameError().c_str());
    Counters(state, s.h->World());
}
BENCHMARK(BM_SaveGameBusiestMap)->Unit(benchmark::kMillisecond);

void BM_LoadGameBusiestMap(benchmark::State& state) {
    Setup& s = Busiest();
    if (!s.h) {
        state.SkipWithError("shareware data set or WL1.zpk not found");
        return;
    }
    for (auto _ : state)
        if (!LoadGame(s.h->World(), 0))
            state.SkipWithError(LastSaveGameError().c_str());
    Counters(state, s.h->World());
}
BENCHMARK(BM_LoadGameBusiestMap)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
