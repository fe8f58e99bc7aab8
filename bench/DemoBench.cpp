// Making the demo sets as make-demo does (drawing, synthesis, composition,
// encoding) and writing them; goal: every type's set together under 2
// seconds in the release build. Types whose builder is not written yet are
// left out of the total.
#include "tools/demo/MakeDemo.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using namespace velmora;

constexpr demo::DemoType kTypes[] = {demo::DemoType::Normal, demo::DemoType::BlakeStone,
                                     demo::DemoType::Catacomb3d, demo::DemoType::CatacombTrilogy};

std::string Scratch() {
    return (std::filesystem::temp_directory_path() / "velmora-demo-bench").string();
}

// Makes and writes one set; false when the type has no builder yet.
bool MakeOne(demo::DemoType type, const std::string& root) {
    demo::DemoSet set;
    try {
        set = demo::BuildDemo(type);
    } catch (const std::runtime_error&) {
        return false;
    }
    const std::string name(demo::DemoTypeName(type));
    demo::WriteDemo(set, root + "/" + name, root + "/" + name + ".zpk");
    return true;
}

void BM_MakeDemo(benchmark::State& state) {
    const demo::DemoType type = kTypes[state.range(0)];
    const std::string root = Scratch();
    if (!MakeOne(type, root)) {
        state.SkipWithError("this type's demo is not built yet");
        return;
    }
    for (auto _ : state)
        MakeOne(type, root);
    state.SetLabel(std::string(demo::DemoTypeName(type)));
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_MakeDemo)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_MakeAllDemos(benchmark::State& state) {
    const std::string root = Scratch();
    int made = 0;
    for (auto _ : state) {
        made = 0;
        for (const demo::DemoType type : kTypes)
            made += MakeOne(type, root) ? 1 : 0;
    }
    state.counters["sets"] = made;
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_MakeAllDemos)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
