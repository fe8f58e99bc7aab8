// One pass of the play loop on the headless device (input, doors, push
// wall, the player turning, the 3D view, present) at 640x400, 1920x1080 and
// 3840x2160, on the first shareware map and on its busiest one (the tenth
// map, E1M9, sees the most quads a frame over the whole map), next to the
// cheapest frame: clearing the window's own framebuffer and swapping.
#include "platform/modDirectX.h"
#include "tests/support/EngineHarness.h"
#include "world/World.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace velmora {
namespace {

constexpr int kLeft = 203;

struct ScreenSize {
    int width;
    int height;
};
constexpr ScreenSize Sizes[] = {{640, 400}, {1920, 1080}, {3840, 2160}};

// Where each map's pass stands, turning all the time: the big hall north of
// the first map's start, and the busiest spot of E1M9.
struct Place {
    int map; // 0-based
    float x;
    float y;
};
constexpr Place Places[] = {{0, 35.5f, 33.5f}, {8, 34.5f, 16.5f}};

// One engine at a time: the device is the program's one window.
struct HarnessCache {
    int size = -1;
    int place = -1;
    std::unique_ptr<test::EngineHarness> harness;
};

HarnessCache& Cache() {
    static HarnessCache cache;
    return cache;
}

test::EngineHarness* Harness(int size, int place) {
    HarnessCache& cache = Cache();
    if (cache.size == size && cache.place == place && cache.harness)
        return cache.harness.get();
    cache.harness.reset();
    cache.size = size;
    cache.place = place;
    const std::string folder = test::GameDataFolder("wolf3d-shareware-1.4");
    const std::string script = test::ScriptPath("WL1.zpk");
    if (folder.empty() || script.empty())
        return nullptr;
    test::HarnessOptions options;
    options.width = Sizes[size].width;
    options.height = Sizes[size].height;
    options.map = Places[place].map;
    cache.harness = std::make_unique<test::EngineHarness>(folder, script, options);
    cache.harness->RunPasses(2); // faded in
    return cache.harness.get();
}

void StartTurning(test::EngineHarness& h, int place) {
    World& world = h.World();
    world.player.camera.PosX = Places[place].x;
    world.player.camera.PosY = Places[place].y;
    world.player.camera.Angle = 90;
    SetCamera(world);
    h.Press(kLeft);
}

// Both frames are waited for, so that the times are the frames', not the
// queue's.
void ClearAndPresent() {
    PresentClearedWindow(0x00204060);
    FinishDrawing();
}

void Pass(test::EngineHarness& h) {
    h.RunPasses(1);
    FinishDrawing();
}

// Arguments: size (0..2), place (0 first map, 1 busiest).
void BM_PlayLoopPass(benchmark::State& state) {
    const int place = static_cast<int>(state.range(1));
    test::EngineHarness* h = Harness(static_cast<int>(state.range(0)), place);
    if (h == nullptr) {
        state.SkipWithError("shareware data or WL1.zpk not found");
        return;
    }
    // The doors are opened every 400 passes and close again as the passes
    // go on.
    World& world = h->World();
    StartTurning(*h, place);
    int pass = 0;
    ResetStats();
    for (auto _ : state) {
        if (pass++ % 400 == 0)
            for (int n = 1; n <= world.doors.Count(); ++n)
                OpenDoor(world, n);
        Pass(*h);
    }
    // What a pass draws, on average.
    const double passes = static_cast<double>(state.iterations());
    state.counters["quads"] = Stats().worldQuads / passes;
    state.counters["draws"] = Stats().drawCalls / passes;
    state.counters["binds"] = Stats().textureBinds / passes;
    h->Release(kLeft);
    h->RunPasses(1);
}
BENCHMARK(BM_PlayLoopPass)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ClearAndPresent(benchmark::State& state) {
    if (Harness(static_cast<int>(state.range(0)), 0) == nullptr) {
        state.SkipWithError("shareware data or WL1.zpk not found");
        return;
    }
    for (auto _ : state)
        ClearAndPresent();
}
BENCHMARK(BM_ClearAndPresent)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both passes in turn, so that they share the machine's load of the
// moment: the ratio of their times is the figure to watch. Arguments: size,
// place, weapon shown (1) or not (0).
void BM_PlayPassOverClearAndPresent(benchmark::State& state) {
    const int place = static_cast<int>(state.range(1));
    test::EngineHarness* h = Harness(static_cast<int>(state.range(0)), place);
    if (h == nullptr) {
        state.SkipWithError("shareware data or WL1.zpk not found");
        return;
    }
    World& world = h->World();
    StartTurning(*h, place);
    const int weapon = world.player.CurrentWeapon;
    if (state.range(2) == 0)
        world.player.CurrentWeapon = -1;
    using Clock = std::chrono::steady_clock;
    Clock::duration play{};
    Clock::duration clear{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Pass(*h);
        const auto t1 = Clock::now();
        ClearAndPresent();
        const auto t2 = Clock::now();
        play += t1 - t0;
        clear += t2 - t1;
    }
    world.player.CurrentWeapon = weapon;
    h->Release(kLeft);
    h->RunPasses(1);
    const double n = static_cast<double>(state.iterations());
    state.counters["pass_ms"] = std::chrono::duration<double, std::milli>(play).count() / n;
    state.counters["clear_ms"] = std::chrono::duration<double, std::milli>(clear).count() / n;
    state.counters["ratio"] =
        std::chrono::duration<double>(play).count() / std::chrono::duration<double>(clear).count();
}
BENCHMARK(BM_PlayPassOverClearAndPresent)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {1}})
    ->Args({1, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

// The engine goes before the program's own statics: closing the game stops
// the music, whose state must still be there.
void ReleasePlayPassHarness() { Cache().harness.reset(); }

} // namespace velmora

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    velmora::ReleasePlayPassHarness();
    return 0;
}
