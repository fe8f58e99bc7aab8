// One pass of every actor (DoActors) on the busiest map of the real sets
// (the one with most actors at the hardest difficulty), the player at its
// start: over the passes the actors that notice it come chasing (goal:
// under 50 microseconds a pass).
#include "actors/ActorServices.h"
#include "actors/modActors.h"
#include "core/modGlobal.h"
#include "world/modMap.h"
#include "tests/world/RealLevel.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>

namespace velmora {
namespace {

class BenchServices : public ActorWorldServices {
  public:
    bool LoadMap(int mapNumber, LevelMap& map) override {
        return LoadLevelMap(mapNumber, map);
    }
};

struct Busiest {
    std::unique_ptr<test::RealLevel> level;
    BenchServices services;
    std::string name;
    int actors = 0;
};

// Sets up map `map` of the set with live actors; the actor count, or -1.
int Open(Busiest& b, const std::string& set, const std::string& script, int map) {
    const std::filesystem::path folder = std::filesystem::path(VELMORA_GAMEDATA_DEFAULT) / set;
    if (!std::filesystem::is_directory(folder))
        return -1;
    b.level.reset();
    b.level = std::make_unique<test::RealLevel>();
    std::string error;
    if (!b.level->Open(folder.string(), script, map, error))
        return -1;
    World& world = b.level->world;
    world.player.Difficulty = 3;
    world.services = &b.services;
    if (!SetupGameLevel(world))
        return -1;
    return world.actors.Count();
}

Busiest& BusiestMap() {
    static Busiest busiest = [] {
        Busiest b;
        struct Set {
            const char* folder;
            const char* script;
        };
        std::string bestSet, bestScript;
        int bestMap = -1;
        for (const Set s : {Set{"wolf3d-shareware-1.4", "WL1.zpk"}, Set{"sod-demo", "SDM.zpk"}}) {
            for (int map = 0;; ++map) {
                const int n = Open(b, s.folder, s.script, map);
                if (n < 0)
                    break;
                if (n > b.actors) {
                    b.actors = n;
                    bestSet = s.folder;
                    bestScript = s.script;
                    bestMap = map;
                }
                const auto& episodes = b.level->game.Episodes;
                if (episodes.empty() || map + 1 >= static_cast<int>(episodes[0].Maps.size()))
                    break;
            }
        }
        b.level.reset();
        if (bestMap >= 0) {
            Open(b, bestSet, bestScript, bestMap);
            b.name = bestSet + " map " + std::to_string(bestMap + 1);
        }
        return b;
    }();
    return busiest;
}

void BM_DoActorsBusiestMap(benchmark::State& state) {
    Busiest& b = BusiestMap();
    if (!b.level) {
        state.SkipWithError("no real data set found");
        return;
    }
    World& world = b.level->world;
    world.player.GodMode = true;
    ResetRandom();
    for (auto _ : state) {
        DoActors(world, 14);
        world.player.MadeNoise = false;
    }
    state.SetLabel(b.name);
    state.counters["actors"] = b.actors;
}
BENCHMARK(BM_DoActorsBusiestMap)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
