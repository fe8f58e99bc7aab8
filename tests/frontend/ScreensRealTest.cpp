// The screens on the shareware set through the engine at 1280 x 800: the
// statistics screen, the high-score table and the help article, each written
// to a PNG beside the test (frontend-*.png) for a person to look at.
#include "app/frmGame.h"
#include "frontend/ScreenDevices.h"
#include "frontend/modHighScores.h"
#include "platform/modDirectX.h"
#include "platform/modSurfaces.h"
#include "render/modPalette.h"
#include "render/modScreen.h"
#include "script/GameDefinition.h"
#include "tests/support/EngineHarness.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

test::HarnessOptions Large(bool startLevel) {
    test::HarnessOptions options;
    options.width = 1280;
    options.height = 800;
    options.startLevel = startLevel;
    options.skill = 0;
    return options;
}

// The game's device, except that the closing wait for a key takes the
// screen's picture instead (before the fade).
class PictureDevice final : public GameIntermissionDevice {
public:
    using GameIntermissionDevice::GameIntermissionDevice;
    void WaitForKey(const std::function<void()>&) override {
        ReadBackBuffer(frame);
        saved = SaveBackBufferPng("frontend-statistics.png");
    }
    // 0x00RRGGBB at a design-space point of the picture taken.
    std::uint32_t Pixel(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * 4 * 1280 + x * 4) * 4;
        return frame[at] | frame[at + 1] << 8 | frame[at + 2] << 16;
    }
    std::vector<std::uint8_t> frame;
    bool saved = false;
};

// Pixels of the back buffer at a design-space point.
std::uint32_t DesignPixel(const test::EngineHarness& h, int x, int y) {
    return h.Pixel(x * 4, y * 4) & 0xFFFFFF;
}

TEST(ScreensReal, StatisticsScreen) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    test::EngineHarness h(folder, script, Large(true));
    World& world = h.World();
    world.counters.LevelTime = 75'300; // par 1:30: 15 s under it
    world.counters.KillCount = 3;
    world.counters.KillTotal = 4;
    world.counters.SecretsFound = 0;
    world.counters.SecretTotal = 5;
    world.counters.TreasureFound = 23;
    world.counters.TreasureTotal = 23;
    const int scoreBefore = world.player.Score;
    PictureDevice device(CurrentGame());
    LevelCompleted(device, world, CurrentGame());
    ASSERT_TRUE(device.saved);
    // 15 s under par and a full treasure ratio.
    EXPECT_EQ(world.player.Score - scoreBefore, 15 * 500 + 10000);
    EXPECT_EQ(LevelStatsTable()[0], (LevelStats{75, 0, 100, 75, true}));
    const std::uint32_t background =
        PaletteColour(CurrentGame().ColorRoles[ct_intermission]) & 0xFFFFFF;
    EXPECT_EQ(device.Pixel(300, 150), background);
    // The picture font drew the "F" of "FLOOR" at column 14, row 2.
    int inked = 0;
    for (int y = 16; y < 32; ++y)
        for (int x = 112; x < 128; ++x)
            inked += device.Pixel(x, y) != background;
    EXPECT_GT(inked, 20);
}

TEST(ScreensReal, HighScoreTable) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    test::EngineHarness h(folder, script, Large(false));
    HighScoreTable() = HighScores{};
    HighScoreTable()[0] = {"Ada", 0, 10, 123450};
    HighScoreTable()[1] = {"Bart", 0, 3, 20100};
    HighScoreTable()[2] = {"Cleo", 0, 1, 900};
    DrawHighScores(CurrentGame());
    ShowScreen();
    EXPECT_TRUE(h.SavePng("frontend-highscores.png"));
    // The score's digits are drawn in the font's own digit characters: the
    // top entry's score ends at x 292 in the selected colour.
    const std::uint32_t ink = PaletteColour(CurrentGame().ColorRoles[ct_selected]) & 0xFFFFFF;
    int inked = 0;
    for (int y = 76; y < 86; ++y)
        for (int x = 250; x < 292; ++x)
            inked += DesignPixel(h, x, y) == ink;
    EXPECT_GT(inked, 10);
    int rightOfScores = 0;
    for (int y = 76; y < 86; ++y)
        for (int x = 293; x < 320; ++x)
            rightOfScores += DesignPixel(h, x, y) == ink;
    EXPECT_EQ(rightOfScores, 0);

    // The "name" label stands over the names at x 32 and the "level" label
    // over the levels at x 160: each region is the picture drawn there alone.
    struct Label {
        int role;
        int x;
    };
    for (const Label label : {Label{pt_hsname, 32}, Label{pt_hslevel, 160}}) {
        SCOPED_TRACE(label.x);
        const int chunk = CurrentGame().PictureRoles[label.role];
        CachePicture(chunk, false);
        const PictureEntry* picture = Picture(chunk);
        ASSERT_NE(picture, nullptr);
        DrawHighScores(CurrentGame());
        ShowScreen();
        std::vector<std::uint32_t> inTable;
        for (int y = 68; y < 68 + picture->SourceHeight; ++y)
            for (int x = label.x; x < label.x + picture->SourceWidth; ++x)
                inTable.push_back(DesignPixel(h, x, y));
        DrawBar(0, 0, 320, 200, 0, 0);
        DrawPicture(chunk, label.x, 68);
        ShowScreen();
        std::vector<std::uint32_t> alone;
        for (int y = 68; y < 68 + picture->SourceHeight; ++y)
            for (int x = label.x; x < label.x + picture->SourceWidth; ++x)
                alone.push_back(DesignPixel(h, x, y));
        EXPECT_EQ(inTable, alone);
    }
}

TEST(ScreensReal, CheckHighScoreEntersOnlyAScoreThatMakesTheTable) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    test::EngineHarness h(folder, script, Large(true));
    LoadHighScores(h.ProgramFolder() + "/none.vlm"); // an empty, unchanged table
    World& world = h.World();
    world.player.CurrentMap = 2;
    world.player.Score = 5000;
    CheckHighScore(world, CurrentGame(), false);
    EXPECT_EQ(HighScoreTable()[0], (HighScoreEntry{"", 0, 3, 5000}));
    EXPECT_TRUE(HighScoresChanged());

    for (HighScoreEntry& e : HighScoreTable())
        e = {"x", 0, 1, 9000};
    ASSERT_TRUE(SaveHighScores(h.ProgramFolder() + "/Highscores.vlm"));
    EXPECT_FALSE(HighScoresChanged());
    const HighScores full = HighScoreTable();
    world.player.Score = 10;
    CheckHighScore(world, CurrentGame(), false);
    EXPECT_EQ(HighScoreTable(), full);
    EXPECT_FALSE(HighScoresChanged());
}

// The help text's layout, page by page, inside its frame.
class FrameCheck final : public ArticleCanvas {
public:
    ScreenArticleCanvas screen;
    int outside = 0;
    int words = 0;
    int bottomLimit = 200;
    void SetFont(int chunk) override { screen.SetFont(chunk); }
    int FontHeight() override { return screen.FontHeight(); }
    bool MeasureText(const std::string& t, int& w, int& h) override { return screen.MeasureText(t, w, h); }
    void DrawText(const std::string& text, int colour, int x, int y) override {
        int w = 0;
        int h = 0;
        screen.MeasureText(text, w, h);
        if (colour != 79) {
            ++words;
            outside += x < 0 || x + w > 320 || y + h > bottomLimit;
        }
        screen.DrawText(text, colour, x, y);
    }
    bool PictureSize(int c, int& w, int& h) override { return screen.PictureSize(c, w, h); }
    void DrawPicture(int c, int x, int y) override { screen.DrawPicture(c, x, y); }
    int FirstPictureChunk() override { return screen.FirstPictureChunk(); }
    void Log(const std::string& line) override { screen.Log(line); }
};

TEST(ScreensReal, HelpArticlePages) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    test::EngineHarness h(folder, script, Large(false));
    std::string text;
    ASSERT_TRUE(ReadArticleText(CurrentGame().ReadThisChunk, text));
    FrameCheck canvas;
    ArticleLayout layout(text, ArticleRolesOf(CurrentGame(), false), canvas);
    layout.Prepare();
    EXPECT_EQ(layout.Family(), af_paged);
    int markers = 0;
    for (std::size_t at = text.find("^P"); at != std::string::npos; at = text.find("^P", at + 1))
        ++markers;
    EXPECT_EQ(layout.PageCount(), markers);
    EXPECT_EQ(layout.PageCount(), 41); // "^PAGE 1" .. "^PAGE 41"
    canvas.bottomLimit = 200 - layout.Frame().bottom;
    SetViewport(FullViewPort());
    for (int page = layout.PageCount(); page >= 1; --page) {
        Clear(nullptr, PaletteColour(layout.BackgroundColour()));
        ASSERT_TRUE(layout.DrawPage(page));
    }
    ShowScreen();
    EXPECT_TRUE(h.SavePng("frontend-article.png"));
    EXPECT_GT(canvas.words, 100);
    EXPECT_EQ(canvas.outside, 0);
}

} // namespace
} // namespace velmora
