// Saved games on the real shareware set, through the real engine: a game
// saved in the middle of a fight and loaded back is the game that was saved,
// and plays on exactly as it would have.
#include "app/GameStateJson.h"
#include "app/InputScript.h"
#include "app/frmGame.h"
#include "core/modGlobal.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "frontend/modSavedGames.h"
#include "tests/support/EngineHarness.h"

#include <gtest/gtest.h>
#include <set>

namespace velmora {
namespace {

// One InputFrame per pass of an input file.
std::vector<InputFrame> Passes(const InputScript& script) {
    std::vector<InputFrame> frames;
    for (const FrameRun& run : script.runs)
        frames.insert(frames.end(), static_cast<std::size_t>(run.count), run.frame);
    return frames;
}

// Holds exactly a frame's keys for the next pass.
class KeyDriver {
  public:
    explicit KeyDriver(test::EngineHarness& h) : h_(h) {}
    void Pass(const InputFrame& frame) {
        const std::set<int> want(frame.keys.begin(), frame.keys.end());
        for (const int code : held_)
            if (!want.count(code))
                h_.Release(code);
        for (const int code : want)
            if (!held_.count(code))
                h_.Press(code);
        held_ = want;
        h_.RunPasses(1);
    }

  private:
    test::EngineHarness& h_;
    std::set<int> held_;
};

std::string StateWithoutPasses(const World& world) {
    nlohmann::ordered_json state = GameStateJson(world);
    state.erase("passes");
    return state.dump();
}

TEST(SavedGamesPlayTest, FightSavedAndLoadedBackPlaysOnTheSame) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    const InputScriptResult input =
        ReadInputScriptFile(std::string(VELMORA_RUNS_DIR) + "/e1m1-first-room-cleared.txt");
    ASSERT_TRUE(input.error.empty()) << input.error;
    test::HarnessOptions options;
    options.msPerPass = input.script.passMs;
    options.episode = input.script.warpEpisode - 1;
    options.map = input.script.warpMap - 1;
    options.skill = input.script.skill - 1;
    test::EngineHarness h(folder, script, options);
    test::TempDir saves;
    SetSaveGameFolder(saves.Path().string(), DataPath().DataFileExtension, GameMaps().MapCount);
    ScanSaveSlots();

    // Saved after the first shot at the guard, with no key held.
    const std::vector<InputFrame> frames = Passes(input.script);
    const int fire = InputKeyCode("Space");
    std::size_t shots = 0;
    std::size_t savePass = 0;
    for (std::size_t i = 1; i < frames.size() && savePass == 0; ++i)
        if (frames[i].keys == std::vector<int>{fire} && ++shots == 2)
            savePass = i;
    ASSERT_TRUE(frames[savePass - 1].keys.empty());
    ASSERT_GT(savePass, 0u);
    KeyDriver keys(h);
    for (std::size_t i = 0; i < savePass; ++i)
        keys.Pass(frames[i]);
    World& world = GameWorld();
    ASSERT_EQ(world.playState, kPlaying);
    const int killsAtSave = world.counters.KillCount;
    ASSERT_TRUE(SaveGame(world, 3));
    const std::string saved = StateWithoutPasses(world);

    // Both sides start alike in what the file does not hold: the random
    // sequence, the face's timer (the game loop resets it when it takes up a
    // loaded level) and the part of a degree a turn carries over.
    auto takeUp = [] {
        ResetRandom();
        GameWorld().player.TurnCarry = 0.0f;
        if (Hooks().ResetFaceTime)
            Hooks().ResetFaceTime();
    };
    constexpr std::size_t kTenSeconds = 10000 / 14 + 1;
    auto playOn = [&] {
        std::vector<std::string> states;
        for (std::size_t i = savePass; i < savePass + kTenSeconds; ++i) {
            keys.Pass(i < frames.size() ? frames[i] : InputFrame{});
            states.push_back(StateWithoutPasses(world));
        }
        return states;
    };
    takeUp();
    const std::vector<std::string> straightOn = playOn();
    ASSERT_GT(world.counters.KillCount, killsAtSave); // the fight went on
    ASSERT_NE(straightOn.back(), saved);

    ASSERT_TRUE(LoadGame(world, 3)) << LastSaveGameError();
    EXPECT_EQ(StateWithoutPasses(world), saved);
    StartLevel();
    BeginPlayLoop();
    takeUp();
    const std::vector<std::string> afterLoad = playOn();
    for (std::size_t i = 0; i < kTenSeconds; ++i)
        ASSERT_EQ(afterLoad[i], straightOn[i]) << "pass " << i << " after the save";
}

// Both real sets, on a map where the actors are on the move: the loaded
// game is the saved one, and loading it twice gives the same game.
TEST(SavedGamesPlayTest, LoadedGameIsTheSavedOneOnBothSets) {
    const struct {
        const char* set;
        const char* script;
        int map;
    } cases[] = {{"wolf3d-shareware-1.4", "WL1.zpk", 0}, {"sod-demo", "SDM.zpk", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        const std::string folder = test::GameDataFolder(c.set);
        const std::string script = test::ScriptPath(c.script);
        if (folder.empty() || script.empty())
            continue;
        test::HarnessOptions options;
        options.map = c.map;
        options.skill = 3;
        test::EngineHarness h(folder, script, options);
        test::TempDir saves;
        SetSaveGameFolder(saves.Path().string(), DataPath().DataFileExtension, GameMaps().MapCount);
        ScanSaveSlots();
        h.Press(InputKeyCode("Up"));
        h.RunPasses(120);
        World& world = GameWorld();
        ASSERT_TRUE(SaveGame(world, 0));
        const std::string saved = StateWithoutPasses(world);
        h.RunPasses(100);
        ASSERT_NE(StateWithoutPasses(world), saved);
        ASSERT_TRUE(LoadGame(world, 0)) << LastSaveGameError();
        EXPECT_EQ(StateWithoutPasses(world), saved);
        ASSERT_TRUE(LoadGame(world, 0)) << LastSaveGameError();
        EXPECT_EQ(StateWithoutPasses(world), saved);
        h.Release(InputKeyCode("Up"));
    }
}

} // namespace
} // namespace velmora
