// The status bar of a Blake Stone set written by the project's writers:
// the numbers of the normal bar and the face at column 8, y 14 by quarters
// of health, drawn through the game window's hooks.
#include "app/frmGame.h"
#include "platform/modDirectX.h"
#include "render/modPalette.h"
#include "render/modScreen.h"
#include "render/modStatusBar.h"
#include "script/ScriptDataLimits.h"
#include "tests/support/EngineHarness.h"
#include "tests/tools/ToolRun.h"
#include "tools/writers/DataSetWriter.h"

#include <fstream>

namespace velmora {
namespace {

IndexedPicture Filled(int width, int height, int index) {
    return {width, height,
            std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height,
                                      static_cast<std::uint8_t>(index))};
}

TEST(BlakeStoneBar, ShowsNumbersAndTheFaceByQuartersOfHealth) {
    test::TempDir dir;
    const std::string folder = dir / "game";
    std::filesystem::create_directory(folder);
    DataSetContent set = SampleDataSet(false);
    std::vector<IndexedPicture>& pictures = set.Graphics.Pictures;
    const int first = static_cast<int>(pictures.size());
    pictures.push_back(Filled(320, 48, 9)); // the bar
    pictures.push_back(Filled(8, 16, 59));  // blank
    for (int d = 0; d < 10; ++d)
        pictures.push_back(Filled(8, 16, 60 + d));
    for (int n = 0; n < 5; ++n) // four faces by health, then the dead face
        pictures.push_back(Filled(24, 32, 100 + n));
    std::vector<std::uint16_t>& objects = set.Maps.Maps[0].Planes[1];
    objects[5 * 64 + 5] = 0xFE00;
    objects[5 * 64 + 6] = 0x1D19;
    WriteDataSet(folder, set);

    const std::string script = dir / "blake.zpk";
    ASSERT_EQ(test::RunTool({"skeleton", folder, script}).status, 0);
    ScriptDataLimits limits;
    std::string error;
    ASSERT_TRUE(LoadScriptDataLimits(folder, limits, error)) << error;
    const int bar = limits.firstPictureChunk + first;
    // The roles go into the game-info block, after the bar the skeleton found.
    std::string text = test::ReadFile(script);
    const std::string barLine = "setpicture pt_statusbar " + std::to_string(bar) + "\r\n";
    const std::size_t at = text.find(barLine);
    ASSERT_NE(at, std::string::npos) << text;
    text.insert(at + barLine.size(), "setpicture pt_blanknum " + std::to_string(bar + 1) +
                                         "\r\nsetpicture pt_num0 " + std::to_string(bar + 2) +
                                         "\r\nsetpicture pt_firstface " + std::to_string(bar + 12) +
                                         "\r\nsetpicture pt_deadface " + std::to_string(bar + 16) +
                                         "\r\n");
    std::ofstream(script, std::ios::binary | std::ios::trunc) << text;
    test::EngineHarness h(folder, script);
    ASSERT_EQ(CurrentGame().GameType, gt_blakestone) << test::ReadFile(script);
    ASSERT_EQ(CurrentGame().PictureRoles[pt_num0], bar + 2);

    Player& player = h.World().player;
    const ScreenRect rect = Picture(bar)->DestRect;
    ASSERT_EQ(rect.bottom - rect.top, ScaleY(48));
    // The design point (x, y) of the bar on the screen, as a palette index
    // of the given range (-1 none).
    const auto shown = [&](int x, int y, int low, int high) {
        const std::uint32_t colour = h.Pixel(rect.left + ScaleX(x), rect.top + ScaleY(y));
        for (int i = low; i <= high; ++i)
            if (PaletteColour(i) == colour)
                return i;
        return -1;
    };
    struct Case {
        int health;
        int face; // 0..3 by quarters, 4 dead
    };
    for (const Case c : {Case{100, 0}, Case{76, 0}, Case{75, 1}, Case{1, 3}, Case{0, 4}}) {
        player.Health = c.health;
        player.Score = 1234567;
        Hooks().DrawAllStatus();
        h.RunPasses(1);
        // The face's rows below the score field, which is drawn after it.
        EXPECT_EQ(shown(8 * 8 + 12, 14 + 30, 100, 104), 100 + c.face) << c.health;
        EXPECT_EQ(shown(8 * 8 - 1, 14 + 30, 9, 9), 9);
        EXPECT_EQ(shown(11 * 8, 14 + 30, 9, 9), 9);
        // The normal bar's fields: the score's last six digits (those the
        // face, placed over columns 8 to 10, leaves free), the health.
        for (const int i : {0, 1, 5})
            EXPECT_EQ(shown((6 + i) * 8 + 4, 24, 59, 69), 60 + 2 + i) << i;
        const int hundreds = c.health >= 100 ? 61 : 59;
        EXPECT_EQ(shown(21 * 8 + 4, 24, 59, 69), hundreds) << c.health;
        EXPECT_EQ(shown(23 * 8 + 4, 24, 59, 69), 60 + c.health % 10) << c.health;
    }
}

} // namespace
} // namespace velmora
