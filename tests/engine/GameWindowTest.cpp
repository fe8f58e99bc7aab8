#include "core/FrameClock.h"
#include "core/clsINI.h"
#include "core/modGlobal.h"
#include "app/frmGame.h"
#include "app/modDataClasses.h"
#include "data/modVGAGraph.h"
#include "platform/modKeyBoard.h"
#include "platform/modDirectX.h"
#include "platform/modSurfaces.h"
#include "render/modPalette.h"
#include "render/modScreen.h"
#include "tests/support/EngineHarness.h"

#include <filesystem>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace velmora {
namespace {

TEST(CalcTics, BoundsStalledPassesAndCountsFrames) {
    FakeClock clock(50000, 0);
    const ScopedServices services({&clock, nullptr, nullptr});
    FrameClock().CurrentReading = clock.Now();
    struct Case {
        int pass;      // milliseconds the pass took
        int expected;  // FrameTics
    };
    const Case cases[] = {{14, 14}, {143, 143}, {144, 0}, {150, 0}, {0, 0}, {1, 1}};
    for (const Case& c : cases) {
        clock.Advance(c.pass);
        CalcTics();
        EXPECT_EQ(FrameClock().FrameTics, c.expected) << c.pass;
    }
    // A stall is measured again: the second reading's distance counts.
    clock.Advance(500);
    clock.SetStep(3);
    CalcTics();
    EXPECT_EQ(FrameClock().FrameTics, 3);
    clock.SetStep(0);
}

TEST(CalcTics, FrameRateTextEverySecond) {
    FakeClock clock(100000, 0);
    const ScopedServices services({&clock, nullptr, nullptr});
    const test::TempDir dir;
    LoadGameWindow(dir.Path().string());
    FrameClock().CurrentReading = clock.Now();
    // The counting starts at 0, so the first pass already sets the text.
    CalcTics();
    EXPECT_EQ(FpsText(), "FPS: 1");
    for (int i = 0; i < 100; ++i) {
        clock.Advance(10);
        CalcTics();
    }
    EXPECT_EQ(FpsText(), "FPS: 1"); // exactly 1000 ms: not more than 1000 yet
    clock.Advance(10);
    CalcTics();
    EXPECT_EQ(FpsText(), "FPS: 101");
    CloseGame();
}

TEST(NextMap, RulesOfEveryGameType) {
    struct Case {
        int gameType, playState, current, maps, plane0, plane2, exit, secret, expected;
    };
    const Case cases[] = {
        {gt_normal, kCompleted, 3, 10, 0, 0, 4, 9, 4},
        {gt_normal, kSecretExit, 0, 10, 0, 0, 1, 9, 9},
        {gt_blakestone, kCompleted, 2, 10, 0, 0, 7, 1, 7},
        {gt_catacomb3d, kCompleted, 5, 20, 181, 0, 0, 0, 0},
        {gt_catacomb3d, kCompleted, 5, 20, 180, 0, 0, 0, 6},
        {gt_catacomb3d, kCompleted, 5, 20, 201, 0, 0, 0, 6},
        {gt_catacomb3d, kCompleted, 5, 20, 200, 0, 0, 0, 19},
        {gt_catacombtrilogy, kCompleted, 2, 4, 0, 0x0305, 0, 0, 3},
        {gt_catacombtrilogy, kCompleted, 2, 3, 0, 0x0305, 0, 0, 3},
        {gt_catacombtrilogy, kCompleted, 1, 3, 0, 0x0305, 0, 0, 2},
        {gt_catacombtrilogy, kCompleted, 4, 9, 0, 0x0080, 0, 0, 0},
        {gt_catacombtrilogy, kCompleted, 4, 9, 0, 0xFF00, 0, 0, 5},
    };
    for (const Case& c : cases) {
        NextMapInput in;
        in.gameType = c.gameType;
        in.playState = c.playState;
        in.currentMap = c.current;
        in.mapCount = c.maps;
        in.exitPlane0 = c.plane0;
        in.exitPlane2 = c.plane2;
        in.mapExit = c.exit;
        in.mapSecret = c.secret;
        EXPECT_EQ(NextMap(in), c.expected) << c.gameType << " " << c.plane0 << " " << c.plane2
                                           << " maps " << c.maps;
    }
}

TEST(FrameRateCap, TheDisplaysRefreshRateUnlessTheSettingSaysOtherwise) {
    const struct {
        int setting, refreshRate, cap;
    } cases[] = {{0, 75, 75}, {0, 0, 60}, {144, 60, 144}, {30, 60, 30}, {-1, 60, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ChooseFrameRateCap(c.setting, c.refreshRate), c.cap)
            << c.setting << " at " << c.refreshRate << " Hz";
}

TEST(UserSettings, ReadWithDefaultsAndWrittenBack) {
    const test::TempDir dir;
    const std::string path = dir / "Velmora.ini";
    test::WriteFile(path, "[Keys]\r\nForward=W\r\nStrafeLeft=nonsense\r\nFire=\r\n"
                          "[Sound]\r\nSoundEffects=1\r\nMusic=False\r\nDigital=0\r\n"
                          "[Mouse]\r\nSensitivity=12\r\nFire=MOUSE2\r\nRun=mouse1\r\nUse=mouse7\r\n");
    clsINI ini;
    ini.LoadINI(path);
    LoadUserSettings(ini);
    EXPECT_EQ(Input().KeyBindings[actForward], 17);
    EXPECT_EQ(Input().KeyBindings[actStrafeLeft], 30); // unknown name: default
    EXPECT_EQ(Input().KeyBindings[actFire], 57);       // empty: default
    EXPECT_EQ(Input().KeyBindings[actRun], 45);
    EXPECT_EQ(UserSoundSettings().SoundMode, 1);
    EXPECT_FALSE(UserSoundSettings().MusicEnabled);
    EXPECT_FALSE(UserSoundSettings().DigitalSound);
    EXPECT_TRUE(Input().MouseEnabled);
    EXPECT_EQ(Input().MouseSensitivity, 9);
    EXPECT_EQ(Input().MouseBindings[2], 14); // Fire: mouse2
    EXPECT_EQ(Input().MouseBindings[0], 13); // Run: mouse1
    EXPECT_EQ(Input().MouseBindings[1], 13); // Use: not a mouse name, default kept

    SetMouseBinding(1, 0);
    SaveUserSettings(ini);
    clsINI reread;
    reread.LoadINI(path);
    EXPECT_EQ(reread.ReadString("Keys", "Forward"), "w");
    EXPECT_EQ(reread.ReadString("Keys", "StrafeRight"), "d");
    EXPECT_EQ(reread.ReadString("Sound", "Music"), "False");
    EXPECT_EQ(reread.ReadString("Sound", "Digital"), "False");
    EXPECT_EQ(reread.ReadString("Mouse", "Sensitivity"), "9");
    EXPECT_EQ(reread.ReadString("Mouse", "Fire"), "mouse2");
    EXPECT_EQ(reread.ReadString("Mouse", "Use", "none"), "none"); // unbound: key deleted
    SetDefaultBindings();
}

TEST(LoadDataFiles, MissingFolderEndsTheProgram) {
    try {
        LoadDataFiles("/nonexistent/velmora-game");
        FAIL() << "no quit";
    } catch (const QuitRequest& quit) {
        EXPECT_STREQ(quit.what(), "Could not find data files at: /nonexistent/velmora-game");
    }
}

using ShareWareTest = test::ShareWareTest;

TEST_F(ShareWareTest, FirstPassFadesTheLevelViewIn) {
    test::EngineHarness h(folder_, script_);
    EXPECT_TRUE(FadedOut());
    EXPECT_EQ(h.RunPasses(1), 1);
    EXPECT_FALSE(FadedOut());
    // The view ends at the status bar's top edge; its halves are cleared to
    // the map's ceiling and floor colours.
    const Viewport& view = ViewPort3D();
    EXPECT_EQ(view.Width, 640);
    EXPECT_EQ(view.Height, 400 - ScaleY(40));
    const MapSettings& map = CurrentGame().Episodes[0].Maps[0];
    EXPECT_EQ(h.Pixel(320, 1), PaletteColour(map.CeilingColor));
    // (Left of the weapon, which covers the bottom of the view's middle.)
    EXPECT_EQ(h.Pixel(40, view.Height - 2), PaletteColour(map.FloorColor));
    // Something textured stands in the middle of the view.
    const std::uint32_t middle = h.Pixel(200, view.Height / 2);
    EXPECT_NE(middle, PaletteColour(map.CeilingColor));
    EXPECT_NE(middle, PaletteColour(map.FloorColor));
    EXPECT_GT(Stats().worldQuads, 0);
    // The player stands on the map's start.
    EXPECT_GT(h.World().player.camera.PosX, 0.0f);
}

TEST_F(ShareWareTest, TitlePictureAndMessageBoxOnTheRealData) {
    test::EngineHarness h(folder_, script_, {.startLevel = false});
    const int title = CurrentGame().PictureRoles[pt_title];
    IndexedPicture picture;
    ASSERT_TRUE(LoadVGAGRAPHPicture(title, picture));
    ASSERT_EQ(picture.Width, 320);
    ASSERT_EQ(picture.Height, 200);
    DrawFullScreenPicture(title, CurrentGame().PaletteRoles[pal_title]);
    const std::vector<std::uint8_t> pixels = h.ReadPixels();
    int checked = 0;
    for (int y = 20; y < 200; y += 23)
        for (int x = 3; x < 320; x += 29) {
            const std::uint32_t expected = PaletteColour(picture.Pixels[y * 320 + x]);
            // Design pixel (x, y) covers screen pixels 2x..2x+1, 2y..2y+1.
            const std::size_t at = (static_cast<std::size_t>(2 * y + 1) * 640 + 2 * x + 1) * 4;
            const std::uint32_t seen = (pixels[at + 2] << 16) | (pixels[at + 1] << 8) | pixels[at];
            EXPECT_EQ(seen, expected) << x << "," << y;
            ++checked;
        }
    EXPECT_GT(checked, 50);

    // A message box around the view's centre, filled with the tile
    // picture's fill colour, its text in colour 0.
    int ix = 0;
    int iy = 0;
    DrawMessageBox("Velmora", 0, ix, iy);
    int cx = 0;
    int cy = 0;
    ViewCentre320(cx, cy);
    const int textWidth = TextWidth("Velmora");
    const int boxWidth = (textWidth + 7) / 8 * 8 + 16;
    const int boxLeft = cx - boxWidth / 2;
    EXPECT_EQ(ix, cx + textWidth / 2);
    // Inside the border, left of the text: the fill colour.
    const int fillX = ScaleX(boxLeft + 8) + 1;
    EXPECT_EQ(h.Pixel(fillX, ScaleY(cy)), PaletteColour(MessageFillColour()));
    // Some ink of colour 0 in the text's row band.
    bool ink = false;
    for (int x = ScaleX(cx - textWidth / 2); x < ScaleX(cx + textWidth / 2) && !ink; ++x)
        for (int y = ScaleY(cy - TextHeight("Velmora") / 2); y < ScaleY(cy + TextHeight("Velmora") / 2); ++y)
            ink = ink || h.Pixel(x, y) == PaletteColour(0);
    EXPECT_TRUE(ink);
}

TEST_F(ShareWareTest, InputMovesThePlayerAndEscLeavesTheLevel) {
    test::EngineHarness h(folder_, script_);
    h.RunPasses(1);
    const float x = h.World().player.camera.PosX;
    const float y = h.World().player.camera.PosY;
    const int angle = h.World().player.camera.Angle;
    h.Press(203); // Left arrow: turn
    EXPECT_TRUE(h.RunUntil([&] { return h.World().player.camera.Angle != angle; }, 10));
    h.RunPasses(10 - h.Passes() + 1);
    h.Release(203);
    h.RunPasses(1);
    EXPECT_EQ(h.Passes(), 12);
    EXPECT_EQ(h.World().player.camera.PosX, x);
    EXPECT_EQ(h.World().player.camera.PosY, y);
    EXPECT_EQ(FrameClock().FrameTics, 14);
    // The first pass runs before any pass was measured.
    EXPECT_EQ(h.World().counters.LevelTime, 14 * 11);
    h.Tap(1);
    EXPECT_EQ(h.RunPasses(5), 1);
    EXPECT_EQ(h.World().playState, kAborted);
}

TEST_F(ShareWareTest, EndOfLevelDecisions) {
    test::EngineHarness h(folder_, script_);
    h.RunPasses(1);
    // The statistics screen and the high-score name entry between the
    // decisions wait for keys: Enter, now and then, answers them.
    std::function<void()> tapEnter = [&] {
        h.Tap(28);
        h.AtPoll(40, tapEnter);
    };
    h.AtPoll(40, tapEnter);
    World& world = h.World();
    Player& player = world.player;
    bool restart = false;

    player.Keys = 3;
    player.KeyCounts = {1, 1, 1, 1, 1, 1, 1, 1};
    player.Score = 1234;
    world.counters.LevelTime = 100'000; // past the par, nothing found: no bonus
    world.playState = kCompleted;
    EXPECT_TRUE(AfterPlayLoop(restart));
    EXPECT_FALSE(restart);
    EXPECT_EQ(player.Keys, 0u);
    EXPECT_EQ(player.KeyCounts, (std::array<std::int32_t, 8>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(world.oldScore, 1234);
    EXPECT_EQ(player.CurrentMap, CurrentGame().Episodes[0].Maps[0].NextMap);

    world.playState = kWarped;
    EXPECT_TRUE(AfterPlayLoop(restart));
    EXPECT_EQ(player.Keys, 255u);

    player.LastAttacker = -1;
    player.Lives = 1;
    world.playState = kDied;
    EXPECT_TRUE(AfterPlayLoop(restart));
    EXPECT_EQ(player.Lives, 0);
    SetInGame(true);
    world.playState = kDied;
    EXPECT_FALSE(AfterPlayLoop(restart));
    EXPECT_EQ(player.Lives, -1);
    EXPECT_FALSE(InGame());

    // An exit past the episode's last map wins the episode instead of
    // asking for a map that is not there.
    std::vector<MapSettings>& maps = CurrentGame().Episodes[0].Maps;
    const int nextOfFirst = maps[0].NextMap;
    maps[0].NextMap = static_cast<int>(maps.size());
    const std::function<void()> victory = Hooks().Victory;
    int won = 0;
    Hooks().Victory = [&] {
        ++won;
        if (victory)
            victory();
    };
    SetInGame(true);
    player.CurrentMap = 0;
    world.playState = kCompleted;
    EXPECT_FALSE(AfterPlayLoop(restart));
    EXPECT_EQ(won, 1);
    EXPECT_FALSE(InGame());
    EXPECT_EQ(player.CurrentMap, 0);
    Hooks().Victory = victory;
    maps[0].NextMap = nextOfFirst;

    world.playState = kAborted;
    EXPECT_FALSE(AfterPlayLoop(restart));
    world.loadedGame = true;
    EXPECT_FALSE(AfterPlayLoop(restart));
    EXPECT_TRUE(restart);
    world.loadedGame = false;
}

TEST_F(ShareWareTest, ScreenshotOptionWritesTheFadedInFrameAndQuits) {
    test::EngineHarness h(folder_, script_);
    const std::string path = h.ProgramFolder() + "/first.png";
    GameWindowOptions().screenshotPath = path;
    EXPECT_EQ(h.RunPasses(10), 1);
    EXPECT_TRUE(QuitRequested());
    EXPECT_EQ(h.World().playState, kAborted);
    int w = 0;
    int hgt = 0;
    int n = 0;
    unsigned char* png = stbi_load(path.c_str(), &w, &hgt, &n, 3);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(hgt, 400);
    // Fully faded in: the frame equals the back buffer now.
    const std::uint32_t centre = h.Pixel(320, 200);
    const std::size_t at = (200 * 640 + 320) * 3;
    EXPECT_EQ((static_cast<std::uint32_t>(png[at]) << 16) | (png[at + 1] << 8) | png[at + 2], centre);
    EXPECT_NE(centre, 0u);
    stbi_image_free(png);
}

TEST_F(ShareWareTest, AScreenshotOptionThatCannotBeWrittenStopsWithTheReason) {
    test::EngineHarness h(folder_, script_);
    const std::string path = h.ProgramFolder() + "/missing/first.png";
    GameWindowOptions().screenshotPath = path;
    std::string quit;
    try {
        h.RunPasses(10);
    } catch (const QuitRequest& request) {
        quit = request.what();
    }
    EXPECT_EQ(quit, "Could not write the screenshot " + path + ": cannot write " + path +
                        ": No such file or directory");
}

TEST_F(ShareWareTest, AnEndRequestQuitsAsThePlayerWould) {
    test::EngineHarness h(folder_, script_);
    h.RunPasses(1);
    PushQuitEvent();
    EXPECT_EQ(h.RunPasses(5), 1);
    EXPECT_TRUE(QuitRequested());
    EXPECT_EQ(h.World().playState, kAborted);
}

TEST_F(ShareWareTest, LosingTheFocusPausesUntilTheFocusIsBackAndAKeyIsPressed) {
    test::EngineHarness h(folder_, script_);
    h.RunPasses(1);
    const int levelTime = h.World().counters.LevelTime;
    h.LoseFocus();
    const int presents = Stats().presents;
    const int polls = h.Polls();
    // While the window is away the pause keeps looking at its events and
    // showing the paused frame; a key counts once the focus is back.
    h.AtPoll(30, [&h] { h.GainFocus(); });
    h.AtPoll(60, [&h] { h.Tap(57); });
    EXPECT_EQ(h.RunPasses(1), 1);
    EXPECT_EQ(h.World().playState, kPlaying);
    EXPECT_TRUE(GameWindowHasFocus());
    EXPECT_GE(h.Polls() - polls, 60);
    EXPECT_GE(Stats().presents - presents, 50);
    // The paused time is not played: the paused pass and the next one add
    // the pass before the pause and what was measured after it.
    const int afterPause = FrameClock().FrameTics;
    EXPECT_LE(afterPause, 14);
    h.RunPasses(1);
    EXPECT_EQ(h.World().counters.LevelTime - levelTime, 14 + afterPause);
}

// The window's close button (or Alt+F4) asks to end the program as SIGINT
// and SIGTERM do, in play and in a pause: the game ends as the player's
// quitting would, and the settings are written.
TEST_F(ShareWareTest, AQuitOrCloseRequestEndsThePlayAndThePause) {
    const struct {
        bool close;
        bool paused;
    } cases[] = {{true, false}, {true, true}, {false, true}};
    for (const auto& c : cases) {
        test::EngineHarness h(folder_, script_);
        h.RunPasses(1);
        const auto request = [&h, close = c.close] {
            if (close)
                h.RequestClose();
            else
                PushQuitEvent();
        };
        if (c.paused) {
            h.LoseFocus();
            h.AtPoll(20, request);
        } else {
            request();
        }
        EXPECT_EQ(h.RunPasses(5), 1) << c.close << c.paused;
        EXPECT_TRUE(QuitRequested()) << c.close << c.paused;
        EXPECT_EQ(h.World().playState, kAborted);
        bool restart = false;
        EXPECT_FALSE(AfterPlayLoop(restart));
        CloseGame();
        EXPECT_TRUE(std::filesystem::exists(h.ProgramFolder() + "/Velmora.ini"));
    }
}

// The game window caps its frames at the display's rate; the harness's fake
// clock is not the wall clock, so its passes never wait for the cap.
TEST_F(ShareWareTest, TheGameWindowCapsItsFramesButAFakeClockNeverWaits) {
    test::EngineHarness h(folder_, script_);
    EXPECT_EQ(FrameRateCap(), ChooseFrameRateCap(0, DisplayRefreshRate()));
    h.RunPasses(1);
    const std::int32_t start = h.Clock().Now();
    h.RunPasses(20);
    EXPECT_EQ(h.Clock().Now() - start, 20 * 14);
    // Devices started later (tests, tools) are not capped by this window.
    CloseGame();
    EXPECT_EQ(FrameRateCap(), 0);
}

TEST_F(ShareWareTest, F12WritesNumberedScreenshotsIntoTheProgramFolder) {
    test::EngineHarness h(folder_, script_);
    h.RunPasses(1);
    h.Tap(88);
    h.RunPasses(2);
    h.Tap(88);
    h.RunPasses(2);
    EXPECT_TRUE(std::filesystem::exists(h.ProgramFolder() + "/Velmora0001.png"));
    EXPECT_TRUE(std::filesystem::exists(h.ProgramFolder() + "/Velmora0002.png"));

    // One that cannot be written says why in the debug log; play goes on.
    const std::string log = h.ProgramFolder() + "/Debug.log";
    SetDebugLogPath(log);
    SetScreenshotFolder(h.ProgramFolder() + "/missing");
    h.Tap(88);
    EXPECT_EQ(h.RunPasses(2), 2);
    SetDebugLogPath("");
    EXPECT_NE(test::ReadFile(log).find("Screenshot: cannot write " + h.ProgramFolder() +
                                       "/missing/Velmora0001.png: No such file or directory"),
              std::string::npos)
        << test::ReadFile(log);
}

} // namespace
} // namespace velmora
