// One pass of the play loop on the real first map at 1920x1080 on the
// headless device (input, doors, push wall, the player turning and walking,
// the 3D view, present), next to a pass that only clears and presents at the
// same size.
#include "platform/modDirectX.h"
#include "tests/support/EngineHarness.h"
#include "world/World.h"

#include <benchmark/benchmark.h>
#include <chrono>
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

// In the big hall north of the start, turning all the time.
void StartTurningInTheHall(test::EngineHarness& h) {
    World& world = h.World();
    world.player.camera.PosX = 35.5f;
    world.player.camera.PosY = 33.5f;
    world.player.camera.Angle = 90;
    SetCamera(world);
    h.Press(kLeft);
}

// The cheapest frame: clear the whole screen and present it.
void ClearAndPresent() {
    SetViewport(FullViewPort());
    Clear(nullptr, 0xFF204060u);
    Present();
    SetViewport(ViewPort3D());
}

void BM_PlayLoopPass(benchmark::State& state) {
    auto& h = Harness();
    if (!h) {
        state.SkipWithError("shareware data or WL1.zpk not found");
        return;
    }
    // The hall's doors are opened every 400 passes and close again as the
    // passes go on.
    World& world = h->World();
    StartTurningInTheHall(*h);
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
    for (auto _ : state)
        ClearAndPresent();
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both passes in turn, so that they share the machine's load of the
// moment: the ratio of their times is the figure to watch.
void BM_PlayPassOverClearAndPresent(benchmark::State& state) {
    auto& h = Harness();
    if (!h) {
        state.SkipWithError("shareware data or WL1.zpk not found");
        return;
    }
    World& world = h->World();
    StartTurningInTheHall(*h);
    if (state.range(0) == 0)
        world.player.CurrentWeapon = -1;
    using Clock = std::chrono::steady_clock;
    Clock::duration play{};
    Clock::duration clear{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        h->RunPasses(1);
        const auto t1 = Clock::now();
        ClearAndPresent();
        const auto t2 = Clock::now();
        play += t1 - t0;
        clear += t2 - t1;
    }
    h->Release(kLeft);
    h->RunPasses(1);
    const double n = static_cast<double>(state.iterations());
    state.counters["pass_ms"] = std::chrono::duration<double, std::milli>(play).count() / n;
    state.counters["clear_ms"] = std::chrono::duration<double, std::milli>(clear).count() / n;
    state.counters["ratio"] =
        std::chrono::duration<double>(play).count() / std::chrono::duration<double>(clear).count();
}
BENCHMARK(BM_PlayPassOverClearAndPresent)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
