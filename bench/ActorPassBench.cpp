// The play loop's pass at 1920x1080 on the busiest map of the real sets (the
// demo of Spear of Destiny, map 2: 113 actors at the hardest difficulty),
// from the place and facing that has the most actors in view, next to a pass
// that only clears and presents: the ratio of the two is the figure to
// watch (goal: at most 1.5).
#include "app/frmGame.h"
#include "platform/modDirectX.h"
#include "render/modDraw3D.h"
#include "tests/support/EngineHarness.h"
#include "world/World.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace velmora {
namespace {

struct View {
    float x = 0, y = 0;
    int angle = 0;
    int actors = 0;
};

// Every free cell and eight facings: the view with the most actors drawn.
View MostActorsInView(World& world) {
    Draw3DState state;
    Draw3DOptions options;
    View best;
    const LevelMap& map = world.map;
    for (int y = 1; y + 1 < map.MapHeight; ++y) {
        for (int x = 1; x + 1 < map.MapWidth; ++x) {
            const int cell = map.Cell(x, y);
            if (map.TileCode[cell] != 0 || map.Blocker[cell] != 0)
                continue;
            for (int angle = 0; angle < 360; angle += 45) {
                world.player.camera.PosX = static_cast<float>(x) + 0.5f;
                world.player.camera.PosY = static_cast<float>(y) + 0.5f;
                world.player.camera.Angle = angle;
                SetCamera(world);
                BuildFrame(world, state, options);
                int seen = 0;
                for (int s = 1; s <= world.actors.Count(); ++s)
                    seen += (world.actors.Actors[s].Flags & kActorVisible) ? 1 : 0;
                if (seen > best.actors)
                    best = View{world.player.camera.PosX, world.player.camera.PosY, angle, seen};
            }
        }
    }
    return best;
}

struct Setup {
    std::unique_ptr<test::EngineHarness> h;
    View view;
};

Setup& Busiest() {
    static Setup setup = [] {
        Setup s;
        const std::string folder = test::GameDataFolder("sod-demo");
        const std::string script = test::ScriptPath("SDM.zpk");
        if (folder.empty() || script.empty())
            return s;
        test::HarnessOptions options;
        options.width = 1920;
        options.height = 1080;
        options.map = 1;
        options.skill = 3;
        s.h = std::make_unique<test::EngineHarness>(folder, script, options);
        s.h->RunPasses(2); // faded in
        World& world = s.h->World();
        world.player.GodMode = true;
        s.view = MostActorsInView(world);
        return s;
    }();
    return setup;
}

void ClearAndPresent() {
    SetViewport(FullViewPort());
    Clear(nullptr, 0xFF204060u);
    Present();
    SetViewport(ViewPort3D());
}

void BM_ActorsInViewPassOverClearAndPresent(benchmark::State& state) {
    Setup& s = Busiest();
    if (!s.h) {
        state.SkipWithError("Spear of Destiny demo data or SDM.zpk not found");
        return;
    }
    World& world = s.h->World();
    // Arg 0: the same view with the actors taken out, for comparison.
    const std::vector<Actor> kept = world.actors.Actors;
    if (state.range(0) == 0)
        for (std::size_t a = 1; a < world.actors.Actors.size(); ++a)
            world.actors.Actors[a].Active = -1;
    using Clock = std::chrono::steady_clock;
    Clock::duration play{};
    Clock::duration clear{};
    int drawn = 0;
    for (auto _ : state) {
        // The actors chase the player around: keep the view where they were.
        world.player.camera.PosX = s.view.x;
        world.player.camera.PosY = s.view.y;
        world.player.camera.Angle = s.view.angle;
        SetCamera(world);
        const auto t0 = Clock::now();
        s.h->RunPasses(1);
        const auto t1 = Clock::now();
        ClearAndPresent();
        const auto t2 = Clock::now();
        play += t1 - t0;
        clear += t2 - t1;
        for (int a = 1; a <= world.actors.Count(); ++a)
            drawn += (world.actors.Actors[a].Flags & kActorVisible) ? 1 : 0;
    }
    world.actors.Actors = kept;
    const double n = static_cast<double>(state.iterations());
    state.counters["actors_drawn"] = drawn / n;
    state.counters["pass_ms"] = std::chrono::duration<double, std::milli>(play).count() / n;
    state.counters["clear_ms"] = std::chrono::duration<double, std::milli>(clear).count() / n;
    state.counters["ratio"] =
        std::chrono::duration<double>(play).count() / std::chrono::duration<double>(clear).count();
}
BENCHMARK(BM_ActorsInViewPassOverClearAndPresent)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
