// The start-up window left alone: the share of one core the program uses
// while nothing happens (the goal: under 1 %). A second thread wakes the
// window once a second, as a rare event would; each wake costs the
// few frames that let the window settle, and the sleep between costs
// nothing. The counter cpu_percent is process CPU time (every thread, the
// software renderer's too) over wall time. Run it on a display (Xvfb will
// do): the offscreen driver has no blocking wait, so SDL looks for its
// events every millisecond there.
#include "platform/ImGuiHost.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace velmora {
namespace {

double ProcessCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// About what the start-up window draws: a combo, two lists and a button.
void DrawDialog(ImGuiHost& host) {
    host.BeginFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(380, 470));
    ImGui::Begin("Game Selection", nullptr, ImGuiWindowFlags_NoDecoration);
    if (ImGui::BeginCombo("##resolution", "1024x768"))
        ImGui::EndCombo();
    for (const char* list : {"##games", "##scripts"}) {
        if (ImGui::BeginListBox(list, ImVec2(-1.0f, 150.0f))) {
            for (const char* name : {"Spear of Destiny", "Wolfenstein 3-D", "WL1.zpk", "SDM.zpk"})
                ImGui::Selectable(name, false);
            ImGui::EndListBox();
        }
    }
    ImGui::Button("Load", ImVec2(-1.0f, 0));
    ImGui::End();
    host.Render();
    host.Present();
}

void IdleStartWindow(benchmark::State& state) {
    ImGuiHost host("Game Selection", 380, 470);
    while (!host.WaitsForEvents()) {
        host.PollEvents();
        DrawDialog(host);
    }
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        std::thread waker([&host] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            host.Wake();
        });
        do { // sleeps until woken, then draws until settled again
            host.PollEvents();
            DrawDialog(host);
        } while (!host.WaitsForEvents());
        waker.join();
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
}
BENCHMARK(IdleStartWindow)->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
