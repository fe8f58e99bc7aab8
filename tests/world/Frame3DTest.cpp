/*
 * Draws small levels as rows of text, runs BuildFrame on them and checks the quads, overlay and
 * seen flags it leaves behind, without reading pixels. Each test builds the level, places the
 * player, calls Build and then searches state.quads for quads at known coordinates. Definition,
 * world, draw state and options are shared by the fixture, so a test can change one of them and
 * build again to see just that effect. Loops that check textures are paired with a flag or a
 * count, because they would also pass on an empty list.
 */
#include "render/modDraw3D.h"
#include "tests/world/WorldFixture.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::BuildLevel;
using test::PlacePlayer;

// Walls 1..5 with textures 2(code-1) north-south and +1 east-west; wall 2
// animated; the door with leaf textures 100..103 and sides 104, 105.
class Frame3DTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int code = 1; code <= 5; ++code) {
            WallDef wall;
            wall.Code = code;
            wall.NorthSouthFrames = {2 * (code - 1)};
            wall.EastWestFrames = {2 * (code - 1) + 1};
            game.WallDefs.push_back(wall);
        }
        game.WallDefs[1].NorthSouthFrames.push_back(40);
        game.WallDefs[1].EastWestFrames.push_back(41);
        game.WallDefs[1].FrameTime = 300;
        DoorDef door;
        door.Code = 90;
        door.HorizontalNorth = 100;
        door.HorizontalSouth = 101;
        door.VerticalWest = 102;
        door.VerticalEast = 103;
        door.SideNorthSouth = 104;
        door.SideEastWest = 105;
        game.DoorDefs.push_back(door);
        // The world keeps a pointer to game, so definitions a test adds later are seen without
        // setting this again.
        world.definition = &game;
        game.PictureRoles.fill(-1);
    }
    // Copies the wall-shaped quads out of the last build. Door leaves use the same shape, so they
    // are included wherever a level has doors.
    std::vector<DrawQuad> Walls() const {
        std::vector<DrawQuad> walls;
        for (const DrawQuad& q : state.quads)
            if (q.shape == DrawQuad::Shape::Wall)
                walls.push_back(q);
        return walls;
    }
    // Replaces the quads of the previous build; the tests rely on this when they count quads or
    // expect a door leaf to be gone.
    void Build() { BuildFrame(world, state, options); }
    GameDefinition game;
    World world;
    Draw3DState state;
    Draw3DOptions options;
};

TEST_F(Frame3DTest, WallFacesTakeTheirSidesTextureAndAnimate) {
    BuildLevel(world, {
                          "#####",
                          "#...2",
                          "#####",
                      });
    PlacePlayer(world, 1.5f, 1.5f, 0);
    Build();
    bool eastWall = false;
    for (const DrawQuad& q : Walls()) {
        // Wall 2 fills cell (4, 1), so its west face lies on x = 4. Its texture is 2 * (2 - 1) + 1
        // = 3. The remaining quads are the long north and south walls of code 1, with texture 0.
        if (q.X1 == 4.0f && q.X2 == 4.0f) {
            EXPECT_EQ(q.Texture, 3) << "wall 2 seen across a vertical line: east-west frame";
            eastWall = true;
        } else {
            EXPECT_EQ(q.Texture, 0) << "wall 1 seen on north/south faces";
        }
    }
    EXPECT_TRUE(eastWall);
    // 300 ms per frame: the second frame once more than 300 ms gathered.
    AnimateWalls(world, 300);
    EXPECT_EQ(game.WallDefs[1].CurrentFrame, 0);
    // The step to the next frame needs more than FrameTime: 300 is not enough, 301 in total is.
    AnimateWalls(world, 1);
    EXPECT_EQ(game.WallDefs[1].CurrentFrame, 1);
    Build();
    int animated = 0;
    for (const DrawQuad& q : Walls())
        animated += q.Texture == 41 ? 1 : 0;
    EXPECT_EQ(animated, 1);
    // 301 is above the frame time by itself, so this holds whether or not a remainder was carried
    // over. With two frames, the one after 1 is 0.
    AnimateWalls(world, 301);
    EXPECT_EQ(game.WallDefs[1].CurrentFrame, 0) << "wraps to the first frame";
}

TEST_F(Frame3DTest, DoorsSlideIntoTheWallAndShowTheViewersSide) {
    BuildLevel(world, {
                          "#######",
                          "#aa#bb#",
                          "#aa|bb#",
                          "#aa#bb#",
                          "#######",
                      });
    PlacePlayer(world, 1.5f, 2.5f, 0);
    Build();
    // The door fills cell (3, 2) and its leaf stands in the middle of it, at x = 3.5. The pointer
    // leads into state.quads and may dangle after the next Build, so the leaf is looked up afresh
    // each time.
    auto leaf = [&]() -> const DrawQuad* {
        for (const DrawQuad& q : state.quads)
            if (q.shape == DrawQuad::Shape::Wall && q.X1 == 3.5f && q.X2 == 3.5f)
                return &q;
        return nullptr;
    };
    ASSERT_NE(leaf(), nullptr);
    EXPECT_EQ(leaf()->Texture, 102) << "seen from the west";
    EXPECT_FLOAT_EQ(leaf()->Y1, 2.0f);
    EXPECT_FLOAT_EQ(leaf()->Y2, 3.0f);
    // Positions count in 65536ths of a cell: 32768 moves the leaf by half a cell, so its edge goes
    // from 2.0 to 2.5. Doors are numbered from 1.
    world.doors.Doors[1].Position = 32768;
    Build();
    ASSERT_NE(leaf(), nullptr);
    EXPECT_NEAR(leaf()->Y1, 2.5f, 1e-4);
    world.doors.Doors[1].Position = kDoorFullyOpen;
    Build();
    EXPECT_EQ(leaf(), nullptr) << "a fully open door is not drawn";
    world.doors.Doors[1].Position = 0;
    PlacePlayer(world, 4.5f, 2.5f, 180);
    Build();
    ASSERT_NE(leaf(), nullptr);
    EXPECT_EQ(leaf()->Texture, 103) << "seen from the east";

    // Blake Stone doors part in two halves, each showing half the texture.
    world.gameType = gt_blakestone;
    // Each half is 0.5 long and travels half as far as a whole leaf, here 0.25. The north half
    // goes from 2.0..2.5 to 1.75..2.25 and the south half from 2.5..3.0 to 2.75..3.25, so both
    // reach into the walls beside the door.
    world.doors.Doors[1].Position = 32768;
    Build();
    std::vector<DrawQuad> halves;
    for (const DrawQuad& q : state.quads)
        if (q.shape == DrawQuad::Shape::Wall && q.X1 == 3.5f && q.X2 == 3.5f)
            halves.push_back(q);
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_NEAR(halves[0].Y1, 2.0f - 0.25f, 1e-4);
    EXPECT_NEAR(halves[0].Y2, 2.25f, 1e-4);
    EXPECT_EQ(halves[0].U2, 0.5f);
    EXPECT_NEAR(halves[1].Y1, 2.75f, 1e-4);
    EXPECT_NEAR(halves[1].Y2, 3.25f, 1e-4);
    EXPECT_EQ(halves[1].U1, 0.5f);
    EXPECT_EQ(halves[1].U2, 1.0f);
}

TEST_F(Frame3DTest, TheWallBesideADoorShowsTheDoorSideFromTheDoorCell) {
    BuildLevel(world, {
                          "#####",
                          "#a#b#",
                          "#a|b#",
                          "#a#b#",
                          "#####",
                      });
    world.doors.Doors[1].Position = kDoorFullyOpen;
    PlacePlayer(world, 2.5f, 2.5f, 90); // in the open door, facing north
    Build();
    int sides = 0;
    for (const DrawQuad& q : Walls()) {
        // For a viewer looking north, left to right is west to east, hence X1 = 2 and X2 = 3. The
        // wall's own texture would be 0; 104 shows that the door's side replaced it.
        if (q.Y1 == 2.0f && q.Y2 == 2.0f && q.X1 == 2.0f && q.X2 == 3.0f) {
            EXPECT_EQ(q.Texture, 104); // south face of (2, 1), a north-south face
            ++sides;
        }
    }
    EXPECT_EQ(sides, 1);
}

TEST_F(Frame3DTest, ThePushWallIsFourFacesAtItsShiftedPlace) {
    BuildLevel(world, {
                          "#######",
                          "#..3..#",
                          "#######",
                      });
    PushWall(world, 3, 1, 1, 2);
    // 64 units make one cell, so 16 shifts the block a quarter cell east: its faces move from x =
    // 3 and 4 to 3.25 and 4.25.
    world.pushWall.Amount = 16;
    PlacePlayer(world, 1.5f, 1.5f, 0);
    Build();
    int faces = 0;
    for (const DrawQuad& q : Walls()) {
        const bool west = q.X1 == 3.25f && q.X2 == 3.25f;
        // Seen from the north, east is on the left, so this face runs from 4.25 down to 3.25. The
        // player at y = 1.5 cannot see it, nor the south and east faces; all four are expected
        // regardless of the viewer.
        const bool north = q.Y1 == 1.0f && q.Y2 == 1.0f && q.X1 == 4.25f && q.X2 == 3.25f;
        if (west) {
            EXPECT_EQ(q.Texture, 5);
            ++faces;
        }
        if (north) {
            EXPECT_EQ(q.Texture, 4);
            ++faces;
        }
        if (q.X1 == 4.25f && q.X2 == 4.25f)
            ++faces;
        if (q.Y1 == 2.0f && q.Y2 == 2.0f && q.X1 == 3.25f && q.X2 == 4.25f)
            ++faces;
    }
    EXPECT_EQ(faces, 4);
}

TEST_F(Frame3DTest, FlatsAndStaticsOnlyOnSeenCells) {
    BuildLevel(world, {
                          "######",
                          "#....#",
                          "#.##.#",
                          "#....#",
                          "######",
                      });
    ObjectType type;
    game.ObjectTypes = {type};
    ObjectDef lamp;
    lamp.Sprite = 50;
    lamp.FrameCount = 4;
    lamp.AnimationSpeed = 2;
    game.ObjectDefs = {lamp};
    SpawnStatic(world, 2, 1, 0); // seen
    SpawnStatic(world, 2, 3, 0); // behind the block
    PlacePlayer(world, 1.5f, 1.5f, 0);
    // The ceiling texture comes first and the floor texture second, as the check for 8 on quads at
    // height 0 shows.
    options.flatTextures = {7, 8};
    state.FrameCounter = 5;
    Build();
    int seen = 0;
    // SeenTiles holds 0 or 1 per cell, so the sum is the number of seen cells. Wall cells that a
    // ray hits are marked too, so they get a floor and a ceiling as well.
    for (const std::uint8_t s : world.map.SeenTiles)
        seen += s;
    int floors = 0, ceilings = 0;
    std::vector<DrawQuad> sprites;
    for (const DrawQuad& q : state.quads) {
        if (q.shape == DrawQuad::Shape::Flat)
            (q.H == 0.0f ? floors : ceilings) += 1;
        if (q.shape == DrawQuad::Shape::Billboard)
            sprites.push_back(q);
        if (q.shape == DrawQuad::Shape::Flat && q.H == 0.0f) {
            EXPECT_EQ(q.Texture, 8);
        }
    }
    EXPECT_EQ(floors, seen);
    EXPECT_EQ(ceilings, seen);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_FLOAT_EQ(sprites[0].X1, 2.5f);
    // The frame comes from the counter as it stood before the build: 5 / 2 = 2, 2 % 4 = 2, so
    // sprite 52.
    EXPECT_EQ(sprites[0].Texture, 50 + (5 / 2) % 4) << "animated by frames drawn";

    options.flatTextures = {-1, -1};
    Build();
    for (const DrawQuad& q : state.quads) {
        EXPECT_NE(q.shape, DrawQuad::Shape::Flat);
    }
}

TEST_F(Frame3DTest, TheWeaponOverlayShowsTheCurrentWeaponsFrame) {
    BuildLevel(world, {"###", "#.#", "###"});
    PlacePlayer(world, 1.5f, 1.5f, 0);
    WeaponDef pistol;
    pistol.InitialFrame = 200;
    pistol.StartWeapon = true;
    game.Weapons = {WeaponDef{}, pistol};
    game.Amounts = {100, 100, 8, 99, 0, 8, 0, 8, 0, 8, 3, 9, 40000, 10};
    // Needs game.Weapons filled first, since it picks the weapon marked StartWeapon, here entry 1.
    // The overlay is then InitialFrame plus WeaponFrame, 200 + 2 = 202.
    ResetPlayer(world);
    world.player.WeaponFrame = 2;
    Build();
    EXPECT_EQ(state.overlay, 202);
    world.counters.VictoryActive = true;
    Build();
    EXPECT_EQ(state.overlay, -1);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// Actors are billboards on seen cells, turned to the viewer: frame 0 of a
// rotating state is the actor seen from the front.
TEST_F(Frame3DTest, ActorsShowTheViewOfTheirFacingOnlyOnSeenCells) {
    BuildLevel(world, {
                          "########",
                          "#......#",
                          "#......#",
                          "#......#",
                          "####.###",
                          "####.###",
                          "########",
                      });
    game.Classes.resize(FirstScriptClass + 1);
    auto& states = game.Classes[FirstScriptClass].States;
    // The first value is the picture and the second says whether it rotates: a standing actor uses
    // 60 to 67 by view, a dead one 70 from every side. The picture -1 below means that nothing is
    // drawn.
    states[s_stand] = {ActorState{60, true, 0.0f, 0, 0}};
    states[s_dead] = {ActorState{70, false, 0.0f, 0, 0}};
    states[s_die] = {ActorState{-1, false, 0.0f, 0, 0}};
    auto actor = [&](float x, float y, int slot, int dir) {
        Actor a;
        a.Active = 1;
        a.Class = FirstScriptClass;
        a.Slot = slot;
        a.X = x;
        a.Y = y;
        a.Dir = dir;
        // Set in advance, so that a cleared flag later proves the build cleared it, and a set flag
        // on the removed actor proves the build skipped it.
        a.Flags = kActorVisible;
        world.actors.Actors.push_back(a);
        // Serves as the index of the actor just added: slots count from 1, as with doors.
        return world.actors.Count();
    };
    PlacePlayer(world, 1.5f, 2.5f, 0);
    const int standing = actor(4.5f, 2.5f, s_stand, kDirWest);
    const int body = actor(3.5f, 1.5f, s_dead, kDirNone);
    const int vanished = actor(5.5f, 3.5f, s_die, kDirNone);
    const int hidden = actor(4.5f, 5.5f, s_stand, kDirNone); // round the corner
    const int removed = actor(2.5f, 2.5f, s_stand, kDirWest);
    world.actors.Actors[removed].Active = -1;
    // Facing west, towards the viewer, the guard shows its front (0); each
    // eighth of a turn away from the viewer shows the next view.
    const int views[8] = {4, 3, 2, 1, 0, 7, 6, 5}; // by the actor's direction
    // The table equals (4 - dir) modulo 8: direction 4, west, gives the front view 0, and
    // direction 0, east, gives the back view 4. Only the standing actor turns; the body must keep
    // picture 70 throughout.
    for (int dir = 0; dir < 8; ++dir) {
        SCOPED_TRACE(dir);
        world.actors.Actors[standing].Dir = dir;
        Build();
        std::vector<DrawQuad> sprites;
        for (const DrawQuad& q : state.quads)
            if (q.shape == DrawQuad::Shape::Billboard)
                sprites.push_back(q);
        ASSERT_EQ(sprites.size(), 2u);
        EXPECT_EQ(sprites[0].Texture, 60 + views[dir]);
        EXPECT_FLOAT_EQ(sprites[0].X1, 4.5f);
        EXPECT_EQ(sprites[1].Texture, 70);
    }
    const auto& list = world.actors.Actors;
    EXPECT_TRUE(list[standing].Flags & kActorVisible);
    // ViewDistance is the squared distance: 3 * 3 = 9 for the standing actor, 2 * 2 + 1 * 1 = 5
    // for the body.
    EXPECT_FLOAT_EQ(list[standing].ViewDistance, 9.0f);
    EXPECT_FLOAT_EQ(list[body].ViewDistance, 5.0f);
    EXPECT_FALSE(list[vanished].Flags & kActorVisible);
    EXPECT_FALSE(list[hidden].Flags & kActorVisible);
    EXPECT_TRUE(list[removed].Flags & kActorVisible) << "a removed slot is left alone";
    // Seen from the side: the viewer north of an actor that faces east sees
    // its left side.
    PlacePlayer(world, 4.5f, 1.5f, 270);
    world.actors.Actors[standing].Dir = kDirEast;
    Build();
    bool drawn = false;
    for (const DrawQuad& q : state.quads) {
        if (q.shape == DrawQuad::Shape::Billboard && q.X1 == 4.5f) {
            EXPECT_EQ(q.Texture, 60 + 2);
            drawn = true;
        }
    }
    EXPECT_TRUE(drawn);
}

} // namespace
} // namespace velmora
