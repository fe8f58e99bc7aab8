// The play loop's own keys on the real shareware set: the debug keys with
// Tab, the pause (the Pause key and a lost focus) and the game controller.
#include "app/frmGame.h"
#include "app/modGameKeys.h"
#include "core/FrameClock.h"
#include "core/clsINI.h"
#include "platform/KeyCodes.h"
#include "platform/modController.h"
#include "platform/modDirectX.h"
#include "platform/modKeyBoard.h"
#include "platform/modSurfaces.h"
#include "render/modStatusBar.h"
#include "tests/support/EngineHarness.h"
#include "world/modMap.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

namespace velmora {
namespace {

constexpr int kTab = 15;
constexpr int kQ = 16; // a key of no action and no debug use: it ends boxes
constexpr int kReturn = 28;

class GameKeysTest : public test::ShareWareTest {
  protected:
    // God mode and no-clip outlive a game (a new game keeps them): none
    // is left for the tests after these.
    void TearDown() override {
        GameWorld().player.GodMode = false;
        GameWorld().player.NoClip = false;
    }

    // A harness whose player has neither god mode nor no-clip: a new game
    // keeps both from the game before, as the debug keys left them.
    test::EngineHarness* Start(std::unique_ptr<test::EngineHarness>& h) {
        h = std::make_unique<test::EngineHarness>(folder_, script_);
        h->World().player.GodMode = false;
        h->World().player.NoClip = false;
        h->RunPasses(2);
        return h.get();
    }

    // Holds Tab with the letters for one pass, a tap of Q answering any box
    // that pass opens, then lets go and runs one more pass.
    static void DebugKeys(test::EngineHarness& h, std::initializer_list<int> letters) {
        h.Press(kTab);
        for (const int code : letters)
            h.Press(code);
        h.AtPoll(4, [&h] { h.Tap(kQ); });
        h.RunPasses(1);
        h.Release(kTab);
        for (const int code : letters)
            h.Release(code);
        h.RunPasses(1);
    }
};

TEST_F(GameKeysTest, EachDebugKeyDoesItsOneThingOnlyWithTab) {
    struct Case {
        const char* name;
        std::initializer_list<int> letters;
        bool tab;
        bool (*holds)(const World& before, const World& after);
    };
    const Case cases[] = {
        {"E", {18}, true, [](const World&, const World& w) { return w.playState == kCompleted; }},
        {"D", {32}, true, [](const World&, const World& w) { return w.playState == kDied; }},
        {"K",
         {37},
         true,
         [](const World&, const World& w) { return (w.player.Keys & 15u) == 15u; }},
        {"G and N: G first",
         {34, 49},
         true,
         [](const World& b, const World& w) {
             return w.player.GodMode != b.player.GodMode && w.player.NoClip == b.player.NoClip;
         }},
        {"N",
         {49},
         true,
         [](const World& b, const World& w) {
             return w.player.NoClip != b.player.NoClip && w.player.GodMode == b.player.GodMode;
         }},
        {"V", {47}, true, [](const World&, const World& w) { return w.counters.VictoryActive; }},
        {"H",
         {35},
         true,
         [](const World& b, const World& w) { return w.player.Health == b.player.Health - 16; }},
        {"I",
         {23},
         true,
         [](const World& b, const World& w) {
             return w.player.Score == b.player.Score + 100000 && w.player.Health == 100 &&
                    w.player.BestWeapon == b.player.BestWeapon + 1 && w.player.Ammo > b.player.Ammo;
         }},
        {"Z",
         {44},
         true,
         [](const World&, const World& w) {
             // Counted down by the passes after it was set (the box's wait
             // is one long pass).
             return w.player.TimeFreeze > 50000 - 200 && w.player.TimeFreeze < 50000;
         }},
        {"E without Tab",
         {18},
         false,
         [](const World&, const World& w) { return w.playState == kPlaying; }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<test::EngineHarness> harness;
        test::EngineHarness& h = *Start(harness);
        h.World().player.Health = 50; // room for the healing and the hurt
        const World before = h.World();
        if (c.tab) {
            DebugKeys(h, c.letters);
        } else {
            for (const int code : c.letters)
                h.Tap(code);
            h.RunPasses(2);
        }
        EXPECT_TRUE(c.holds(before, h.World())) << c.name;
        // Only E and D leave the level.
        if (std::string(c.name) != "E" && std::string(c.name) != "D") {
            EXPECT_EQ(h.World().playState, kPlaying) << c.name;
        }
    }
}

TEST_F(GameKeysTest, GodModeKeepsTabHFromHurting) {
    std::unique_ptr<test::EngineHarness> harness;
    test::EngineHarness& h = *Start(harness);
    DebugKeys(h, {34}); // G
    ASSERT_TRUE(h.World().player.GodMode);
    const int health = h.World().player.Health;
    DebugKeys(h, {35}); // H
    EXPECT_EQ(h.World().player.Health, health);
}

TEST(WarpAnswer, OnlyANumberFromOneToTheMapCountWarps) {
    struct Case {
        const char* answer;
        int map; // 0-based, -1: no warp
    };
    const Case cases[] = {{"3", 2},   {"10", 9}, {"1", 0},  {"0", -1}, {"11", -1},
                          {"ab", -1}, {"", -1},  {"2x", 1}, {"-1", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(WarpAnswerMap(c.answer, 10), c.map) << c.answer;
}

TEST_F(GameKeysTest, TabWWarpsOnAGoodAnswerAndDoesNothingOnABadOne) {
    struct Case {
        const char* answer;
        std::initializer_list<int> typed; // scan codes, then Return
        int map;                          // 0-based map afterwards
    };
    const Case cases[] = {
        {"3", {4}, 2},       {"0", {11}, 0},    {"99 (above 10)", {10, 10}, 0},
        {"ab", {30, 48}, 0}, {"12", {2, 3}, 0}, {"10", {2, 11}, 9},
    };
    for (const Case& c : cases) {
        test::EngineHarness h(folder_, script_);
        h.RunPasses(2);
        const float x = h.World().player.camera.PosX;
        const float y = h.World().player.camera.PosY;
        h.Press(kTab);
        h.Press(17); // W
        int poll = 4;
        for (const int code : c.typed) {
            h.AtPoll(poll, [&h, code] { h.Tap(code); });
            poll += 3;
        }
        h.AtPoll(poll, [&h] { h.Tap(kReturn); });
        h.RunPasses(1);
        h.Release(kTab);
        h.Release(17);
        h.RunPasses(2);
        EXPECT_EQ(h.World().player.CurrentMap, c.map) << c.answer;
        EXPECT_EQ(h.World().playState, kPlaying) << c.answer;
        // A warp sets the new level up: the player stands at its start.
        const bool moved = h.World().player.camera.PosX != x || h.World().player.camera.PosY != y;
        EXPECT_EQ(moved, c.map != 0) << c.answer;
    }
}

// The Pause key and a lost focus both show the paused picture over the
// view until a key (with the focus back), mark the bars for redrawing and
// keep the paused time out of FrameTics and LevelTime. A short pause would
// still count whole if the clock were not reset: it stays below the bound
// of a stalled pass.
TEST_F(GameKeysTest, BothPausesShowThePausedPictureAndKeepThePausedTimeOut) {
    const struct {
        bool focusLost;
        int resumeAt; // the poll of the key that ends the pause
    } cases[] = {{false, 6}, {true, 60}};
    for (const auto& c : cases) {
        test::EngineHarness h(folder_, script_);
        h.RunPasses(2);
        const std::vector<std::uint8_t> before = h.ReadPixels();
        const int levelTime = h.World().counters.LevelTime;
        const std::int32_t start = h.Clock().Now();
        if (c.focusLost) {
            h.LoseFocus();
            h.AtPoll(c.resumeAt - 10, [&h] { h.GainFocus(); });
        } else {
            h.Tap(197);
        }
        std::vector<std::uint8_t> paused;
        h.AtPoll(c.resumeAt - 2, [&h, &paused] { paused = h.ReadPixels(); });
        h.AtPoll(c.resumeAt, [&h] { h.Tap(kQ); });
        EXPECT_EQ(h.RunPasses(1), 1);
        EXPECT_EQ(h.World().playState, kPlaying);
        EXPECT_GE(h.Clock().Now() - start, c.resumeAt * 14) << c.focusLost;
        EXPECT_EQ(StatusBar().StatusRedraw, 2) << c.focusLost;

        // The picture is centred on the view; the view's side is as before.
        const int chunk = CurrentGame().PictureRoles[pt_paused];
        ASSERT_GE(chunk, 0);
        const PictureEntry* picture = Picture(chunk);
        ASSERT_NE(picture, nullptr);
        int cx = 0;
        int cy = 0;
        ViewCentre320(cx, cy);
        const auto at = [](const std::vector<std::uint8_t>& p, int px, int py) {
            const std::size_t i = (static_cast<std::size_t>(py) * 640 + px) * 4;
            return (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        };
        ASSERT_EQ(paused.size(), before.size());
        int changed = 0;
        for (int py = ScaleY(cy - picture->SourceHeight / 2);
             py < ScaleY(cy + picture->SourceHeight / 2); ++py)
            for (int px = ScaleX(cx - picture->SourceWidth / 2);
                 px < ScaleX(cx + picture->SourceWidth / 2); ++px)
                changed += at(paused, px, py) != at(before, px, py) ? 1 : 0;
        EXPECT_GT(changed, 0) << c.focusLost;
        EXPECT_EQ(at(paused, 600, ScaleY(cy)), at(before, 600, ScaleY(cy))) << c.focusLost;

        // The pass that paused added its own FrameTics before the pause;
        // the next adds what was measured after it, never the pause.
        const int afterPause = FrameClock().FrameTics;
        EXPECT_LE(afterPause, 14) << c.focusLost;
        h.RunPasses(1);
        EXPECT_EQ(h.World().counters.LevelTime - levelTime, 14 + afterPause) << c.focusLost;
    }
}

TEST_F(GameKeysTest, AControllerWalksTurnsAndNavigatesAsItsBindingsSay) {
    test::EngineHarness h(folder_, script_);
    if (!AttachVirtualController())
        GTEST_SKIP() << "SDL cannot attach a virtual controller here";
    ASSERT_EQ(OpenControllerCount(), 1);
    h.RunPasses(2);
    const Camera start = h.World().player.camera;
    const int lefty = ControllerInputCode("lefty-");
    SetVirtualControllerInput(lefty, true); // forward
    h.RunPasses(30);
    SetVirtualControllerInput(lefty, false);
    h.RunPasses(2);
    const Camera walked = h.World().player.camera;
    // The first map starts facing east down a corridor.
    EXPECT_GT(walked.PosX, start.PosX + 0.5f);
    EXPECT_FLOAT_EQ(walked.PosY, start.PosY);
    EXPECT_EQ(walked.Angle, start.Angle);

    const int rightx = ControllerInputCode("rightx-");
    SetVirtualControllerInput(rightx, true); // turn left
    h.RunPasses(10);
    SetVirtualControllerInput(rightx, false);
    h.RunPasses(2);
    EXPECT_NE(h.World().player.camera.Angle, walked.Angle);
    EXPECT_FLOAT_EQ(h.World().player.camera.PosX, walked.PosX);

    // B is Esc to whatever reads keys: here it leaves the level for the menus.
    SetVirtualControllerInput(ControllerInputCode("b"), true);
    h.RunPasses(2);
    SetVirtualControllerInput(ControllerInputCode("b"), false);
    EXPECT_EQ(h.World().playState, kAborted);
    DetachVirtualController();
}

// A menu input bound to an action plays that action only: B bound to
// strafing strafes in play instead of leaving for the menus, and is still
// Esc to every other loop that reads keys.
TEST_F(GameKeysTest, AMenuInputBoundToAnActionSendsOnlyTheActionInPlay) {
    test::EngineHarness h(folder_, script_);
    if (!AttachVirtualController())
        GTEST_SKIP() << "SDL cannot attach a virtual controller here";
    h.RunPasses(2);
    const int b = ControllerInputCode("b");
    SetControllerBinding(actStrafe, b);
    const int strafeKey = Input().KeyBindings[actStrafe];
    ASSERT_GT(strafeKey, 0);
    SetVirtualControllerInput(b, true);
    h.RunPasses(2);
    EXPECT_TRUE(Input().KeyDown[strafeKey]);
    EXPECT_FALSE(Input().KeyDown[key::Esc]);
    EXPECT_NE(h.World().playState, kAborted);
    SetVirtualControllerInput(b, false);
    h.RunPasses(1);
    EXPECT_FALSE(Input().KeyDown[strafeKey]);

    // Outside the play loop's poll (a menu's, a wait's) B is Esc as well.
    SetVirtualControllerInput(b, true);
    PollInput();
    EXPECT_TRUE(Input().KeyDown[key::Esc]);
    EXPECT_TRUE(Input().KeyDown[strafeKey]);
    SetVirtualControllerInput(b, false);
    PollInput();
    EXPECT_FALSE(Input().KeyDown[key::Esc]);
    EXPECT_FALSE(Input().KeyDown[strafeKey]);
    SetDefaultControllerBindings();
    DetachVirtualController();
}

TEST_F(GameKeysTest, AControllerSendsTheKeyBoundToItsActionAndChangesWeapons) {
    test::EngineHarness h(folder_, script_);
    if (!AttachVirtualController())
        GTEST_SKIP() << "SDL cannot attach a virtual controller here";
    h.RunPasses(2);
    // Forward rebound to W on the keyboard: the stick now sends W.
    SetKeyBinding(actForward, 17);
    SetVirtualControllerInput(ControllerInputCode("lefty-"), true);
    h.RunPasses(1);
    EXPECT_TRUE(Input().KeyDown[17]);
    EXPECT_FALSE(Input().KeyDown[200]);
    SetVirtualControllerInput(ControllerInputCode("lefty-"), false);
    h.RunPasses(1);
    EXPECT_FALSE(Input().KeyDown[17]);
    SetKeyBinding(actForward, 200);

    // With two weapons held the next weapon is the other one, and back.
    World& world = h.World();
    world.player.BestWeapon = std::max(world.player.BestWeapon, 1);
    const int first = world.player.CurrentWeapon;
    const auto press = [&h](const char* button) {
        SetVirtualControllerInput(ControllerInputCode(button), true);
        h.RunPasses(1);
        SetVirtualControllerInput(ControllerInputCode(button), false);
        h.RunPasses(2);
    };
    press("rightshoulder");
    EXPECT_EQ(world.player.CurrentWeapon, first == 0 ? 1 : 0);
    press("leftshoulder");
    EXPECT_EQ(world.player.CurrentWeapon, first);
    DetachVirtualController();
}

TEST(ControllerBindings, ReadFromTheSettingsAndWrittenBackByName) {
    const test::TempDir dir;
    const std::string path = (dir.Path() / "Velmora.ini").string();
    test::WriteFile(path, "[Controller]\nFire=A\nUse=none\nRun=jump\n");
    clsINI ini;
    ini.LoadINI(path);
    LoadControllerBindings(ini);
    EXPECT_EQ(ControllerBinding(actFire), ControllerInputCode("a"));
    EXPECT_EQ(ControllerBinding(actUse), ControllerUnbound);
    SetDefaultControllerBindings();
    const int defaultRun = ControllerBinding(actRun);
    LoadControllerBindings(ini);
    EXPECT_EQ(ControllerBinding(actRun), defaultRun); // an unknown name keeps it
    SaveControllerBindings(ini);
    EXPECT_EQ(ini.ReadString("Controller", "Fire"), "a");
    EXPECT_EQ(ini.ReadString("Controller", "Use"), "none");
    EXPECT_EQ(ini.ReadString("Controller", "StrafeLeft"), "leftx-");
    EXPECT_EQ(ini.ReadString("Controller", "NextWeapon"), "rightshoulder");
    SetDefaultControllerBindings();
}

} // namespace
} // namespace velmora
