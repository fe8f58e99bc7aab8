// Whole runs of the program on the real shareware set: input files played
// with their fixed clock, recordings, the state file and the refusals.
#include "app/ScriptedRun.h"

#include "app/GameStateJson.h"
#include "app/frmGame.h"
#include "core/FrameClock.h"
#include "core/modGlobal.h"
#include "frontend/modSavedGames.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/PlayFolder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace velmora {
namespace {

constexpr const char* SharewareSet = "wolf3d-shareware-1.4";

// The first map starts facing a door two cells east; it takes about a
// second to open.
constexpr const char* FirstDoorRun = "velmora-input 1\n"
                                     "game wolf3d-shareware-1.4\n"
                                     "warp 1 1 3\n"
                                     "pass 14\n"
                                     "wait 200\n"      // 15 passes
                                     "hold 1000 Up\n"  // 72
                                     "tap LControl\n"  // 2
                                     "wait 1100\n"     // 79
                                     "hold 1200 Up\n"; // 86

class ScriptedRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!folder.AddGame(SharewareSet) || test::ScriptPath("WL1.zpk").empty())
            GTEST_SKIP() << "shareware data or WL1.zpk not found";
    }

    // Plays the text; the state file's text, empty when none was written.
    std::string Play(const std::string& input, int& status, std::vector<std::string> more = {}) {
        test::WriteFile(folder / "run.txt", input);
        std::filesystem::remove(folder / "state.json");
        std::vector<std::string> arguments = {"--play",       folder / "run.txt",
                                              "--state-json", folder / "state.json",
                                              "--resolution", "640x400"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        status = folder.Run(arguments);
        return FileHasData(folder / "state.json") ? test::ReadFile(folder / "state.json") : "";
    }

    // Plays a recording taken in a harness, named as the program names the
    // shareware set and script that it played.
    std::string PlayRecording(InputScript recording, int& status) {
        LoadRequest request;
        request.gameFolder = folder.Root() + "/Games/" + SharewareSet;
        request.scriptPath = folder.Root() + "/Scripts/WL1.zpk";
        const RunSource source = DescribeRunSource(request);
        recording.game = source.game;
        recording.script = source.scriptName;
        recording.scriptSha256 = source.scriptSha256;
        recording.dataExtension = source.dataExtension;
        return Play(InputScriptText(recording), status);
    }

    test::PlayFolder folder;
};

TEST_F(ScriptedRunTest, AHandWrittenFileWalksThroughTheFirstDoorAlikeEachTime) {
    int status = -1;
    const std::string text = Play(FirstDoorRun, status, {"--screenshot", folder / "last.png"});
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(text.empty());
    const nlohmann::json state = nlohmann::json::parse(text);
    EXPECT_EQ(state["episode"], 1);
    EXPECT_EQ(state["map"], 1);
    EXPECT_EQ(state["skill"], 3);
    // Every pass of the file ran, each of 14 ms.
    EXPECT_EQ(state["passes"], 15 + 72 + 2 + 79 + 86);
    EXPECT_EQ(state["level_time_ms"], (15 + 72 + 2 + 79 + 86) * 14);
    const nlohmann::json& player = state["player"];
    bool doorFound = false;
    for (const nlohmann::json& door : state["doors"]) {
        if (door["y"] != player["tile_y"] || door["x"] <= 29 || door["x"] >= player["tile_x"])
            continue;
        doorFound = true;
        EXPECT_TRUE(door["state"] == "open" || door["state"] == "opening") << door;
        EXPECT_GT(player["x"].get<double>(), door["x"].get<double>() + 1.0);
    }
    EXPECT_TRUE(doorFound) << text;
    EXPECT_EQ(state["game_over"], false);
    // The level's actors: every counted one is listed, besides the bodies.
    int counted = 0;
    for (const nlohmann::json& actor : state["actors"])
        counted += actor["state_slot"] != 9 ? 1 : 0; // s_dead
    EXPECT_EQ(counted, state["kill_total"]);
    EXPECT_GT(counted, 0);
    // The screenshot did not end the run at the first frame.
    EXPECT_TRUE(FileHasData(folder / "last.png"));

    int again = -1;
    EXPECT_EQ(Play(FirstDoorRun, again), text);
    EXPECT_EQ(again, 0);
}

TEST(RealTimePacer, WaitsForTheStartPlusThePassesSoFar) {
    struct Pass {
        int workMs;    // real time the pass itself took
        int passMs;    // its length in the file
        int endsAtMs;  // the real time after its wait, from the start
    };
    const Pass passes[] = {
        {5, 14, 14},  // waits out the rest of its length
        {30, 14, 44}, // a slow pass does not wait
        {2, 14, 46},  // nor does the next while the run is behind
        {0, 20, 62},  // caught up: waits again, for the sum so far
        {3, 0, 65},   // a pass of no length has nothing to wait for
        {0, 10, 72},
    };
    FakeClock clock(5000);
    RealTimePacer pacer(clock);
    for (const Pass& pass : passes) {
        pacer.BeforePass();
        clock.Advance(pass.workMs);
        pacer.AfterPass(pass.passMs);
        EXPECT_EQ(clock.Now() - 5000, pass.endsAtMs) << pass.passMs << " after " << pass.workMs;
    }
}

// The replay paced at the recorded speed plays the same game: the
// simulation runs on the file's clock either way; only the real time differs.
TEST_F(ScriptedRunTest, InRealTimeAReplayTakesItsLengthAndEndsInTheSameState) {
    constexpr const char* Short = "velmora-input 1\n"
                                  "game wolf3d-shareware-1.4\n"
                                  "warp 1 1 3\n"
                                  "frame 14 x 10\n"
                                  "frame 30 Up x 12\n"
                                  "frame 7 Up Left x 20\n"
                                  "tap LControl\n";
    int status = -1;
    const std::string fast = Play(Short, status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(fast.empty());
    const int lengthMs = nlohmann::json::parse(fast)["level_time_ms"];
    EXPECT_GE(lengthMs, 10 * 14 + 12 * 30 + 20 * 7);
    const auto start = std::chrono::steady_clock::now();
    int paced = -1;
    EXPECT_EQ(Play(Short, paced, {"--real-time"}), fast);
    EXPECT_EQ(paced, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(lengthMs));
}

std::vector<std::string> KeysOf(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

TEST_F(ScriptedRunTest, TheStateHasItsKeysAndTheActorsTheEngineLists) {
    test::EngineHarness h(test::GameDataFolder(SharewareSet), test::ScriptPath("WL1.zpk"));
    h.RunPasses(3);
    World& world = h.World();
    world.player.Keys = 0b101;
    world.player.OwnedWeapons = 0b11;
    SetActorStateSource([](const World&) {
        return std::vector<ActorStateRow>{{"Guard", 4, 25, 30.5f, 57.25f, 30, 57, 1}};
    });
    const nlohmann::ordered_json state = GameStateJson(world);
    SetActorStateSource({});
    using Names = std::vector<std::string>;
    EXPECT_EQ(
        KeysOf(state),
        (Names{"episode",      "map",           "skill",          "level_time_ms", "passes",
               "score",        "lives",         "health",         "ammo",          "keys",
               "weapon", "chosen_weapon", "best_weapon", "weapons_owned", "bolts", "nukes", "potions", "gems", "scrolls", "kills",          "kill_total",    "secrets",
               "secret_total", "treasure",      "treasure_total", "player",        "doors",
               "push_wall",    "statics",       "actors",         "level_stats",   "high_scores",
               "game_over",    "level_done"}));
    EXPECT_EQ(KeysOf(state["player"]), (Names{"x", "y", "angle", "tile_x", "tile_y"}));
    ASSERT_FALSE(state["doors"].empty());
    EXPECT_EQ(KeysOf(state["doors"][0]), (Names{"x", "y", "state", "position"}));
    EXPECT_EQ(KeysOf(state["push_wall"]), (Names{"x", "y", "cells_moved"}));
    // One record per map of the map file, and the seven high scores.
    ASSERT_EQ(state["level_stats"].size(), 10u);
    EXPECT_EQ(KeysOf(state["level_stats"][0]),
              (Names{"map", "kills", "secrets", "treasure", "time", "done"}));
    ASSERT_EQ(state["high_scores"].size(), 7u);
    EXPECT_EQ(KeysOf(state["high_scores"][0]), (Names{"name", "episode", "level", "score"}));
    ASSERT_EQ(state["actors"].size(), 1u);
    EXPECT_EQ(state["actors"][0].dump(),
              R"({"class":"Guard","state_slot":4,"hit_points":25,"x":30.5,"y":57.25,)"
              R"("tile_x":30,"tile_y":57,"flags":1})");
    EXPECT_EQ(state["keys"], nlohmann::json::array({0, 2}));
    EXPECT_EQ(state["weapons_owned"], nlohmann::json::array({0, 1}));
    EXPECT_EQ(state["passes"], 3);
    EXPECT_EQ(state["level_time_ms"], world.counters.LevelTime);
    EXPECT_EQ(state["player"]["x"], world.player.camera.PosX);
    EXPECT_GT(state["statics"], 0); // the first map's objects
    EXPECT_LE(state["statics"], world.statics.StaticCount);
    EXPECT_FALSE(state["game_over"]);
    world.playState = kCompleted;
    EXPECT_TRUE(GameStateJson(world)["level_done"]);
}

TEST_F(ScriptedRunTest, AHarnessRunRecordedAndPlayedBackEndsInTheSameState) {
    ResetRandom();
    InputScript recording;
    std::string original;
    {
        test::EngineHarness h(test::GameDataFolder(SharewareSet), test::ScriptPath("WL1.zpk"));
        InputRecorder recorder;
        GameWindowOptions().beforePassPoll = [&recorder] { recorder.BeginPass(); };
        GameWindowOptions().afterPass = [&recorder] { recorder.RecordPass(); };
        h.Press(200); // Up
        h.RunPasses(40);
        for (int i = 0; i < 30; ++i) {
            h.Clock().Advance(i % 7); // passes of 14 to 20 ms
            h.RunPasses(1);
        }
        h.Release(200);
        h.Tap(29); // LControl: the door ahead
        h.RunPasses(40);
        // Time measured outside the play loop, as the death turn does: the
        // next pass moves by it.
        h.Clock().Advance(37);
        CalcTics();
        h.RunPasses(35);
        h.Press(200);
        h.Press(45); // X: run
        h.MoveMouse(25, 0);
        h.RunPasses(1);
        h.MoveMouse(-7, 3);
        h.MoveMouse(2, 0);
        h.PressButton(1);
        h.RunPasses(30);
        h.ReleaseButton(1);
        h.Release(45);
        h.RunPasses(20);
        original = GameStateText();
        recording = recorder.Script();
        GameWindowOptions().beforePassPoll = {};
        GameWindowOptions().afterPass = {};
    }
    std::set<int> lengths;
    for (const FrameRun& run : recording.runs)
        lengths.insert(run.frame.ms);
    EXPECT_GE(lengths.size(), 3u); // the lengths of the passes are kept
    EXPECT_EQ(lengths.count(37), 1u);
    EXPECT_EQ(recording.warpEpisode, 1);
    EXPECT_EQ(recording.warpMap, 1);

    int status = -1;
    EXPECT_EQ(PlayRecording(recording, status), original);
    EXPECT_EQ(status, 0);
}

TEST_F(ScriptedRunTest, ARunFromTheTitleIsRecordedWithoutAWarpAndReplaysThroughTheMenus) {
    // The title, "New Game", the second difficulty, then some play.
    const std::string fromTitle = "velmora-input 1\n"
                                  "game wolf3d-shareware-1.4\n"
                                  "wait 100\ntap Return\nwait 100\ntap Return\n"
                                  "wait 100\ntap Down\nwait 50\ntap Return\n"
                                  "hold 500 Up\n";
    int status = -1;
    const std::string text = Play(fromTitle, status, {"--record", folder / "recorded.txt"});
    ASSERT_EQ(status, 0);
    const nlohmann::json state = nlohmann::json::parse(text);
    EXPECT_EQ(state["skill"], 2);
    // The play after the menus: the last tap's release, then the hold.
    EXPECT_EQ(state["passes"], 1 + 36);
    const InputScriptResult recorded = ReadInputScriptFile(folder / "recorded.txt");
    ASSERT_EQ(recorded.error, "");
    EXPECT_EQ(recorded.script.warpEpisode, 0);
    int again = -1;
    EXPECT_EQ(Play(test::ReadFile(folder / "recorded.txt"), again), text);
    EXPECT_EQ(again, 0);
}

// A file that ends while the title is shown leaves the title as the last
// frame: the end of the input quits at once instead of fading out first.
TEST_F(ScriptedRunTest, AFileThatEndsOnTheTitleLeavesTheTitleShown) {
    int status = -1;
    Play("velmora-input 1\ngame wolf3d-shareware-1.4\nwait 2000\n", status,
         {"--screenshot", folder / "title.png"});
    ASSERT_EQ(status, 0);
    int w = 0;
    int h = 0;
    int n = 0;
    unsigned char* png = stbi_load((folder / "title.png").c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr);
    std::set<std::uint32_t> colours;
    for (int i = 0; i < w * h; ++i)
        colours.insert((static_cast<std::uint32_t>(png[i * 3]) << 16) | (png[i * 3 + 1] << 8) |
                       png[i * 3 + 2]);
    stbi_image_free(png);
    EXPECT_EQ(w, 640);
    // The title picture has dozens of colours; a faded-out screen has one.
    EXPECT_GT(colours.size(), 16u);
}

// A file that loses the focus pauses the game for the frames that follow,
// until a key goes down with the focus back: the run ends as the same file
// without the pause does, its frames counting neither as passes nor as time.
TEST_F(ScriptedRunTest, AFocusLossInAFilePausesAndThePausedFramesAreNotPlayed) {
    const std::string head = "velmora-input 1\n"
                             "game wolf3d-shareware-1.4\n"
                             "warp 1 1 3\n"
                             "hold 500 Up\n"; // 36 passes
    const std::string paused = head + "unfocus\n"
                                      "wait 1400\n" // the pass that pauses, 99 polls of the pause
                                      "focus\n"
                                      "tap Q\n" // down ends the pause, up is the next pass
                                      "hold 500 Up\n";
    const std::string unpaused = head + "wait 28\n"
                                        "hold 500 Up\n";
    int status = -1;
    const std::string pausedState = Play(paused, status);
    ASSERT_EQ(status, 0);
    const nlohmann::json state = nlohmann::json::parse(pausedState);
    EXPECT_EQ(state["passes"], 36 + 2 + 36);
    EXPECT_EQ(state["level_time_ms"], (36 + 2 + 36) * 14);
    EXPECT_EQ(Play(unpaused, status), pausedState);

    // A file that ends inside the pause ends the run there.
    const std::string endsPaused = head + "unfocus\nwait 1400\n";
    const nlohmann::json stopped = nlohmann::json::parse(Play(endsPaused, status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(stopped["passes"], 36 + 1);
}

// The warp prompt reads the file's frames, one per poll, as the player's
// typing: an answer warps, Esc goes on where the player is; the other debug
// keys act as in play.
TEST_F(ScriptedRunTest, DebugKeysInAFileActAndTheWarpPromptReadsItsAnswer) {
    struct Case {
        const char* typed; // after the pass that opens the prompt
        int map;
    };
    for (const Case& c : {Case{"tap 3\ntap Return\n", 3}, Case{"tap Escape\n", 1},
                          Case{"tap 1\ntap 0\ntap Return\n", 10}}) {
        int status = -1;
        const std::string text = Play(std::string("velmora-input 1\n"
                                                  "game wolf3d-shareware-1.4\n"
                                                  "warp 1 1 3\n"
                                                  "wait 100\n"
                                                  "tap Tab W\n") +
                                          c.typed +
                                          "wait 100\n"
                                          "tap Tab H\n"
                                          "wait 100\n",
                                      status);
        ASSERT_EQ(status, 0) << c.typed;
        const nlohmann::json state = nlohmann::json::parse(text);
        EXPECT_EQ(state["map"], c.map) << c.typed;
        EXPECT_EQ(state["health"], 100 - 16) << c.typed;
    }
}

// An article read with F1 in play takes the file's frames, one per poll:
// its paging keys turn the pages and never reach the game, Esc closes it and
// play goes on as if the article's frames had not been there. A file that
// ends inside it ends the run there, on the page last shown.
TEST_F(ScriptedRunTest, AnArticleReadInAFilePagesWithItsKeysAndEscClosesIt) {
    const std::string head = "velmora-input 1\n"
                             "game wolf3d-shareware-1.4\n"
                             "warp 1 1 3\n"
                             "wait 200\n"; // 15 passes
    const std::string read = head + "tap F1\n" // the pass that opens it
                                    "wait 100\ntap Down\nhold 300 Left X\ntap Escape\n"
                                    "hold 500 Up\n"; // after Esc's release
    const std::string unread = head + "wait 28\nhold 500 Up\n";
    int status = -1;
    const std::string readState = Play(read, status);
    ASSERT_EQ(status, 0);
    const nlohmann::json state = nlohmann::json::parse(readState);
    EXPECT_EQ(state["passes"], 15 + 1 + 1 + 36);
    EXPECT_EQ(Play(unread, status), readState);

    // The page a file ends on is the run's last frame.
    std::vector<std::string> shots;
    for (const char* paging : {"", "tap Down\n", "tap Down\ntap Up\n"}) {
        const std::string shot = folder / ("page" + std::to_string(shots.size()) + ".png");
        const std::string ended = Play(head + "tap F1\nwait 100\n" + paging + "wait 100\n",
                                       status, {"--screenshot", shot});
        EXPECT_EQ(status, 0) << paging;
        EXPECT_EQ(nlohmann::json::parse(ended)["passes"], 15 + 1) << paging;
        shots.push_back(test::ReadFile(shot));
    }
    EXPECT_TRUE(shots[0] != shots[1]); // Down turned the page
    EXPECT_TRUE(shots[0] == shots[2]); // and Up turned it back
}

// A high score after a game over takes its name from the file's keys; the
// table of a played file still starts empty and is never written.
TEST_F(ScriptedRunTest, AHighScoreNameIsTypedFromTheFile) {
    int status = -1;
    const std::string text = Play("velmora-input 1\n"
                                  "game wolf3d-shareware-1.4\n"
                                  "warp 1 1 3\n"
                                  "wait 100\n"
                                  "tap Tab I\n" // points, and a box until a key
                                  "wait 50\ntap Return\n"
                                  "wait 100\ntap F7\nwait 100\ntap Y\n"
                                  "wait 3000\n" // the death and the table's fade
                                  "tap B\nframe 14 LShift\nframe 14 LShift J\nframe 14 LShift\n"
                                  "frame 14 LShift B\nframe 14 LShift\ntap Return\n"
                                  "wait 100\n",
                                  status);
    ASSERT_EQ(status, 0);
    const nlohmann::json state = nlohmann::json::parse(text);
    EXPECT_EQ(state["game_over"], true);
    ASSERT_FALSE(state["high_scores"].empty());
    EXPECT_EQ(state["high_scores"][0]["name"], "bJB");
    EXPECT_GE(state["high_scores"][0]["score"], 100000);
    EXPECT_FALSE(std::filesystem::exists(folder / (std::string("Games/") + SharewareSet + "/Highscores.vlm")));
}

// The save menu's name is typed from the file: the slot holds it, and play
// goes on after the save. The set is copied, so that the save lands in the
// test's own folder.
TEST_F(ScriptedRunTest, ASaveNameIsTypedFromTheFile) {
    const std::string copy = folder.MakeGameFolder("wl1-copy");
    for (const auto& entry :
         std::filesystem::directory_iterator(test::GameDataFolder(SharewareSet)))
        std::filesystem::copy_file(entry.path(), copy + "/" + entry.path().filename().string());
    int status = -1;
    const std::string text = Play("velmora-input 1\n"
                                  "game wl1-copy\n"
                                  "warp 1 1 3\n"
                                  "wait 200\n"
                                  "tap F2\nwait 100\n"
                                  "tap Return\n" // the first slot
                                  "tap A\ntap Space\ntap 2\ntap Back\ntap 1\ntap Return\n"
                                  "wait 100\nhold 500 Up\n",
                                  status);
    ASSERT_EQ(status, 0);
    const std::string saved = test::ReadFile(copy + "/SAVEGAM0.WL1");
    ASSERT_GE(saved.size(), 32u);
    EXPECT_EQ(SlotNameFromBytes(std::span(reinterpret_cast<const std::uint8_t*>(saved.data()),
                                          32)),
              "a 1");
    const nlohmann::json state = nlohmann::json::parse(text);
    EXPECT_GT(state["passes"], 15 + 36);
}

// A recording takes down every poll of the waits in the order they came:
// replayed, a run that answers a box, pages an article, answers the warp
// prompt and types a high-score name ends in the same state.
TEST_F(ScriptedRunTest, ARecordedRunWithTypingReplaysToTheSameState) {
    int status = -1;
    const std::string text = Play("velmora-input 1\n"
                                  "game wolf3d-shareware-1.4\n"
                                  "warp 1 1 3\n"
                                  "wait 100\ntap Tab I\nwait 50\ntap Return\n"
                                  "wait 100\ntap F1\nwait 50\ntap Down\ntap Escape\n"
                                  "wait 100\ntap Tab W\ntap 2\ntap Return\n"
                                  "hold 300 Up\ntap F7\nwait 100\ntap Y\nwait 3000\n"
                                  "tap Z\ntap Q\ntap Return\nwait 100\n",
                                  status, {"--record", folder / "recorded.txt"});
    ASSERT_EQ(status, 0);
    const nlohmann::json state = nlohmann::json::parse(text);
    EXPECT_EQ(state["map"], 2);
    EXPECT_EQ(state["high_scores"][0]["name"], "zq");
    int again = -1;
    EXPECT_EQ(Play(test::ReadFile(folder / "recorded.txt"), again), text);
    EXPECT_EQ(again, 0);
}

// A recording keeps the pauses: the pass that paused (marked when the focus
// went), then each poll of the pause, so the key that ended it and the mouse
// moved meanwhile replay as they happened.
TEST_F(ScriptedRunTest, ARecordedPausePlaysBackAsItWasPlayed) {
    ResetRandom();
    InputScript recording;
    std::string original;
    {
        test::EngineHarness h(test::GameDataFolder(SharewareSet), test::ScriptPath("WL1.zpk"));
        InputRecorder recorder;
        GameOptions& options = GameWindowOptions();
        options.beforePassPoll = [&recorder] { recorder.BeginPass(); };
        options.afterPass = [&recorder] { recorder.RecordPass(); };
        options.pauseBegins = [&recorder](bool focusLost) { recorder.PauseBegins(focusLost); };
        options.afterPausePoll = [&recorder] { recorder.RecordPausePoll(); };
        h.Press(200); // Up
        h.RunPasses(20);
        h.LoseFocus();
        h.AtPoll(10, [&h] { h.MoveMouse(40, 0); });
        h.AtPoll(20, [&h] { h.GainFocus(); });
        h.AtPoll(30, [&h] { h.Press(57); }); // Space, held on after the pause
        h.RunPasses(1);
        h.RunPasses(10);
        h.Release(57);
        h.Tap(197); // Pause
        h.AtPoll(6, [&h] { h.Tap(16); });
        h.RunPasses(1);
        h.RunPasses(20);
        h.Release(200);
        h.RunPasses(5);
        original = GameStateText();
        recording = recorder.Script();
        options.beforePassPoll = {};
        options.afterPass = {};
        options.pauseBegins = {};
        options.afterPausePoll = {};
    }
    EXPECT_TRUE(std::any_of(recording.runs.begin(), recording.runs.end(),
                            [](const FrameRun& run) { return run.frame.unfocused; }));

    int status = -1;
    EXPECT_EQ(PlayRecording(recording, status), original);
    EXPECT_EQ(status, 0);
}

TEST_F(ScriptedRunTest, EveryRefusalSaysWhyAndEndsWithStatusOne) {
    const std::string sha(64, '0');
    struct Case {
        std::string input;
        std::string message; // after the file's path
        bool onStandardError;
    };
    const Case cases[] = {
        {"hold 100 Up\n", ":1: error: missing header: the first line must be 'velmora-input 1'",
         true},
        {"velmora-input 1\nhold 100 Jump\n", ":2: error: unknown key 'Jump'", true},
        {"velmora-input 1\npass 200\n", ":2: error: the pass length 200 is out of range (1..144)",
         true},
        {"velmora-input 1\nwarp 1 1 3\nleap\n", ":3: error: unknown word 'leap'", true},
        {"velmora-input 1\ngame wolf3d-shareware-1.4\nscript WL1.zpk " + sha + "\nwait 100\n",
         " was recorded with the script WL1.zpk of SHA-256 " + sha +
             ", but the script in use, WL1.zpk, has SHA-256 ",
         false},
        {"velmora-input 1\ngame wolf3d-shareware-1.4\ndata SDM\nwait 100\n",
         " was recorded with the data files of extension SDM, but the game folder "
         "wolf3d-shareware-1.4 holds WL1. Replay it with the game it was recorded with.",
         false},
    };
    for (const Case& c : cases) {
        int status = -1;
        testing::internal::CaptureStderr();
        const std::string state = Play(c.input, status);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1) << c.input;
        EXPECT_EQ(state, "") << c.input; // refused before the run started
        // The file as the user would name it, from the current folder.
        const std::string expected =
            std::filesystem::proximate(folder / "run.txt").string() + c.message;
        if (c.onStandardError)
            EXPECT_EQ(errors, expected + "\n");
        else
            EXPECT_EQ(folder.Box().lastText.rfind(expected, 0), 0u) << folder.Box().lastText;
    }

    testing::internal::CaptureStderr();
    EXPECT_EQ(folder.Run({"--play", folder / "missing.txt"}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::filesystem::proximate(folder / "missing.txt").string() +
                  ": error: cannot read the file\n");
}

TEST_F(ScriptedRunTest, RelativeFilesAreWhereTheCommandWasGiven) {
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::create_directory(folder / "work");
    test::WriteFile(folder / "work/run.txt",
                    "velmora-input 1\ngame wolf3d-shareware-1.4\nwait 50\n");
    std::filesystem::current_path(folder / "work");
    const int status =
        folder.Run({"--play", "run.txt", "--state-json", "state.json", "--record", "again.txt",
                    "--screenshot", "last.png", "--resolution", "640x400"});
    std::filesystem::current_path(here);
    EXPECT_EQ(status, 0);
    for (const char* name : {"work/state.json", "work/again.txt", "work/last.png"})
        EXPECT_TRUE(FileHasData(folder / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(folder / "state.json"));
}

// The real program in its own process, stopped by SIGINT while it plays.
TEST_F(ScriptedRunTest, ARunStoppedBySigintLeavesACompleteRecording) {
    const std::vector<std::string> arguments = {
        VELMORA_EXECUTABLE, "--root",  folder.Root(), "--game",   SharewareSet,
        "--warp",           "1",       "1",           "--record", folder / "rec.txt",
        "--resolution",     "640x400", "--debug-log"};
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Its own temporary folder, as PlayFolder gives the runs in this process.
    std::vector<std::string> environment = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                            "XDG_RUNTIME_DIR=" + folder.Root()};
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("SDL_", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0)
            environment.push_back(entry);
    }
    std::vector<char*> envp;
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), envp.data()), 0);
    posix_spawnattr_destroy(&attributes);

    // Playing once the level is set up; then some passes more.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline &&
           (!FileHasData(folder / "Debug.log") ||
            test::ReadFile(folder / "Debug.log").find("SetupGameLevel") == std::string::npos))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const InputScriptResult recorded = ReadInputScriptFile(folder / "rec.txt");
    ASSERT_EQ(recorded.error, "");
    EXPECT_GT(recorded.script.PassCount(), 0);
    EXPECT_EQ(recorded.script.game, SharewareSet);
    EXPECT_EQ(recorded.script.dataExtension, "WL1");
    EXPECT_EQ(recorded.script.script, "WL1.zpk");
    EXPECT_EQ(recorded.script.scriptSha256.size(), 64u);
    EXPECT_EQ(recorded.script.warpEpisode, 1);
    EXPECT_EQ(recorded.script.skill, 3);
    EXPECT_FALSE(recorded.script.version.empty());
    // Nothing half-written beside it.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Root()))
        EXPECT_EQ(entry.path().filename().string().rfind(".rec.txt", 0), std::string::npos);
}

} // namespace
} // namespace velmora
