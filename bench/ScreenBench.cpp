// One 2D frame (a full-screen picture, a message box and a line of text,
// presented) and the screen fades, at 1920x1080 on the headless device.
#include "core/Services.h"
#include "platform/modDirectX.h"
#include "platform/modKeyBoard.h"
#include "platform/modSurfaces.h"
#include "render/GraphicsSource.h"
#include "render/modPalette.h"
#include "render/modScreen.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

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

class ScreenBench : public benchmark::Fixture {
public:
    void SetUp(benchmark::State&) override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        DeviceSettings settings;
        settings.width = 1920;
        settings.height = 1080;
        settings.hidden = true;
        StartDirectX(settings);
        SetupViewports(1920, 1080 - ScaleY(40));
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

BENCHMARK_F(ScreenBench, Frame2D1080)(benchmark::State& state) {
    int ix = 0;
    int iy = 0;
    for (auto _ : state) {
        DrawFullScreenPicture(Picture, -1);
        DrawMessageBox("Are you sure you want\r\nto end the game?", 0, ix, iy);
        DrawString("Press Y or N", 15, 0, 180, true);
        ShowScreen();
        // Wait for the card, so that the time is the frame's, not the queue's.
        benchmark::DoNotOptimize(BackBufferPixel(0, 0));
    }
}

// A fade of ten frames each way, the clock moving 43 ms per frame.
BENCHMARK_F(ScreenBench, FadeOutAndIn1080)(benchmark::State& state) {
    FakeClock clock(1000, 0);
    const ScopedServices services({&clock, nullptr, nullptr});
    SetPollHook([&clock] { clock.Advance(43); });
    DrawFullScreenPicture(Picture, -1);
    for (auto _ : state) {
        VL_FadeOutBlack();
        DrawFullScreenPicture(Picture, -1);
        VL_FadeInDefault();
    }
    state.counters["frames"] = 20;
}

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
