// One pass of the play loop on the real first map at 1920x1080 on the
// headless device (input, doors, push wall, the player turning and walking,
// the 3D view, present), next to a pass that only clears and presents at the
// same size.
#include "platform/modDirectX.h"
#include "tests/support/EngineHarness.h"
#include "world/World.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>

namespace velmora {
namespace {

constexpr int kLeft = 203;

std::unique_ptr<test::EngineHarness>& Harness() {
    static std::unique_ptr<test::EngineHarness> harness = [] {
        const std::string folder = test::GameDataFolder("wolf3d-shareware-1.4");
        const std::string script = test::ScriptPath("WL1.zpk");
        std::unique_ptr<test::EngineHarness> h;
        if (folder.empty() || script.empty())
            return h;
        test::HarnessOptions options;
        options.width = 1920;
        options.height = 1080;
        h = std::make_unique<test::EngineHarness>(folder, script, options);
        h->RunPasses(2); // faded in
        return h;
    }();
    return harness;
}

void BM_PlayLoopPass(benchmark::State& state) {
    auto& h = Harness();
    if (!h) {
        state.SkipWithError("shareware data or WL1.zpk not found");
        return;
    }
    // In the big hall north of the start, turning all the time; its doors
    // are opened every 400 passes and close again as the passes go on.
    World& world = h->World();
    world.player.camera.PosX = 35.5f;
    world.player.camera.PosY = 33.5f;
    world.player.camera.Angle = 90;
    SetCamera(world);
    h->Press(kLeft);
    int pass = 0;
    ResetStats();
    for (auto _ : state) {
        if (pass++ % 400 == 0)
            for (int n = 1; n <= world.doors.Count(); ++n)
                OpenDoor(world, n);
        h->RunPasses(1);
    }
    // What a pass draws, on average.
    const double passes = static_cast<double>(state.iterations());
    state.counters["quads"] = Stats().worldQuads / passes;
    state.counters["draws"] = Stats().drawCalls / passes;
    state.counters["binds"] = Stats().textureBinds / passes;
    h->Release(kLeft);
    h->RunPasses(1);
}
BENCHMARK(BM_PlayLoopPass)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClearAndPresent(benchmark::State& state) {
    if (!Harness()) {
        state.SkipWithError("shareware data or WL1.zpk not found");
        return;
    }
    for (auto _ : state) {
        SetViewport(FullViewPort());
        Clear(nullptr, 0xFF204060u);
        Present();
    }
    SetViewport(ViewPort3D());
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
