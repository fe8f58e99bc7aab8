/*
 * Drives the player code on a small walled room and checks position, angle, play state and sounds
 * after each call. Tests either set the input flags and run ControlMovement, UseAction or
 * PlayerThink for some milliseconds, or write a position into the camera and ask TryMove about it.
 * Angles are whole degrees counted counter-clockwise from east, while y grows to the south. World
 * and services are shared by the steps of one test, so later steps start from what earlier ones
 * left and reset the flags, sounds or states they depend on.
 */
#include "tests/world/WorldFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::BuildLevel;
using test::PlacePlayer;
using test::RecordingServices;

class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world.services = &services;
        // The dots are floor of area 0 and b is another area. That difference decides which exit
        // the switch S at (7, 3) gives to a player standing west of it.
        BuildLevel(world, {
                              "########",
                              "#......#",
                              "#......#",
                              "#...bbbS",
                              "########",
                          });
        PlacePlayer(world, 2.5f, 2.5f, 0);
    }
    const Camera& camera() const { return world.player.camera; }
    World world;
    RecordingServices services;
};

TEST_F(PlayerTest, SpawnFacesTheMapDirectionAndTakesTheCellsArea) {
    // Map directions run clockwise from north, angles counter-clockwise from east, so the angle is
    // 90 - 90 * direction, wrapped: direction 2 gives -90, which is 270.
    const struct { int direction, angle; } cases[] = {{0, 90}, {1, 0}, {2, 270}, {3, 180}};
    for (const auto& c : cases) {
        SpawnPlayer(world, 3, 1, c.direction);
        EXPECT_EQ(camera().Angle, c.angle);
        EXPECT_FLOAT_EQ(camera().PosX, 3.5f);
        EXPECT_FLOAT_EQ(camera().PosY, 1.5f);
    }
    // 90 degrees is north, toward smaller y.
    SpawnPlayer(world, 3, 1, 0);
    EXPECT_NEAR(camera().DirX, 0.0f, 1e-5);
    EXPECT_NEAR(camera().DirY, -1.0f, 1e-5);
    EXPECT_NEAR(camera().PlaneX, -0.66913f, 1e-4);
    EXPECT_EQ(world.player.PlayerArea, 0);
    EXPECT_TRUE(AreaReachable(world, 0));
}

TEST_F(PlayerTest, TurnKeepsAWholeDegreeRoundingHalvesToEven) {
    const struct {
        int from;
        float delta;
        int to;
    } cases[] = {{10, 0.4f, 10},  {10, 0.5f, 10}, {11, 0.5f, 12}, {10, -1.6f, 8},
                 {1, -2.0f, 359}, {359, 1.5f, 0}, {358, 2.6f, 1}};
    for (const auto& c : cases) {
        PlacePlayer(world, 2.5f, 2.5f, c.from);
        Turn(world, c.delta);
        EXPECT_EQ(camera().Angle, c.to) << c.from << " + " << c.delta;
    }
    // At 20 ms a pass turns 2 degrees clockwise.
    PlacePlayer(world, 2.5f, 2.5f, 45);
    world.input.Right = true;
    ControlMovement(world, 20);
    EXPECT_EQ(camera().Angle, 43);
}

// A held turn key turns 0.1 degree per millisecond (0.2 running) whatever
// the frame rate: the parts of a degree that each pass cannot show are
// carried to the next pass, not rounded away.
TEST_F(PlayerTest, HeldTurnKeysTurnAtOneSpeedAtEveryFrameRate) {
    const struct {
        int passMs;
        bool left;
        bool run;
        int heldMs;
        // Left for 4200 ms is 420 degrees: 90 + 420 = 510, less 360 is 150. Right running for 900
        // ms is 180 degrees: 90 - 180 = -90, which is 270. At 2 ms a pass is worth only 0.2
        // degree, so rounding each pass by itself would never turn at all.
        int angle; // from 90
    } cases[] = {
        {1, true, false, 4200, 150},   {2, true, false, 4200, 150},
        {3, true, false, 4200, 150},   {7, true, false, 4200, 150},
        {14, true, false, 4200, 150},  {25, true, false, 4200, 150},
        {2, false, false, 3600, 90},   {2, true, true, 1800, 90},
        {4, false, true, 900, 270},    {3, false, false, 60, 84},
    };
    for (const auto& c : cases) {
        PlacePlayer(world, 2.5f, 2.5f, 90);
        world.input = {};
        world.input.Left = c.left;
        world.input.Right = !c.left;
        world.input.Run = c.run;
        // Each held time is a whole multiple of its pass length, so the passes add up to exactly
        // that time.
        for (int held = 0; held < c.heldMs; held += c.passMs)
            ControlMovement(world, c.passMs);
        EXPECT_EQ(camera().Angle, c.angle)
            << c.passMs << " ms passes, " << (c.left ? "left" : "right") << (c.run ? " running" : "");
    }
}

TEST_F(PlayerTest, WalkingIntoAWallAtAnAngleSlidesAlongIt) {
    PlacePlayer(world, 5.5f, 2.0f, 30); // north-east-ish, toward the east wall
    world.input.Forward = true;
    for (int i = 0; i < 200; ++i)
        ControlMovement(world, 16);
    // Stopped by the east wall (x = 7) at the half size, kept sliding north
    // until the north wall (y = 1).
    EXPECT_LT(camera().PosX, 7.0f - kHalfSize);
    EXPECT_GT(camera().PosX, 7.0f - kHalfSize - 0.05f);
    EXPECT_LT(camera().PosY, 1.0f + kHalfSize + 0.05f);
    EXPECT_GE(camera().PosY, 1.0f + kHalfSize);
    EXPECT_GE(services.Count(st_hitwall), 1);
    // While another sound plays the bump is silent.
    services.sounds.clear();
    // Forward is still held against the wall, so this pass bumps again and only the playing sound
    // keeps it quiet.
    services.soundPlaying = true;
    ControlMovement(world, 16);
    EXPECT_EQ(services.Count(st_hitwall), 0);
}

// TryMove judges the position already written to the camera, so the caller stores the wanted place
// first and must deal with a refusal itself.
TEST_F(PlayerTest, TheBoxTouchesAWallOnlyFromItsEdge) {
    // The wall column x = 7 begins at 7.0.
    world.player.camera.PosX = 7.0f - kHalfSize;
    world.player.camera.PosY = 2.5f;
    EXPECT_FALSE(TryMove(world));
    world.player.camera.PosX = 7.0f - kHalfSize - 0.001f;
    EXPECT_TRUE(TryMove(world));
    // A successful move also brings the cell up to date; PlacePlayer had left it at column 2.
    EXPECT_EQ(camera().TileX, 6);
    // Solid objects block like walls.
    world.map.Blocker[world.map.Cell(3, 2)] = kSolidBlocker;
    // The centre is still in column 2, but the right edge of the box reaches into column 3.
    world.player.camera.PosX = 2.7f;
    EXPECT_FALSE(TryMove(world));
}

TEST_F(PlayerTest, StrafingMovesSidewaysAndTheStrafeButtonTurnsTurningIntoIt) {
    PlacePlayer(world, 3.5f, 2.5f, 0); // east
    world.input.StrafeRight = true;
    ControlMovement(world, 10);
    EXPECT_FLOAT_EQ(camera().PosX, 3.5f);
    // Movement is 2 units per millisecond, so 10 ms gives 20, scaled by kStepFactor.
    EXPECT_NEAR(camera().PosY, 2.5f + 20 * kStepFactor, 1e-6) << "right of east is south";
    world.input.StrafeRight = false;
    world.input.Strafe = true;
    world.input.Left = true;
    ControlMovement(world, 10);
    EXPECT_EQ(camera().Angle, 0);
    // Strafing left for the same time undoes the step to the right exactly, and the angle has not
    // moved.
    EXPECT_NEAR(camera().PosY, 2.5f, 1e-6);
    // Backward is slower than forward; running doubles the speed.
    world.input = PlayerInput{};
    world.input.Backward = true;
    ControlMovement(world, 10);
    EXPECT_NEAR(camera().PosX, 3.5f - 20 * kBackStepFactor, 1e-6);
    world.input = PlayerInput{};
    world.input.Forward = true;
    world.input.Run = true;
    const float before = camera().PosX;
    ControlMovement(world, 1);
    // One millisecond at the doubled speed is 4 units instead of 2.
    EXPECT_NEAR(camera().PosX - before, 4 * kStepFactor, 1e-6);
    // Mouse movement adds to the same accumulators and is consumed.
    world.input = PlayerInput{};
    world.input.MouseMoveX = 20.0f;
    ControlMovement(world, 10);
    // 20 units of mouse movement to the right turn one degree clockwise, from 0 to 359. The value
    // must then be cleared, or the next pass would turn again with the mouse at rest.
    EXPECT_EQ(camera().Angle, 359);
    EXPECT_EQ(world.input.MouseMoveX, 0.0f);
}

TEST_F(PlayerTest, UseExaminesTheCellInFrontOfTheFacing) {
    const struct {
        int angle, dx, dy, facing;
    } cases[] = {{45, 1, 0, 1},   {0, 1, 0, 1},    {46, 0, -1, 0}, {90, 0, -1, 0}, {135, 0, -1, 0},
                 {136, -1, 0, 3}, {225, -1, 0, 3}, {226, 0, 1, 2}, {315, 0, 1, 2}};
    for (const auto& c : cases) {
        world.player.camera.Angle = c.angle;
        // The angle was written directly, so the values derived from it must be renewed before the
        // camera is used.
        SetCamera(world);
        // Facing starts at -1, outside 0 to 3, so a result that was never written fails the check.
        int x = 0, y = 0, facing = -1;
        FacingCell(camera(), x, y, facing);
        EXPECT_EQ(x - camera().TileX, c.dx) << c.angle;
        EXPECT_EQ(y - camera().TileY, c.dy) << c.angle;
        EXPECT_EQ(facing, c.facing) << c.angle;
    }
}

TEST_F(PlayerTest, TheElevatorSwitchWorksOnlyFacingEastOrWestOnANewPress) {
    PlacePlayer(world, 6.5f, 3.5f, 0);
    world.input.Use = true;
    world.input.UseBefore = true; // held from before
    UseAction(world);
    EXPECT_EQ(world.playState, kPlaying);
    world.input.UseBefore = false;
    UseAction(world);
    EXPECT_EQ(world.playState, kCompleted);
    // The used switch moves on to the next tile code, which is why the later steps put
    // kElevatorSwitch back before using it again.
    EXPECT_EQ(world.map.TileCode[world.map.Cell(7, 3)], kElevatorSwitch + 1);
    EXPECT_EQ(services.Count(st_leveldone), 1);
    // From a floor of area 0 (code 107) the switch is the secret exit.
    world.map.TileCode[world.map.Cell(7, 3)] = kElevatorSwitch;
    // This is the floor under the player, not under the switch: the cell stood on chooses between
    // the normal and the secret exit.
    world.map.MapPlanes[0][world.map.Cell(6, 3)] = kFirstAreaCode;
    // UseAction marks the press as used, so each further press in this test has to be made new by
    // hand.
    world.input.UseBefore = false;
    UseAction(world);
    EXPECT_EQ(world.playState, kSecretExit);
    // With nothing to use in front the player grunts.
    world.map.TileCode[world.map.Cell(7, 3)] = kElevatorSwitch;
    world.playState = kPlaying;
    PlacePlayer(world, 3.5f, 2.5f, 0);
    services.sounds.clear();
    world.input.UseBefore = false;
    UseAction(world);
    EXPECT_EQ(world.playState, kPlaying);
    EXPECT_EQ(services.Count(st_donothing), 1);
}

TEST_F(PlayerTest, UseOpensADoorOncePerPress) {
    BuildLevel(world, {
                          "#####",
                          "#a|b#",
                          "#####",
                      });
    PlacePlayer(world, 1.5f, 1.5f, 0);
    world.input.Use = true;
    UseAction(world);
    // Doors are numbered from 1 here, so the single door of this map is entry 1.
    EXPECT_EQ(world.doors.Doors[1].State, kDoorOpening);
    EXPECT_TRUE(world.input.UseBefore) << "the press is used up";
    UseAction(world);
    EXPECT_EQ(world.doors.Doors[1].State, kDoorOpening);
}

TEST_F(PlayerTest, DamageIsQuarteredOnTheEasiestDifficultyOfNormalGames) {
    const struct {
        // A quarter of 10 is 2.5, cut to 2, which leaves 98. Game type 2 takes the full 10 even on
        // difficulty 0.
        int gameType, difficulty, health;
    } cases[] = {{0, 0, 98}, {1, 0, 98}, {2, 0, 90}, {0, 1, 90}};
    for (const auto& c : cases) {
        world.gameType = c.gameType;
        world.player.Difficulty = c.difficulty;
        world.player.Health = 100;
        TakeDamage(world, 10, 4);
        EXPECT_EQ(world.player.Health, c.health);
        EXPECT_EQ(world.player.LastAttacker, 4);
    }
    world.player.GodMode = true;
    TakeDamage(world, 500, 1);
    EXPECT_EQ(world.playState, kPlaying);
    world.player.GodMode = false;
    // The damage is far more than the health left, so this also shows that health stops at 0.
    TakeDamage(world, 500, 1);
    EXPECT_EQ(world.player.Health, 0);
    EXPECT_EQ(world.playState, kDied);
}

TEST_F(PlayerTest, ScorePassingTwoThresholdsGivesTwoLivesUpToTheMaximum) {
    world.player.Score = 0;
    world.player.NextExtraLife = 40000;
    world.player.Lives = 3;
    // 85000 passes 40000 and 80000, two lives and two sounds, and the next threshold becomes
    // 120000.
    GivePoints(world, 85000);
    EXPECT_EQ(world.player.Lives, 5);
    EXPECT_EQ(world.player.NextExtraLife, 120000);
    EXPECT_EQ(services.Count(st_1up), 2);
    world.player.Lives = 9;
    // The score reaches 125000 and passes 120000, but 9 lives is the most the player can hold.
    GivePoints(world, 40000);
    EXPECT_EQ(world.player.Lives, 9);
    GivePoints(world, -1000000);
    EXPECT_EQ(world.player.Score, 0);
}

TEST_F(PlayerTest, DyingCostsALifeAndANewLifeStartsFresh) {
    world.player.Lives = 1;
    world.player.Health = 0;
    world.player.Keys = 3;
    world.player.Score = 1234;
    // True means play goes on. The last life in reserve may still be used: 1 becomes 0 and the
    // game continues; only the next death, down to -1, returns false.
    EXPECT_TRUE(PlayerDied(world));
    EXPECT_EQ(world.player.Lives, 0);
    EXPECT_EQ(world.player.Health, 100);
    EXPECT_EQ(world.player.Ammo, 8);
    EXPECT_EQ(world.player.Keys, 0u);
    EXPECT_EQ(world.player.Score, 1234);
    EXPECT_EQ(services.Count(st_playerdeath), 1);
    EXPECT_FALSE(PlayerDied(world));
    EXPECT_EQ(world.player.Lives, -1);
}

TEST_F(PlayerTest, TheDeathTurnFacesTheKillerTheShorterWay) {
    class Killer : public RecordingServices {
      public:
        bool ActorPosition(int actor, float& x, float& y) override {
            x = 2.5f;
            y = 0.5f; // due north of the player
            return true;
        }
        // A fixed frame time of 50 ms makes the turn repeatable, 7 degrees a frame.
        int NextFrame() override { return 50; }
        void DrawFrame(World& w) override { angles.push_back(w.player.camera.Angle); }
        std::vector<int> angles;
    } killer;
    world.services = &killer;
    world.player.Lives = 2;
    world.player.camera.Angle = 350;
    world.player.LastAttacker = 1;
    PlayerDied(world);
    ASSERT_FALSE(killer.angles.empty());
    // From 350 to 90 is 100 degrees counter-clockwise and 260 the other way. Steps of 7 reach 88
    // and would then pass the target, so the last one is cut short.
    EXPECT_EQ(killer.angles.back(), 90);
    // Counter-clockwise through 0: 357, 4, 11, ...
    EXPECT_EQ(killer.angles.front(), 357);
    EXPECT_EQ(killer.angles[1], 4);
}

TEST_F(PlayerTest, BlockingPickupsAreOfferedAndShootableActorsBlockWithinOneCell) {
    class Offers : public RecordingServices {
      public:
        // Only notes the slot, so the gate is offered without ending the level.
        void GetBonus(World&, int slot) override { offered.push_back(slot); }
        bool ActorShootable(int actor) override { return shootable; }
        bool ActorPosition(int actor, float& x, float& y) override {
            x = 4.5f;
            y = 2.5f;
            return true;
        }
        std::vector<int> offered;
        bool shootable = true;
    } offers;
    world.services = &offers;
    // An exit gate: solid and a pick-up; bumping into it offers it and
    // refuses the move.
    SpawnStaticOfClass(world, 3, 1, 0, 5, oc_exitgate);
    world.player.camera.PosX = 3.2f;
    world.player.camera.PosY = 1.5f;
    EXPECT_FALSE(TryMove(world));
    ASSERT_EQ(offers.offered.size(), 1u);
    EXPECT_EQ(offers.offered[0], 0);
    // An actor in (4, 2): blocks while shootable and closer than one cell
    // on both axes.
    world.map.Blocker[world.map.Cell(4, 2)] = -1;
    // 4.5 - 3.6 = 0.9 on x and 0 on y, both under one cell.
    world.player.camera.PosX = 3.6f;
    world.player.camera.PosY = 2.5f;
    EXPECT_FALSE(TryMove(world));
    world.player.camera.PosX = 3.4f;
    EXPECT_TRUE(TryMove(world)) << "1.1 cells away";
    offers.shootable = false;
    world.player.camera.PosX = 3.6f;
    EXPECT_TRUE(TryMove(world)) << "a dead actor does not block";
}

TEST_F(PlayerTest, TheVictoryCellStartsTheVictory) {
    BuildLevel(world, {
                          "#####",
                          "#.V.#",
                          "#####",
                      });
    PlacePlayer(world, 1.5f, 1.5f, 0);
    world.player.camera.PosX = 2.5f;
    // Entering the cell only raises the flag; the play state changes later, in PlayerThink.
    EXPECT_TRUE(TryMove(world));
    EXPECT_TRUE(world.counters.VictoryActive);
    // Without a victory run the next pass ends the game won.
    PlayerThink(world, 16);
    EXPECT_EQ(world.playState, kVictorious);
}

// The victory turn runs at 3 degrees per tic of 1/70 s toward south at any
// frame rate, never past it.
TEST_F(PlayerTest, TheVictorySpinTurnsAtOneSpeedAtEveryFrameRate) {
    GameDefinition game;
    // One run state is enough for a victory run to exist, so PlayerThink turns the player instead
    // of ending the game at once.
    game.Classes.resize(BJRunClass + 1);
    game.Classes[BJRunClass].States[s_bjrun].push_back(ActorState{});
    world.definition = &game;
    world.counters.VictoryActive = true;
    const struct {
        int passMs;
        int spunMs;
        int angle; // from 90; Floor(ms * 3 / 14.285714) degrees
    } cases[] = {{1, 510, 197}, {3, 510, 197}, {5, 510, 197}, {14, 504, 195}, {2, 2000, 270}};
    for (const auto& c : cases) {
        PlacePlayer(world, 2.5f, 2.5f, 90);
        world.player.VictoryTargetY = -1;
        for (int spun = 0; spun < c.spunMs; spun += c.passMs)
            PlayerThink(world, c.passMs);
        EXPECT_EQ(camera().Angle, c.angle) << c.passMs << " ms passes";
    }
    // game ends with this function while world lives on in the fixture, so the pointer must not
    // stay behind.
    world.definition = nullptr;
}

} // namespace
} // namespace velmora
