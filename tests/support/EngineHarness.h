// The real engine, headless, frame by frame: a game folder's data and a
// script are loaded, the game window starts on a hidden window with a fake
// clock that moves a fixed number of milliseconds per pass, a new game starts
// at a map, and a test drives passes of the play loop with scripted input and
// reads the frame back.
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

    // Runs passes of the play loop; stops early (returning the passes run)
    // when the level ends.
    int RunPasses(int passes);
    // Runs passes until done() holds (checked after each pass), the level
    // ends or maxPasses ran; true when done() held.
    bool RunUntil(const std::function<bool()>& done, int maxPasses);
    int Passes() const { return passes_; }

    velmora::World& World();
    FakeClock& Clock() { return clock_; }
    const RecordingMessageBox& Messages() const { return messages_; }

    std::vector<std::uint8_t> ReadPixels() const; // blue, green, red, x; top row first
    std::uint32_t Pixel(int x, int y) const;      // 0x00RRGGBB
    bool SavePng(const std::string& path) const;
    const std::string& ProgramFolder() const { return programFolder_; }

private:
    FakeClock clock_{10000, 0};
    RecordingMessageBox messages_;
    NullFolderOpener folders_;
    std::unique_ptr<ScopedServices> services_;
    std::unique_ptr<TempDir> folder_;
    std::string programFolder_;
    int msPerPass_ = 14;
    int passes_ = 0;
    std::vector<int> releaseNextPass_;
    std::vector<int> releaseNow_;
};

} // namespace velmora::test
