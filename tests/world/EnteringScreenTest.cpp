// Level set-up of a game that names an entering picture: the shareware set
// with its script plus pt_entering, through the engine.
#include "core/FrameClock.h"
#include "app/frmGame.h"
#include "data/Picture.h"
#include "data/modVGAGraph.h"
#include "platform/modDirectX.h"
#include "platform/modKeyBoard.h"
#include "platform/modSurfaces.h"
#include "render/modPalette.h"
#include "render/modScreen.h"
#include "tests/support/EngineHarness.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(EnteringScreenTest, ShowsTheNamedPictureOverABlackViewUntilAKey) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    VELMORA_REQUIRE_SCRIPT(shipped, "WL1.zpk");
    test::TempDir temp;
    std::string text = test::ReadFile(shipped);
    const std::string marker = "gameinfo\r\n";
    const std::size_t at = text.find(marker);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + marker.size(), "setpicture pt_entering GETPSYCHEDPIC\r\n");
    const std::string script = temp / "Entering.zpk";
    test::WriteFile(script, text);

    test::HarnessOptions options;
    options.startLevel = false;
    test::EngineHarness h(folder, script, options);
    const int chunk = CurrentGame().PictureRoles[pt_entering];
    ASSERT_GE(chunk, 0);

    // The wait polls; the key goes down at the 100th poll, after the fade.
    int polls = 0;
    std::vector<std::uint8_t> waiting;
    SetPollHook([&] {
        h.Clock().Advance(14);
        if (++polls == 100) {
            ReadBackBuffer(waiting);
            h.Press(57);
        }
        if (polls == 101)
            h.Release(57);
    });
    World& world = GameWorld();
    world.player.CurrentEpisode = 0;
    world.player.Difficulty = 2;
    world.loadedGame = false;
    SetInGame(true);
    FrameClock().CurrentReading = h.Clock().TickCount();
    FrameClock().PreviousReading = FrameClock().CurrentReading - 1;
    NewGame(world);
    world.player.CurrentMap = 0;
    VL_FadeOutBlack();
    StartLevel();
    ASSERT_GE(polls, 100) << "set-up waited for the key";
    EXPECT_TRUE(FadedOut()) << "and faded out again";

    ASSERT_FALSE(waiting.empty());
    const int width = ScreenWidth();
    auto pixel = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return (static_cast<std::uint32_t>(waiting[i + 2]) << 16) | (waiting[i + 1] << 8) |
               waiting[i];
    };
    // The view around the picture is black, not the ceiling's colour.
    EXPECT_EQ(pixel(width - 4, 4), 0u);
    EXPECT_EQ(pixel(4, ViewPort3D().Height - 4), 1u) << "the lower half cleared to 0x000001";
    // The picture is centred on the view's centre.
    IndexedPicture picture;
    ASSERT_TRUE(LoadVGAGRAPHPicture(chunk, picture));
    int cx = 0, cy = 0;
    ViewCentre320(cx, cy);
    const int left = cx - picture.Width / 2;
    const int top = cy - picture.Height / 2;
    int matched = 0;
    for (int y = 1; y < picture.Height / 3; y += 3) {
        for (int x = 1; x < picture.Width - 1; x += 7) {
            const std::uint32_t expected = PaletteColour(picture.Pixels[y * picture.Width + x]);
            matched += pixel(ScaleX(left + x) + 1, ScaleY(top + y) + 1) == expected ? 1 : 0;
        }
    }
    EXPECT_GT(matched, 0);
    const int samples = ((picture.Height / 3 - 1 + 2) / 3) * ((picture.Width - 2 + 6) / 7);
    EXPECT_EQ(matched, samples);
    // Playing goes on as usual afterwards.
    BeginPlayLoop();
    EXPECT_EQ(h.RunPasses(2), 2);
    EXPECT_FALSE(FadedOut());
}

} // namespace
} // namespace velmora
