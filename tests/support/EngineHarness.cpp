#include "tests/support/EngineHarness.h"

#include "core/FrameClock.h"
#include "core/modGlobal.h"
#include "app/Launch.h"
#include "app/frmGame.h"
#include "app/modDataClasses.h"
#include "platform/modDirectX.h"
#include "platform/modKeyBoard.h"
#include "render/modScreen.h"
#include "script/ScriptDataLimits.h"
#include "script/modZPKScript.h"
#include "world/modPlayer.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace velmora::test {

std::string ScriptPath(const std::string& name) {
    const char* env = std::getenv("VELMORA_SCRIPTS");
    const std::filesystem::path folder = env != nullptr ? env : VELMORA_SCRIPTS_DEFAULT;
    const std::filesystem::path path = folder / name;
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? path.string() : std::string();
}

void HarnessClock::Sleep(int milliseconds) {
    FakeClock::Sleep(milliseconds);
    sleptSincePoll_ += milliseconds;
    // NotePoll sets the count back to zero at each poll. With sleeps of 1000 ms, sixty in a row
    // pass and the sixty-first throws.
    if (sleptSincePoll_ > 60000)
        throw std::runtime_error("EngineHarness: a loop slept a minute without processing the "
                                 "window's events");
}

EngineHarness::EngineHarness(const std::string& gameFolder, const std::string& scriptPath,
                             const HarnessOptions& options)
    : msPerPass_(options.msPerPass) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The services hold pointers to members declared before services_, which are therefore still
    // alive when it is destroyed.
    services_ = std::make_unique<ScopedServices>(PlatformServices{&clock_, &messages_, &folders_});
    // Each harness plays as a program just started: the pseudo-random
    // sequence (the status bar's face, the actors) begins afresh, not where
    // an earlier harness of the same test program left it.
    ResetRandom();
    folder_ = std::make_unique<TempDir>();
    programFolder_ = folder_->Path().string();

    // Saves and high scores go to the test's own folder, never the data's.
    LoadDataFiles(gameFolder, programFolder_);
    GameDefinition& game = CurrentGame();
    // The limits describe the data set just loaded, so the data files have to come before the
    // script.
    if (!ParseZPK(scriptPath, LoadedScriptDataLimits(), game))
        throw std::runtime_error("EngineHarness: the script " + scriptPath + " has errors: " +
                                 messages_.lastText);
    UseScriptGamePalette(game);

    GameOptions& window = GameWindowOptions();
    window = GameOptions{};
    window.hiddenWindow = true;
    LoadGameWindow(programFolder_);
    InitGraphicsAt(options.width, options.height, true);

    // Every pass of any loop (one poll, or one frame of a fade) moves the
    // clock by the pass length.
    SetPollHook([this] {
        ++polls_;
        clock_.NotePoll();
        clock_.Advance(msPerPass_);
        // Scheduled actions may schedule more: run what is due from a copy.
        std::vector<Scheduled> due;
        for (auto it = scheduled_.begin(); it != scheduled_.end();) {
            if (it->poll <= polls_) {
                due.push_back(std::move(*it));
                it = scheduled_.erase(it);
            } else {
                ++it;
            }
        }
        for (Scheduled& s : due)
            s.action();
        // A tapped key is seen down by one poll and up by the next.
        for (const int code : releaseNow_)
            PushKeyEvent(code, false);
        // Two lists give a tap its length: after Tap the key waits in releaseNextPass_, the first
        // poll moves it to releaseNow_, and the second pushes the key up. A Tap made by an action
        // above follows the same path, since the move comes after the actions.
        releaseNow_ = std::move(releaseNextPass_);
        releaseNextPass_.clear();
    });

    if (!options.startLevel)
        return;
    velmora::World& world = GameWorld();
    world.player.CurrentEpisode = options.episode;
    world.player.Difficulty = options.skill;
    world.loadedGame = false;
    SetInGame(true);
    FrameClockState& frame = FrameClock();
    frame.CurrentReading = clock_.TickCount();
    frame.PreviousReading = frame.CurrentReading - 1;
    frame.FrameTics = 0;
    NewGame(world);
    // Assigned after NewGame so that the requested map stands whatever NewGame leaves there, and
    // before StartLevel.
    world.player.CurrentMap = options.map;
    VL_FadeOutBlack();
    if (Hooks().DrawAllStatus)
        Hooks().DrawAllStatus();
    StartLevel();
    BeginPlayLoop();
}

EngineHarness::~EngineHarness() {
    // The hook captures this, so it goes before the harness's members do. The services stay
    // installed until the game is closed.
    SetPollHook({});
    EndPlayLoop();
    CloseGame();
    services_.reset();
}

void EngineHarness::Press(int code) { PushKeyEvent(code, true); }
void EngineHarness::Release(int code) { PushKeyEvent(code, false); }

void EngineHarness::Tap(int code) {
    PushKeyEvent(code, true);
    releaseNextPass_.push_back(code);
}

void EngineHarness::MoveMouse(int dx, int dy) { PushMouseMotion(dx, dy); }
void EngineHarness::LoseFocus() { PushWindowEvent(WindowEventKind::FocusLost); }
void EngineHarness::GainFocus() { PushWindowEvent(WindowEventKind::FocusGained); }
void EngineHarness::RequestClose() { PushWindowEvent(WindowEventKind::Close); }

void EngineHarness::AtPoll(int polls, std::function<void()> action) {
    // With polls_ at 5, AtPoll(1) stores 6, and the hook counts up to 6 before it compares. Zero
    // also runs at the next poll.
    scheduled_.push_back({polls_ + polls, std::move(action)});
}
void EngineHarness::PressButton(int button) { PushMouseButton(button, true); }
void EngineHarness::ReleaseButton(int button) { PushMouseButton(button, false); }

int EngineHarness::RunPasses(int passes) {
    int run = 0;
    while (run < passes) {
        ++run;
        // Counted before the call, so the pass that ends the level is included: an end on the
        // tenth of 35 returns 10.
        ++passes_;
        if (!PlayLoopPass())
            break;
    }
    return run;
}

bool EngineHarness::RunUntil(const std::function<bool()>& done, int maxPasses) {
    for (int i = 0; i < maxPasses; ++i) {
        ++passes_;
        const bool playing = PlayLoopPass();
        // Asked before the end of the level is looked at, so a condition met by the last pass
        // still counts.
        if (done())
            return true;
        if (!playing)
            return false;
    }
    return false;
}

velmora::World& EngineHarness::World() { return GameWorld(); }

std::vector<std::uint8_t> EngineHarness::ReadPixels() const {
    std::vector<std::uint8_t> pixels;
    ReadBackBuffer(pixels);
    return pixels;
}

std::uint32_t EngineHarness::Pixel(int x, int y) const { return BackBufferPixel(x, y); }
bool EngineHarness::SavePng(const std::string& path) const { return SaveBackBufferPng(path); }

} // namespace velmora::test
