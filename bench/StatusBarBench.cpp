// The status bar at 1920x1080, each step paired with the cheapest frame,
// clearing the window and swapping: "items" redraws every item into the
// canvas (goal: a ratio under 0.05, so that a change of every item costs no
// frame); "copy" is one frame's copy of the whole canvas onto the back
// buffer, which the 3D view makes in the two frames after a change. The side
// bar of Catacomb 3-D the same way: "side" redraws its health and charge
// bars, "side_copy" copies its canvas.
#include "platform/modDirectX.h"
#include "platform/modSurfaces.h"
#include "render/GraphicsSource.h"
#include "render/modPalette.h"
#include "render/modScreen.h"
#include "render/modStatusBar.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <functional>

namespace velmora {
namespace {

// Chunk numbers run without gaps from Bar to Gun, because BarSource picks sizes by comparing
// ranges and SizePictureTable gets only the first and last.
constexpr int Bar = 10;
constexpr int Blank = 11;
constexpr int Num0 = 12;      // 12..21
constexpr int FirstFace = 22; // 22..45
constexpr int DeadFace = 46;
constexpr int NoKey = 47;
constexpr int Key1 = 48;
constexpr int Key2 = 49;
constexpr int Gun = 50;

// Pictures of the bar's sizes with detail in every row.
class BarSource final : public GraphicsSource {
  public:
    bool EgaDataSet() const override { return false; }
    int FirstPictureChunk() const override { return Bar; }
    bool LoadPicture(int chunk, IndexedImage& image) override {
        if (chunk < Bar || chunk > Gun)
            return false;
        // The sizes follow from the number's range: chunk 12 is 8x16, chunk 22 is 24x32, and chunk
        // 48 lies past DeadFace but above FirstFace, so it is 8x32. Gun gets its width of 48 just
        // below.
        image.width = chunk == Bar ? 320 : chunk >= FirstFace && chunk <= DeadFace ? 24 : 8;
        image.height = chunk == Bar ? 40 : chunk == Gun ? 24 : chunk >= FirstFace ? 32 : 16;
        if (chunk == Gun)
            image.width = 48;
        image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
        // Neighbouring pixels differ by 7 modulo 256, so no two in a row are equal, and the chunk
        // number shifts the pattern: chunk 10 starts 10, 17, 24.
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<std::uint8_t>((i * 7 + chunk) & 0xFF);
        return true;
    }
    bool LoadTileAtlas(int, IndexedImage&) override { return false; }
    const FontRecord* Font(int) override { return nullptr; }
    bool LoadPaletteBytes(int, std::vector<std::uint8_t>&) override { return false; }
};

using BenchClock = std::chrono::steady_clock;

// Converts through a floating-point duration, so fractions survive: 250 microseconds give 0.25.
double Milliseconds(BenchClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The final 0 of setenv keeps a driver that the environment already names. Both variables are set
// before StartDirectX runs.
void StartBenchDevice() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    DeviceSettings settings;
    settings.width = 1920;
    settings.height = 1080;
    settings.hidden = true;
    StartDirectX(settings);
}

// The game, world and source are locals of the benchmark, so this has to run before they go out of
// scope. The device goes last, after the picture table is released.
void StopBenchDevice() {
    SetStatusBarGame(nullptr, nullptr);
    ReleasePictureTable();
    SetScreenSource(nullptr, {});
    StopDirectX();
}

// Keys of the reported counters, which differ per benchmark so that the results can be told apart;
// "clear_ms" is common to both.
struct CounterNames {
    const char* redraw;
    const char* copy;
    const char* redrawRatio;
    const char* copyRatio;
};

// Each iteration changes the items (change), redraws them into their canvas
// (redraw), copies the canvases inside a scene as the 3D view does, and,
// for reference, clears and presents the window.
void TimeAgainstClearAndPresent(benchmark::State& state,
                                const std::function<void(std::int32_t)>& change,
                                const std::function<void()>& redraw, const CounterNames& names) {
    BenchClock::duration redraws{};
    BenchClock::duration copies{};
    BenchClock::duration clears{};
    std::int32_t n = 0;
    for (auto _ : state) {
        // The change happens before the clock is read, so its cost is in none of the totals.
        change(n++);
        auto t0 = BenchClock::now();
        redraw();
        // Each timed stretch ends with FinishDrawing, so that drawing still pending is charged to
        // the step that issued it and not to the next one.
        FinishDrawing();
        const auto t1 = BenchClock::now();
        BeginScene();
        CopyStatusCanvases();
        EndScene();
        FinishDrawing();
        redraws += t1 - t0;
        copies += BenchClock::now() - t1;
        t0 = BenchClock::now();
        PresentClearedWindow(0x00204060);
        FinishDrawing();
        clears += BenchClock::now() - t0;
    }
    const auto frames = static_cast<double>(state.iterations());
    // Averages per iteration: 30 ms of redraws over 200 iterations read as 0.15.
    state.counters[names.redraw] = Milliseconds(redraws) / frames;
    state.counters[names.copy] = Milliseconds(copies) / frames;
    state.counters["clear_ms"] = Milliseconds(clears) / frames;
    // The ratios divide whole totals, so one slow frame weighs only by its time: 2 ms of redraws
    // against 50 ms of clears give 0.04.
    state.counters[names.redrawRatio] = Milliseconds(redraws) / Milliseconds(clears);
    state.counters[names.copyRatio] = Milliseconds(copies) / Milliseconds(clears);
}

void StatusBarOverClearAndPresent(benchmark::State& state) {
    StartBenchDevice();
    SetPaletteDataSet(false, "WL1");
    InitGamePalette();
    BarSource source;
    ScreenRoles roles;
    roles.statusBarChunk = Bar;
    SetScreenSource(&source, roles);
    SizePictureTable(Bar, Gun);
    // The bar is cached before the next line reads its height through Picture(Bar).
    CachePicture(Bar, false);
    // With the height of 40 from BarSource, the bar's top edge lies 40 rows above the bottom of
    // the screen.
    PlacePicture(Bar, 0, ScreenHeight() - Picture(Bar)->Height);
    SetupViewportsFromPictures();

    GameDefinition game;
    // Roles not assigned below stay at -1, which is no chunk number of BarSource.
    game.PictureRoles.fill(-1);
    game.PictureRoles[pt_statusbar] = Bar;
    game.PictureRoles[pt_blanknum] = Blank;
    game.PictureRoles[pt_num0] = Num0;
    game.PictureRoles[pt_firstface] = FirstFace;
    game.PictureRoles[pt_deadface] = DeadFace;
    game.PictureRoles[pt_nokey] = NoKey;
    game.PictureRoles[pt_key1] = Key1;
    game.PictureRoles[pt_key2] = Key2;
    // CurrentWeapon is 0 below, so the list needs this one entry.
    game.Weapons.resize(1);
    game.Weapons[0].StatusBarPicture = Gun;
    World world;
    world.player.Health = 100;
    world.player.CurrentWeapon = 0;
    // Passes addresses of locals, which must stay alive until StopBenchDevice replaces them with
    // null.
    SetStatusBarGame(&game, &world);
    DrawAllStatus(); // the pictures cached before timing

    TimeAgainstClearAndPresent(
        state,
        [&world](std::int32_t n) {
            // Consecutive passes differ in every value. The score keeps six digits for the first
            // 900000 passes, health runs from 1 to 100 and never reaches 0 (n = 99 gives 100, n =
            // 100 gives 1), and the keys go through the four combinations of two bits.
            world.player.Score = 100000 + n;
            world.player.Health = 1 + n % 100;
            world.player.Keys = static_cast<std::uint32_t>(n % 4);
        },
        [] { DrawAllStatus(); }, {"items_ms", "copy_ms", "items_ratio", "copy_ratio"});
    StopBenchDevice();
}
// Real time counts waiting as well as processor time when the library chooses the number of
// iterations.
BENCHMARK(StatusBarOverClearAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

// These numbers overlap the first set from 10 on, which works because each benchmark installs its
// own source and removes it at the end.
constexpr int Side = 10;
constexpr int Face = 11;
constexpr int DeadFace3D = 12;
constexpr int FullCharge = 13;
constexpr int NoCharge = 14;

// Catacomb 3-D's side bar and the pictures of its two bars.
class SideSource final : public GraphicsSource {
  public:
    bool EgaDataSet() const override { return true; }
    int FirstPictureChunk() const override { return Side; }
    bool LoadPicture(int chunk, IndexedImage& image) override {
        if (chunk < Side || chunk > NoCharge)
            return false;
        // The side bar is 64x144, the two faces are 16x24 and the two charge pictures 16x48.
        image.width = chunk == Side ? 64 : 16;
        image.height = chunk == Side ? 144 : chunk <= DeadFace3D ? 24 : 48;
        image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
        // The mask keeps pixels within 0 to 15, the sixteen EGA colours, and steps of 7 visit all
        // sixteen in every 16 pixels.
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<std::uint8_t>((i * 7 + chunk) & 0x0F);
        return true;
    }
    bool LoadTileAtlas(int, IndexedImage&) override { return false; }
    const FontRecord* Font(int) override { return nullptr; }
    bool LoadPaletteBytes(int, std::vector<std::uint8_t>&) override { return false; }
};

void SideBarOverClearAndPresent(benchmark::State& state) {
    StartBenchDevice();
    SetPaletteDataSet(true, "C3D");
    InitGamePalette();
    SideSource source;
    ScreenRoles roles;
    roles.sideBarChunk = Side;
    SetScreenSource(&source, roles);
    SizePictureTable(Side, NoCharge);
    CachePicture(Side, false);
    // Sets the bar against the right edge, its left side 64 columns in; the width is read from the
    // picture cached above.
    PlacePicture(Side, ScreenWidth() - Picture(Side)->Width, 0);
    SetupViewportsFromPictures();

    GameDefinition game;
    game.GameType = gt_catacomb3d;
    game.PictureRoles.fill(-1);
    game.PictureRoles[pt_sidebar] = Side;
    game.PictureRoles[pt_egaface] = Face;
    game.PictureRoles[pt_egadeadface] = DeadFace3D;
    game.PictureRoles[pt_fullcharge] = FullCharge;
    game.PictureRoles[pt_nocharge] = NoCharge;
    World world;
    world.player.Health = 100;
    // The clock stands still during the run; only ChargeStart moves against it.
    world.player.WeaponClock = 10000;
    SetStatusBarGame(&game, &world);
    DrawHealthBar(); // the pictures cached before timing
    DrawChargeBar();

    TimeAgainstClearAndPresent(
        state,
        [&world](std::int32_t n) {
            world.player.Health = 1 + n % 100;
            // The charge's age runs from 0 to 1999 and starts over: n = 500 gives a start of 9500,
            // and the start never drops below 8001.
            world.player.ChargeStart = world.player.WeaponClock - n % 2000;
        },
        [] {
            DrawHealthBar();
            DrawChargeBar();
        },
        {"side_ms", "side_copy_ms", "side_ratio", "side_copy_ratio"});
    StopBenchDevice();
}
BENCHMARK(SideBarOverClearAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
