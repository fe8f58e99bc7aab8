// The 3D view's device-free work on the real first map: the 320-ray grid
// walk alone, and the whole frame's quads (walk, textures, doors, flats,
// statics).
#include "render/modDraw3D.h"
#include "tests/world/RealLevel.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace velmora {
namespace {

struct Level {
    test::RealLevel level;
    bool ok = false;
    Level() {
        const std::filesystem::path folder =
            std::filesystem::path(VELMORA_GAMEDATA_DEFAULT) / "wolf3d-shareware-1.4";
        std::string error;
        ok = std::filesystem::is_directory(folder) &&
             level.Open(folder.string(), "WL1.zpk", 0, error);
    }
};

Level& FirstMap() {
    static Level level;
    return level;
}

// Views from the start and from the big room north of it, turning.
void NextView(World& world, int& i) {
    static const float spots[][2] = {{29.5f, 57.5f}, {34.5f, 47.5f}, {36.5f, 31.5f}};
    const auto& spot = spots[(i / 36) % 3];
    world.player.camera.PosX = spot[0];
    world.player.camera.PosY = spot[1];
    world.player.camera.Angle = (i * 10) % 360;
    SetCamera(world);
    ++i;
}

void BM_GridWalk(benchmark::State& state) {
    Level& level = FirstMap();
    if (!level.ok) {
        state.SkipWithError("shareware data set not found");
        return;
    }
    World& world = level.level.world;
    GridWalkResult result;
    int i = 0;
    for (auto _ : state) {
        NextView(world, i);
        WalkGrid(world.player.camera, world.map, result);
        benchmark::DoNotOptimize(result.Faces.data());
    }
}
BENCHMARK(BM_GridWalk)->Unit(benchmark::kMicrosecond);

void BM_BuildFrame(benchmark::State& state) {
    Level& level = FirstMap();
    if (!level.ok) {
        state.SkipWithError("shareware data set not found");
        return;
    }
    World& world = level.level.world;
    Draw3DState draw;
    Draw3DOptions options;
    int i = 0;
    for (auto _ : state) {
        NextView(world, i);
        BuildFrame(world, draw, options);
        benchmark::DoNotOptimize(draw.quads.data());
    }
}
BENCHMARK(BM_BuildFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
