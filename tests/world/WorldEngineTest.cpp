// The world through the real engine, headless: the game window's play loop
// with a fake clock (14 ms a pass) and scripted keys on the first map of the
// shareware set, with checks on the frames it draws.
#include "core/FrameClock.h"
#include "app/frmGame.h"
#include "data/Picture.h"
#include "data/modVSwap.h"
#include "platform/modDirectX.h"
#include "render/modDraw3D.h"
#include "render/modPalette.h"
#include "tests/support/EngineHarness.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace velmora {
namespace {

constexpr int kUp = 200;
constexpr int kDown = 208;
constexpr int kUse = 29; // left Ctrl
constexpr int kMsPerPass = 14;

class FirstMapEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
        VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
        h = std::make_unique<test::EngineHarness>(folder, script);
        h->RunPasses(1);
    }
    // Key state outlives the harness: leave every key up for the next test.
    void TearDown() override {
        if (!h)
            return;
        for (const int key : {kUp, kDown, kUse})
            h->Release(key);
        h->RunPasses(1);
    }
    World& world() { return h->World(); }
    const Camera& camera() { return h->World().player.camera; }
    const Door& FirstDoor() {
        return world().doors.Doors[world().map.TileCode[world().map.Cell(32, 57)]];
    }
    void Teleport(float x, float y, int angle) {
        world().player.camera.PosX = x;
        world().player.camera.PosY = y;
        world().player.camera.Angle = angle;
        SetCamera(world());
    }
    // Holds Up until the door three cells east of the start stops the player.
    void WalkToTheFirstDoor() {
        h->Press(kUp);
        for (int i = 0; i < 200 && camera().PosX < 31.6f; ++i)
            h->RunPasses(1);
        h->Release(kUp);
        h->RunPasses(1);
    }
    void Use() {
        h->Tap(kUse);
        h->RunPasses(1);
    }
    // Passes until pred is false, at most limit; the milliseconds run.
    template <typename Pred> int RunWhile(Pred pred, int limit = 2000) {
        int passes = 0;
        while (pred() && passes < limit)
            passes += h->RunPasses(1);
        return passes * kMsPerPass;
    }
    // The colours of a wall page in the game palette.
    static std::set<std::uint32_t> PageColours(int page) {
        IndexedPicture picture;
        EXPECT_TRUE(LoadWall(page, picture));
        std::set<std::uint32_t> colours;
        for (const std::uint8_t index : picture.Pixels)
            colours.insert(PaletteColour(index));
        return colours;
    }
    // Every pixel of the middle rows' centre in the page's colours, and more
    // than a flat fill.
    void ExpectMiddleShows(int page) {
        const std::set<std::uint32_t> colours = PageColours(page);
        const Viewport& view = ViewPort3D();
        const std::vector<std::uint8_t> pixels = h->ReadPixels();
        const int width = ScreenWidth();
        int outside = 0;
        std::set<std::uint32_t> seen;
        for (int y = view.Height / 2 - 40; y < view.Height / 2 + 40; ++y) {
            for (int x = width / 2 - 150; x < width / 2 + 150; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
                const std::uint32_t c = (pixels[at + 2] << 16) | (pixels[at + 1] << 8) | pixels[at];
                seen.insert(c);
                outside += colours.count(c) ? 0 : 1;
            }
        }
        EXPECT_EQ(outside, 0) << "page " << page;
        EXPECT_GE(seen.size(), 3u) << "page " << page;
    }
    std::unique_ptr<test::EngineHarness> h;
};

TEST_F(FirstMapEngineTest, TheFirstDoorOpensInAbout1024MsAndClosesAfter4286MsOpen) {
    EXPECT_EQ(camera().TileX, 29);
    EXPECT_EQ(camera().TileY, 57);
    WalkToTheFirstDoor();
    ASSERT_EQ(camera().TileX, 31);
    const Door& door = FirstDoor();
    ASSERT_EQ(door.State, kDoorClosed);
    // The closed leaf, seen from the west, fills the middle of the view.
    ExpectMiddleShows(CurrentGame().DoorDefs[door.Definition].VerticalWest);

    Use();
    ASSERT_EQ(door.State, kDoorOpening);
    const int opening = RunWhile([&] { return door.State != kDoorOpen; });
    EXPECT_GE(opening, 1024);
    EXPECT_LE(opening, 1024 + kMsPerPass);
    const int open = RunWhile([&] { return door.State == kDoorOpen; });
    EXPECT_GE(open, 4286);
    EXPECT_LE(open, 4286 + kMsPerPass);
    EXPECT_EQ(door.State, kDoorClosing);
    const int closing = RunWhile([&] { return door.State != kDoorClosed; });
    EXPECT_NEAR(closing, 1024, kMsPerPass);
}

TEST_F(FirstMapEngineTest, TheFirstDoorStaysOpenWhileThePlayerStandsInIt) {
    WalkToTheFirstDoor();
    Use();
    const Door& door = FirstDoor();
    RunWhile([&] { return door.State != kDoorOpen; });
    h->Press(kUp);
    RunWhile([&] { return camera().TileX != 32; }, 100);
    h->Release(kUp);
    ASSERT_EQ(camera().TileX, 32);
    h->RunPasses(8000 / kMsPerPass);
    EXPECT_EQ(door.State, kDoorOpen);
    // Back out west: it closes once the player is clear of it.
    h->Press(kDown);
    h->RunPasses(20);
    h->Release(kDown);
    RunWhile([&] { return door.State == kDoorOpen; });
    EXPECT_EQ(door.State, kDoorClosing);
}

TEST_F(FirstMapEngineTest, APushWallSlidesTwoCellsAndCountsASecret) {
    LevelMap& map = world().map;
    const int secrets = world().counters.SecretTotal;
    EXPECT_EQ(secrets, 5);
    // The marked wall at (10, 13), pushed south from (10, 12).
    ASSERT_EQ(map.PlaneValue(1, map.Cell(10, 13)), kPushWallMarker);
    const int code = map.TileCode[map.Cell(10, 13)];
    ASSERT_GT(code, 0);
    Teleport(10.5f, 12.5f, 270);
    h->RunPasses(1);
    Use();
    EXPECT_EQ(world().counters.SecretsFound, 1);
    EXPECT_GT(world().pushWall.Tics, 0);
    const int ms = RunWhile([&] { return world().pushWall.Tics != 0; });
    EXPECT_NEAR(ms, 255 * 14.285714, kMsPerPass);
    EXPECT_EQ(map.TileCode[map.Cell(10, 15)], code);
    EXPECT_EQ(map.Blocker[map.Cell(10, 15)], code);
    for (const int y : {13, 14})
        EXPECT_EQ(map.Blocker[map.Cell(10, y)], 0) << y;
    // Using the empty cell again finds nothing.
    Use();
    EXPECT_EQ(world().counters.SecretsFound, 1);
}

TEST_F(FirstMapEngineTest, WalkingIntoAWallSlidesAlongIt) {
    Teleport(29.5f, 57.5f, 60); // north-east, toward the room's north wall
    h->Press(kUp);
    h->RunPasses(25);
    const float step = 2 * kMsPerPass * kStepFactor;
    EXPECT_GE(camera().PosY, 56.0f + kHalfSize);
    EXPECT_LT(camera().PosY, 56.0f + kHalfSize + step);
    const float x = camera().PosX;
    const float y = camera().PosY;
    h->RunPasses(5);
    h->Release(kUp);
    EXPECT_NEAR(camera().PosX - x, 5 * step * 0.5f, 1e-3) << "sliding east at cos 60";
    EXPECT_EQ(camera().PosY, y);
}

TEST_F(FirstMapEngineTest, AreaLinksFollowTheDoors) {
    LevelMap& map = world().map;
    // A door from the player's area into another one.
    const int own = world().player.PlayerArea;
    int n = 0, other = -1;
    float standX = 0, standY = 0;
    int facing = 0;
    for (int d = 1; d <= world().doors.Count() && n == 0; ++d) {
        const Door& door = world().doors.Doors[d];
        const int dx = door.Vertical ? 1 : 0, dy = door.Vertical ? 0 : 1;
        const int before = map.Plane0At(door.X - dx, door.Y - dy),
                  after = map.Plane0At(door.X + dx, door.Y + dy);
        if (before < kFirstAreaCode || after < kFirstAreaCode || before == after)
            continue;
        if (before - kFirstAreaCode == own) {
            n = d, other = after - kFirstAreaCode;
            standX = door.X - dx + 0.5f, standY = door.Y - dy + 0.5f,
            facing = door.Vertical ? 0 : 270;
        } else if (after - kFirstAreaCode == own) {
            n = d, other = before - kFirstAreaCode;
            standX = door.X + dx + 0.5f, standY = door.Y + dy + 0.5f,
            facing = door.Vertical ? 180 : 90;
        }
    }
    ASSERT_GT(n, 0);
    const Door& door = world().doors.Doors[n];
    Teleport(standX, standY, facing);
    h->RunPasses(1);
    EXPECT_FALSE(AreaReachable(world(), other));
    Use();
    h->RunPasses(1);
    EXPECT_EQ(world().areas.Links(own, other), 1);
    EXPECT_EQ(world().areas.Links(other, own), 1);
    EXPECT_TRUE(AreaReachable(world(), other));
    RunWhile([&] { return door.State != kDoorClosed; }, 1000);
    EXPECT_EQ(world().areas.Links(own, other), 0);
    EXPECT_FALSE(AreaReachable(world(), other));
}

TEST_F(FirstMapEngineTest, DeathCostsALifeAndTheLevelStartsAgain) {
    WalkToTheFirstDoor();
    Use();
    const int lives = world().player.Lives;
    TakeDamage(world(), 60, -1);
    EXPECT_EQ(world().player.Health, 40);
    EXPECT_EQ(h->RunPasses(3), 3);
    TakeDamage(world(), 60, -1);
    EXPECT_EQ(world().player.Health, 0);
    EXPECT_EQ(h->RunPasses(3), 1) << "the pass ends the level";
    EXPECT_EQ(world().playState, kDied);
    bool restart = false;
    ASSERT_TRUE(AfterPlayLoop(restart));
    EXPECT_EQ(world().player.Lives, lives - 1);
    StartLevel();
    BeginPlayLoop();
    h->RunPasses(1);
    // A new life on a fresh level: at the start, full health, door shut.
    EXPECT_EQ(world().player.Health, 100);
    EXPECT_EQ(camera().TileX, 29);
    EXPECT_EQ(camera().TileY, 57);
    EXPECT_EQ(FirstDoor().State, kDoorClosed);
    EXPECT_EQ(world().playState, kPlaying);
}

TEST_F(FirstMapEngineTest, AWallInFrontFillsTheMiddleRowsWithItsTexture) {
    Teleport(29.5f, 57.5f, 180); // facing the west wall, 1.5 cells away
    h->RunPasses(1);
    const WallDef* wall = nullptr;
    for (const WallDef& def : CurrentGame().WallDefs)
        if (!wall && def.Code == world().map.TileCode[world().map.Cell(27, 57)])
            wall = &def;
    ASSERT_NE(wall, nullptr);
    ExpectMiddleShows(wall->EastWestFrames[wall->CurrentFrame]);
}

TEST_F(FirstMapEngineTest, ADoorSeenFromTheSideShowsItsDoorSideTexture) {
    WalkToTheFirstDoor();
    Use();
    const Door& door = FirstDoor();
    RunWhile([&] { return door.State != kDoorOpen; });
    // In the open door's cell, facing north along the leaf's line: the wall
    // beside it.
    Teleport(32.5f, 57.95f, 90);
    h->RunPasses(1);
    ExpectMiddleShows(CurrentGame().DoorDefs[door.Definition].SideNorthSouth);
}

} // namespace
} // namespace velmora
