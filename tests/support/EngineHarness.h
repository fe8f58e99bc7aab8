// The real engine, headless, frame by frame: a game folder's data and a
// script are loaded (the script's palette, when it has one, becomes the game
// palette as in the program, and the pseudo-random sequence starts afresh as
// in a program just started), the game window starts on a hidden window with
// a fake clock that moves a fixed number of milliseconds per pass, a new game
// starts at a map, and a test drives passes of the play loop with scripted
// input and reads the frame back.
//
//     VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
//     test::EngineHarness h(folder, test::ScriptPath("WL1.zpk"));
//     h.Press(200);          // Up, a DirectInput scan code
//     h.RunPasses(35);
//     h.Release(200);
//     EXPECT_GT(h.World().player.camera.PosY, ...);
//     h.Pixel(320, 200);     // 0x00RRGGBB of the back buffer
#pragma once

#include "core/Services.h"
#include "tests/support/TestSupport.h"
#include "world/World.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

// A shipped script (scripts/NAME in the source tree, or VELMORA_SCRIPTS/NAME),
// or empty when it is missing.
std::string ScriptPath(const std::string& name);

// Skips the current test when a shipped script is missing.
#define VELMORA_REQUIRE_SCRIPT(var, name)                                                          \
    const std::string var = ::velmora::test::ScriptPath(name);                                     \
    if (var.empty())                                                                               \
    GTEST_SKIP() << "script " << (name) << " not found"

// Tests on the real shareware set with its shipped script, skipped without
// either; a fixture's own SetUp calls this one first.
class ShareWareTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = GameDataFolder("wolf3d-shareware-1.4");
        script_ = ScriptPath("WL1.zpk");
        if (folder_.empty() || script_.empty())
            GTEST_SKIP() << "shareware data or WL1.zpk not found";
    }
    std::string folder_;
    std::string script_;
};

struct HarnessOptions {
    int width = 640;
    int height = 400;
    int msPerPass = 14;
    int episode = 0; // 0-based
    int map = 0;     // 0-based within the episode
    int skill = 2;
    // Start the level (fade out, set-up, first pass pending); false leaves
    // the game window loaded with the devices started and no game.
    bool startLevel = true;
};

// The harness's fake clock. A loop of the engine that sleeps for a fake
// minute without processing the window's events once is stuck (it would
// wait for ever on a real desktop too): the sleep throws, failing the test
// instead of hanging it.
class HarnessClock final : public FakeClock {
public:
    using FakeClock::FakeClock;
    void Sleep(int milliseconds) override;
    void NotePoll() { sleptSincePoll_ = 0; }

private:
    int sleptSincePoll_ = 0;
};

class EngineHarness {
public:
    EngineHarness(const std::string& gameFolder, const std::string& scriptPath,
                  const HarnessOptions& options = {});
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    // Scripted input, seen by the next pass's poll.
    void Press(int code);
    void Release(int code);
    // Down for one pass, up on the next.
    void Tap(int code);
    void MoveMouse(int dx, int dy);
    void PressButton(int button);
    void ReleaseButton(int button);
    // The window manager's events: the focus going and coming back, the
    // close button.
    void LoseFocus();
    void GainFocus();
    void RequestClose();
    // Runs action at the start of the poll that comes polls from now (1:
    // the next one), inside whatever loop the engine is in then.
    void AtPoll(int polls, std::function<void()> action);
    int Polls() const { return polls_; }

    // Runs passes of the play loop; stops early (returning the passes run)
    // when the level ends.
    int RunPasses(int passes);
    // Runs passes until done() holds (checked after each pass), the level
    // ends or maxPasses ran; true when done() held.
    bool RunUntil(const std::function<bool()>& done, int maxPasses);
    int Passes() const { return passes_; }

    velmora::World& World();
    HarnessClock& Clock() { return clock_; }
    const RecordingMessageBox& Messages() const { return messages_; }

    std::vector<std::uint8_t> ReadPixels() const; // blue, green, red, x; top row first
    std::uint32_t Pixel(int x, int y) const;      // 0x00RRGGBB
    bool SavePng(const std::string& path) const;
    const std::string& ProgramFolder() const { return programFolder_; }

private:
    struct Scheduled {
        int poll;
        std::function<void()> action;
    };
    HarnessClock clock_{10000, 0};
    RecordingMessageBox messages_;
    NullFolderOpener folders_;
    std::unique_ptr<ScopedServices> services_;
    std::unique_ptr<TempDir> folder_;
    std::string programFolder_;
    int msPerPass_ = 14;
    int passes_ = 0;
    std::vector<int> releaseNextPass_;
    std::vector<int> releaseNow_;
    int polls_ = 0;
    std::vector<Scheduled> scheduled_;
};

} // namespace velmora::test
