// 2D frames (a full-screen picture with a line of text, and the same with a
// message box) and the screen fades on the headless device at 640x400,
// 1920x1080 and 3840x2160, beside the renderer's floor (the window filled,
// and copied to one to one). The paired benchmarks run each frame in turn with
// the cheapest one, clearing the window and swapping, so that both share
// the machine's load of the moment: their ratio is the figure to watch.
#include "core/Services.h"
#include "platform/modDirectX.h"
#include "platform/modKeyBoard.h"
#include "platform/modSurfaces.h"
#include "render/GraphicsSource.h"
#include "render/modPalette.h"
#include "render/modScreen.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace velmora {
namespace {

constexpr int Picture = 10;
constexpr int Tiles = 20;
constexpr int FontChunk = 1;

// A picture with detail in every row, a 35-tile atlas and a font whose
// glyphs are half ink.
class BenchSource final : public GraphicsSource {
public:
    BenchSource() {
        picture_.width = 320;
        picture_.height = 200;
        picture_.pixels.resize(320 * 200);
        for (int i = 0; i < 320 * 200; ++i)
            picture_.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 320) & 0xFF);
        atlas_.width = 40;
        atlas_.height = 56;
        atlas_.pixels.assign(40 * 56, 0);
        for (int i = 0; i < 40 * 56; ++i)
            atlas_.pixels[i] = static_cast<std::uint8_t>(100 + (i / 320) * 5 + (i % 40) / 8);
        font_.height = 10;
        for (int c = 32; c < 128; ++c) {
            font_.widths[c] = 7;
            font_.glyphs[c].resize(70);
            for (int p = 0; p < 70; ++p)
                font_.glyphs[c][p] = static_cast<std::uint8_t>((p + c) % 2);
        }
    }
    bool EgaDataSet() const override { return false; }
    int FirstPictureChunk() const override { return Picture; }
    bool LoadPicture(int chunk, IndexedImage& image) override {
        if (chunk != Picture)
            return false;
        image = picture_;
        return true;
    }
    bool LoadTileAtlas(int, IndexedImage& image) override {
        image = atlas_;
        return true;
    }
    const FontRecord* Font(int) override { return &font_; }
    bool LoadPaletteBytes(int, std::vector<std::uint8_t>&) override { return false; }

private:
    IndexedImage picture_;
    IndexedImage atlas_;
    FontRecord font_;
};

struct ScreenSize {
    int width;
    int height;
};
constexpr ScreenSize Sizes[] = {{640, 400}, {1920, 1080}, {3840, 2160}};

using BenchClock = std::chrono::steady_clock;

double Milliseconds(BenchClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The reference frame, waited for like the frames it is compared with.
BenchClock::duration TimeClearAndPresent() {
    const auto t0 = BenchClock::now();
    PresentClearedWindow(0x00204060);
    FinishDrawing();
    return BenchClock::now() - t0;
}

void ReportPair(benchmark::State& state, BenchClock::duration work, double workFrames,
                BenchClock::duration reference, double referenceFrames) {
    const double frame = Milliseconds(work) / workFrames;
    const double clear = Milliseconds(reference) / referenceFrames;
    state.counters["frame_ms"] = frame;
    state.counters["clear_ms"] = clear;
    state.counters["ratio"] = frame / clear;
}

class ScreenBench : public benchmark::Fixture {
public:
    void SetUp(benchmark::State& state) override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        const ScreenSize size = Sizes[state.range(0)];
        DeviceSettings settings;
        settings.width = size.width;
        settings.height = size.height;
        settings.hidden = true;
        StartDirectX(settings);
        SetupViewports(size.width, size.height - ScaleY(40));
        SetPaletteDataSet(false, "WL1");
        InitGamePalette();
        ScreenRoles roles;
        roles.tile8Chunk = Tiles;
        roles.endArtFont = FontChunk;
        SetScreenSource(&source_, roles);
        SizePictureTable(Picture, Tiles);
        SetFont(FontChunk);
    }
    void TearDown(benchmark::State&) override {
        SetPollHook({});
        ReleasePictureTable();
        SetScreenSource(nullptr, {});
        StopDirectX();
    }

protected:
    BenchSource source_;
};

BENCHMARK_DEFINE_F(ScreenBench, MessageBoxFrame)(benchmark::State& state) {
    int ix = 0;
    int iy = 0;
    for (auto _ : state) {
        DrawFullScreenPicture(Picture, -1);
        DrawMessageBox("Are you sure you want\r\nto end the game?", 0, ix, iy);
        DrawString("Press Y or N", 15, 0, 180, true);
        ShowScreen();
        // Wait for the card, so that the time is the frame's, not the queue's.
        FinishDrawing();
    }
}
BENCHMARK_REGISTER_F(ScreenBench, MessageBoxFrame)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A title screen: the full-screen picture and a line of text, shown.
void DrawTitleFrame() {
    DrawFullScreenPicture(Picture, -1);
    DrawString("Press a key to begin", 15, 0, 186, true);
    ShowScreen();
    FinishDrawing();
}

// Runs each frame in turn with a reference frame and reports the pair.
template <typename Frame> void PairWithClearAndPresent(benchmark::State& state, Frame frame) {
    BenchClock::duration frames{};
    BenchClock::duration clears{};
    for (auto _ : state) {
        const auto t0 = BenchClock::now();
        frame();
        frames += BenchClock::now() - t0;
        clears += TimeClearAndPresent();
    }
    const auto n = static_cast<double>(state.iterations());
    ReportPair(state, frames, n, clears, n);
}

BENCHMARK_DEFINE_F(ScreenBench, TitleFrameOverClearAndPresent)(benchmark::State& state) {
    PairWithClearAndPresent(state, DrawTitleFrame);
}
BENCHMARK_REGISTER_F(ScreenBench, TitleFrameOverClearAndPresent)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Presenting an unchanged back buffer: what the present pass costs above the
// reference.
BENCHMARK_DEFINE_F(ScreenBench, PresentOverClearAndPresent)(benchmark::State& state) {
    DrawTitleFrame();
    BenchClock::duration presents{};
    BenchClock::duration clears{};
    for (auto _ : state) {
        const auto t0 = BenchClock::now();
        Present();
        FinishDrawing();
        presents += BenchClock::now() - t0;
        clears += TimeClearAndPresent();
    }
    const auto n = static_cast<double>(state.iterations());
    ReportPair(state, presents, n, clears, n);
}
BENCHMARK_REGISTER_F(ScreenBench, PresentOverClearAndPresent)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The renderer's floor for the frames above: the window filled with one
// colour, and a window-sized picture copied to it one to one, each shown.
// No pass that writes every pixel costs less.
BENCHMARK_DEFINE_F(ScreenBench, SolidFillOverClearAndPresent)(benchmark::State& state) {
    const ScreenRect window{0, 0, ScreenWidth(), ScreenHeight()};
    PairWithClearAndPresent(state, [&window] {
        FillRects({&window, 1}, 0x00306090);
        ShowScreen();
        FinishDrawing();
    });
}
BENCHMARK_REGISTER_F(ScreenBench, SolidFillOverClearAndPresent)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_DEFINE_F(ScreenBench, WindowCopyOverClearAndPresent)(benchmark::State& state) {
    const int width = ScreenWidth();
    const int height = ScreenHeight();
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < bgra.size(); ++i)
        bgra[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    const std::unique_ptr<ImageSurface> picture = CreateImageSurface(width, height, bgra);
    PairWithClearAndPresent(state, [&] {
        CopyRects(*picture, {0, 0, width, height}, 0, 0);
        ShowScreen();
        FinishDrawing();
    });
}
BENCHMARK_REGISTER_F(ScreenBench, WindowCopyOverClearAndPresent)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A fade out and a fade in of the title screen, the clock moving 43 ms a
// frame (ten frames each way and the last one), against as many reference
// frames; the time per shown frame is compared. Redrawing the screen
// between the fades is not counted.
BENCHMARK_DEFINE_F(ScreenBench, FadeStepOverClearAndPresent)(benchmark::State& state) {
    FakeClock clock(1000, 0);
    const ScopedServices services({&clock, nullptr, nullptr});
    SetPollHook([&clock] { clock.Advance(43); });
    DrawTitleFrame();
    BenchClock::duration fades{};
    BenchClock::duration clears{};
    double steps = 0;
    for (auto _ : state) {
        ResetStats();
        auto t0 = BenchClock::now();
        VL_FadeOutBlack();
        FinishDrawing();
        fades += BenchClock::now() - t0;
        DrawFullScreenPicture(Picture, -1);
        DrawString("Press a key to begin", 15, 0, 186, true);
        // Finished here, so that the redraw's queued work is not timed as
        // part of the fade in's first step.
        FinishDrawing();
        t0 = BenchClock::now();
        VL_FadeInDefault();
        FinishDrawing();
        fades += BenchClock::now() - t0;
        const int shown = Stats().presents;
        steps += shown;
        for (int i = 0; i < shown; ++i)
            clears += TimeClearAndPresent();
    }
    ReportPair(state, fades, steps, clears, steps);
    state.counters["steps"] = steps / static_cast<double>(state.iterations());
}
BENCHMARK_REGISTER_F(ScreenBench, FadeStepOverClearAndPresent)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
