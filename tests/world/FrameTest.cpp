// Frames of the 3D view on the real first map, drawn by the headless device
// and read back.
#include "render/modDraw3D.h"
#include "render/modPalette.h"
#include "render/modScreen.h"
#include "render/modTextures.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/world/PageSource.h"
#include "tests/world/RealLevel.h"

#include <gtest/gtest.h>
#include <set>

namespace velmora {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
        std::string error;
        ASSERT_TRUE(level.Open(folder, "WL1.zpk", 0, error)) << error;
        device = std::make_unique<test::ScopedDevice>(kWidth, kHeight);
        SetPaletteDataSet(false, "WL1");
        // As at data-set detection: the built-in palette first, which sets
        // the sprite colour key that a script palette keeps.
        InitGamePalette();
        if (level.game.GamePalDefined) {
            PaletteTable table;
            for (int i = 0; i < 256; ++i) {
                const std::uint32_t c = level.game.GamePalette[i];
                table[i] = MakePaletteEntry(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
            }
            SetScriptGamePalette(table);
        }
        InitGamePalette();
        SetScreenSource(&source, {});
        ASSERT_TRUE(BuildWallAndSpriteTextures());
        SetClearColours(PaletteColour(29), PaletteColour(25));
        SetViewport(ViewPort3D());
    }
    void TearDown() override { SetScreenSource(nullptr, {}); }

    // The colours of a wall page in the current palette.
    static std::set<std::uint32_t> TextureColours(int page) {
        IndexedPicture picture;
        EXPECT_TRUE(LoadWall(page, picture));
        std::set<std::uint32_t> colours;
        for (const std::uint8_t index : picture.Pixels)
            colours.insert(PaletteColour(index));
        return colours;
    }
    // Pixels of the band [x0, x1) x [y0, y1) outside the set, and the
    // distinct colours inside it.
    void CheckBand(const std::set<std::uint32_t>& colours, int x0, int x1, int y0, int y1) {
        std::vector<std::uint8_t> pixels;
        ReadBackBuffer(pixels);
        int outside = 0;
        std::set<std::uint32_t> seen;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t c = test::PixelAt(pixels, kWidth, x, y);
                seen.insert(c);
                outside += colours.count(c) ? 0 : 1;
            }
        }
        EXPECT_EQ(outside, 0);
        EXPECT_GE(seen.size(), 4u) << "a texture, not a flat fill";
    }
    void Draw(bool trimOverlay = true) {
        Draw3DOptions options;
        options.present = false;
        options.trimOverlay = trimOverlay;
        Draw3DView(level.world, draw, options);
    }
    test::RealLevel level;
    std::unique_ptr<test::ScopedDevice> device;
    test::PageSource source;
    Draw3DState draw;
};

TEST_F(FrameTest, AWallInFrontFillsTheMiddleRowsWithItsTexture) {
    // From the start facing west: the west face of wall (27, 57) at 1.5
    // cells covers the middle of the view.
    test::PlacePlayer(level.world, 29.5f, 57.5f, 180);
    Draw();
    const LevelMap& map = level.world.map;
    WallFace face;
    face.CellX = 27;
    face.CellY = 57;
    face.Side = 0;
    face.StepX = -1;
    const int texture = WallFaceTexture(level.world, draw, face);
    ASSERT_GE(texture, 0);
    EXPECT_EQ(map.TileCode[map.Cell(27, 57)], 9);
    CheckBand(TextureColours(texture), kWidth / 2 - 100, kWidth / 2 + 100, kHeight / 2 - 60,
              kHeight / 2 + 60);
}

TEST_F(FrameTest, ADoorSeenFromTheSideShowsItsDoorSideTexture) {
    // Standing in the open first door, facing north: the wall beside it.
    World& world = level.world;
    const int n = world.map.TileCode[world.map.Cell(32, 57)];
    ASSERT_EQ(world.map.TileKind[world.map.Cell(32, 57)], kTileDoor);
    world.doors.Doors[n].Position = kDoorFullyOpen;
    world.doors.Doors[n].State = kDoorOpen;
    world.map.Blocker[world.map.Cell(32, 57)] = 0;
    test::PlacePlayer(world, 32.5f, 57.95f, 90);
    Draw();
    const int side = level.game.DoorDefs[world.doors.Doors[n].Definition].SideNorthSouth;
    // At this distance the face spans the middle three quarters of the view.
    CheckBand(TextureColours(side), kWidth / 2 - 200, kWidth / 2 + 200, kHeight / 2 - 60,
              kHeight / 2 + 60);
    // Its own texture differs from the door side.
    WallFace own;
    own.CellX = 32;
    own.CellY = 56;
    own.Side = 1;
    own.StepY = -1;
    EXPECT_NE(WallFaceTexture(world, draw, own), side);
}

TEST_F(FrameTest, TheWeaponOverlayDrawnByItsOpaquePartIsTheSamePicture) {
    ASSERT_GE(level.world.player.CurrentWeapon, 0) << "the pistol from the start";
    test::PlacePlayer(level.world, 34.5f, 47.5f, 90);
    std::vector<std::uint8_t> trimmed, full, bare;
    Draw(true);
    ReadBackBuffer(trimmed);
    Draw(false);
    ReadBackBuffer(full);
    const int weapon = level.world.player.CurrentWeapon;
    level.world.player.CurrentWeapon = -1;
    Draw();
    ReadBackBuffer(bare);
    level.world.player.CurrentWeapon = weapon;
    EXPECT_TRUE(trimmed == full);
    int overlaid = 0;
    for (std::size_t i = 0; i < full.size(); i += 4)
        overlaid += full[i] != bare[i] || full[i + 1] != bare[i + 1] || full[i + 2] != bare[i + 2];
    EXPECT_GT(overlaid, 1000) << "the weapon is on screen";
}

TEST_F(FrameTest, SpritesDrawnByTheirOpaqueColumnsAreTheSamePicture) {
    // The big hall north of the start, with its lamps, plants and tables.
    level.world.player.CurrentWeapon = -1;
    test::PlacePlayer(level.world, 36.5f, 38.5f, 90);
    std::vector<std::uint8_t> trimmed, full;
    Draw(true);
    ReadBackBuffer(trimmed);
    int sprites = 0;
    for (const DrawQuad& q : draw.quads)
        sprites += q.shape == DrawQuad::Shape::Billboard ? 1 : 0;
    EXPECT_GE(sprites, 3);
    Draw(false);
    ReadBackBuffer(full);
    EXPECT_TRUE(trimmed == full);
}

TEST_F(FrameTest, TheViewIsDrawnInFewCalls) {
    test::PlacePlayer(level.world, 34.5f, 47.5f, 90);
    ResetStats();
    Draw();
    const DeviceStats& stats = Stats();
    EXPECT_GT(stats.worldQuads, 10);
    std::set<int> textures;
    for (const DrawQuad& q : draw.quads)
        textures.insert(q.Texture);
    // One run per texture, plus the clears and the frame text.
    EXPECT_LE(stats.drawCalls, static_cast<int>(textures.size()) + 4);
}

} // namespace
} // namespace velmora
