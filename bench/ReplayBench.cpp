// Replaying a recorded minute of play on the first map, headless at 640x400,
// as `velmora --play` runs it: the whole program (load included) per
// iteration, next to a run of one pass (the load alone). The counters give
// real seconds per simulated second and simulated seconds per real second
// (goal: at least 20), load included. "Drawn" forces every frame to be drawn, as a replay
// with --screenshot does. Mesa is held to one thread: one core.
#include "app/InputScript.h"
#include "tests/support/PlayFolder.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace velmora {
namespace {

// A minute of walking, turning, running, strafing and the mouse, through the
// first door and round the rooms behind it.
constexpr const char* HandWrittenMinute = "velmora-input 1\n"
                                          "game wolf3d-shareware-1.4\n"
                                          "warp 1 1 3\n"
                                          "pass 14\n"
                                          "hold 1000 Up\n"
                                          "tap LControl\n"
                                          "wait 1100\n"
                                          "hold 2000 Up\n"
                                          "hold 900 Left\n"
                                          "hold 3000 Up X\n"
                                          "mouse 40 0\n"
                                          "hold 2000 Up\n"
                                          "hold 1500 A\n"
                                          "hold 1500 D\n"
                                          "hold 6000 Right\n"
                                          "hold 4000 Up X Left\n"
                                          "button 1 200\n"
                                          "hold 8000 Down Right\n"
                                          "hold 8000 Up LMenu Left\n"
                                          "mouse -120 10\n"
                                          "hold 10000 Up X\n"
                                          "hold 9000 Left\n"
                                          "hold 1800 Right\n";

struct Setup {
    test::PlayFolder folder;
    bool ready = false;
    double simulatedSeconds = 0.0; // of the recording
};

Setup& Shared() {
    static Setup setup;
    static bool prepared = false;
    if (prepared)
        return setup;
    prepared = true;
    ::setenv("LP_NUM_THREADS", "1", 1);
    if (!setup.folder.AddGame("wolf3d-shareware-1.4"))
        return setup;
    test::WriteFile(setup.folder / "minute.txt", HandWrittenMinute);
    test::WriteFile(setup.folder / "load.txt",
                    "velmora-input 1\ngame wolf3d-shareware-1.4\nwarp 1 1 3\nwait 1\n");
    // The replayed file is a recording, frame lines and all.
    setup.ready = setup.folder.Run({"--play", setup.folder / "minute.txt", "--record",
                                    setup.folder / "recorded.txt", "--resolution", "640x400"}) == 0;
    std::int64_t ms = 0;
    for (const FrameRun& run : ReadInputScriptFile(setup.folder / "recorded.txt").script.runs)
        ms += run.frame.ms * run.count;
    setup.simulatedSeconds = static_cast<double>(ms) / 1000.0;
    return setup;
}

void Replay(benchmark::State& state, const char* file, bool drawn, bool counted) {
    Setup& s = Shared();
    if (!s.ready) {
        state.SkipWithError("shareware data or WL1.zpk not found");
        return;
    }
    std::vector<std::string> arguments = {"--play", s.folder / file, "--resolution", "640x400"};
    if (drawn)
        arguments.insert(arguments.end(), {"--screenshot", s.folder / "last.png"});
    for (auto _ : state)
        if (s.folder.Run(arguments) != 0)
            state.SkipWithError("the replay failed");
    if (counted) {
        const double simulated = s.simulatedSeconds;
        state.counters["simulated_s"] = simulated;
        state.counters["real_s_per_sim_s"] = benchmark::Counter(
            simulated, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.counters["x_real_time"] =
            benchmark::Counter(simulated, benchmark::Counter::kIsIterationInvariantRate);
    }
}

void BM_ReplayRecordedMinute(benchmark::State& state) {
    Replay(state, "recorded.txt", false, true);
}
void BM_ReplayRecordedMinuteDrawn(benchmark::State& state) {
    Replay(state, "recorded.txt", true, true);
}
void BM_LoadAndOnePass(benchmark::State& state) {
    Replay(state, "load.txt", false, false);
}

BENCHMARK(BM_ReplayRecordedMinute)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ReplayRecordedMinuteDrawn)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_LoadAndOnePass)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
