// The actors of the shareware set through the real engine's play loop,
// headless (a fake clock of 14 ms a pass), from a fixed point of the
// program's random sequence so that every run plays the same.
#include "actors/modActors.h"
#include "app/frmGame.h"
#include "core/FrameClock.h"
#include "core/modGlobal.h"
#include "tests/support/EngineHarness.h"
#include "world/modPlayer.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace velmora {
namespace {

constexpr char kSet[] = "wolf3d-shareware-1.4";

std::unique_ptr<test::EngineHarness> StartMap(const std::string& folder, const std::string& script,
                                              int map, int skill) {
    test::HarnessOptions options;
    options.map = map;
    options.skill = skill;
    auto h = std::make_unique<test::EngineHarness>(folder, script, options);
    h->RunPasses(1); // the fade-in
    // The game window's world outlives a harness: no god mode from a test before.
    h->World().player.GodMode = false;
    ResetRandom();
    return h;
}

void Teleport(World& world, float x, float y, int angle) {
    Camera& c = world.player.camera;
    c.PosX = x;
    c.PosY = y;
    c.Angle = angle;
    SetCamera(world);
    const int code = world.map.Plane0At(c.TileX, c.TileY);
    if (code >= kFirstAreaCode)
        world.player.PlayerArea = code - kFirstAreaCode;
    ConnectAreas(world);
}

// The live actor of the class standing at (or walking into) the cell.
int ActorAt(const World& world, const std::string& className, int x, int y) {
    for (int s = 1; s <= world.actors.Count(); ++s) {
        const Actor& a = world.actors.Actors[s];
        if (world.definition->Classes[a.Class].Name == className && a.TileX == x && a.TileY == y)
            return s;
    }
    return 0;
}

const Actor& A(test::EngineHarness& h, int slot) {
    return h.World().actors.Actors[slot];
}

// The actor codes of the map's info plane that a difficulty places, counted
// from the published code ranges: guards, officers, SS and dogs, four
// directions each for standing and patrolling, one set per difficulty
// (baby and easy share the first), plus the mutants and the bosses.
int PlacedActorCodes(const LevelMap& map, int skill) {
    const int firstCodes[3] = {108, 144, 180};
    const int mutantCodes[3] = {216, 234, 252};
    int count = 0;
    for (int cell = 0; cell < map.CellCount(); ++cell) {
        const int v = map.PlaneValue(1, cell);
        for (int d = 0; d <= std::max(0, skill - 1); ++d) {
            const int first = firstCodes[d];
            const bool standing = v >= first && v < first + 16;       // guards, officers
            const bool ssAndDogs = v >= first + 18 && v < first + 34; // SS, dogs
            const bool mutants = v >= mutantCodes[d] && v < mutantCodes[d] + 8;
            if (standing || ssAndDogs || mutants)
                ++count;
        }
        count += v >= 214 && v <= 215 ? 1 : 0; // bosses
    }
    return count;
}

TEST(ShareWareActors, FirstMapKillTotalCountsTheDifficultysCodes) {
    VELMORA_REQUIRE_GAMEDATA(folder, kSet);
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    std::set<int> totals;
    for (int skill = 0; skill < DifficultyCount; ++skill) {
        SCOPED_TRACE(skill);
        auto h = StartMap(folder, script, 0, skill);
        const World& world = h->World();
        const int expected = PlacedActorCodes(world.map, skill);
        EXPECT_GT(expected, 0);
        EXPECT_EQ(world.counters.KillTotal, expected);
        int live = 0;
        for (int s = 1; s <= world.actors.Count(); ++s)
            live += world.actors.Actors[s].HitPoints > 0 ? 1 : 0;
        EXPECT_EQ(live, expected); // the dead guards lying about are not counted
        totals.insert(world.counters.KillTotal);
    }
    // Baby and easy place the same set; medium and hard add to it.
    EXPECT_EQ(totals.size(), 3u);
}

// The shipped scripts give every actor of every map of both sets a class:
// at the hardest difficulty each placed code becomes a counted actor.
TEST(ShareWareActors, EveryPlacedActorOfBothSetsSpawns) {
    struct Set {
        const char* folder;
        const char* script;
        int maps;
    };
    for (const Set set : {Set{kSet, "WL1.zpk", 10}, Set{"sod-demo", "SDM.zpk", 2}}) {
        const std::string folder = test::GameDataFolder(set.folder);
        const std::string script = test::ScriptPath(set.script);
        if (folder.empty() || script.empty())
            continue;
        auto h = StartMap(folder, script, 0, 3);
        World& world = h->World();
        for (int map = 0; map < set.maps; ++map) {
            SCOPED_TRACE(testing::Message() << set.folder << " map " << map + 1);
            world.player.CurrentMap = map;
            ASSERT_TRUE(SetupGameLevel(world));
            EXPECT_EQ(world.counters.KillTotal, PlacedActorCodes(world.map, 3));
            EXPECT_GT(world.counters.KillTotal, 0);
        }
    }
}

class FirstMapActors : public ::testing::Test {
  protected:
    void SetUp() override {
        VELMORA_REQUIRE_GAMEDATA(folder, kSet);
        VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
        h = StartMap(folder, script, 0, 3);
    }
    World& world() { return h->World(); }
    std::unique_ptr<test::EngineHarness> h;
};

// The two guards of the room south of the start: the player in the
// corridor that joins it makes a noise and goes back into the start room,
// whose door is closed. The guards react after their reaction time, chase,
// open the door and shoot.
TEST_F(FirstMapActors, AlertedGuardsReactChaseOpenTheDoorAndShoot) {
    const int guard = ActorAt(world(), "Guard", 39, 61);
    ASSERT_GT(guard, 0);
    Teleport(world(), 34.5f, 58.5f, 270);
    world().player.MadeNoise = true;
    DoActors(world(), 14); // the pass in which the noise is heard
    const int reaction = A(*h, guard).Reaction;
    EXPECT_GE(reaction, 14);
    EXPECT_LE(reaction, RoundEven(64 * 14.285714f));
    EXPECT_EQ(A(*h, guard).Slot, s_stand);

    Teleport(world(), 29.5f, 57.5f, 0);
    const int door = world().map.TileCode[world().map.Cell(32, 57)];
    ASSERT_EQ(world().doors.Doors[door].State, kDoorClosed);
    int waited = 0;
    while (A(*h, guard).Slot == s_stand && waited < 2000) {
        h->RunPasses(1);
        waited += FrameClock().FrameTics;
    }
    EXPECT_EQ(A(*h, guard).Slot, s_chase);
    EXPECT_GE(waited, reaction);
    EXPECT_LT(waited, reaction + 2 * 14);
    EXPECT_TRUE(A(*h, guard).Flags & kActorAttackMode);

    bool doorOpened = false;
    bool shot = false;
    const int health = world().player.Health;
    h->RunUntil(
        [&] {
            doorOpened = doorOpened || world().doors.Doors[door].State != kDoorClosed;
            for (int s = 1; s <= world().actors.Count(); ++s)
                shot = shot || A(*h, s).Slot == s_shoot;
            return world().player.Health < health;
        },
        3000);
    EXPECT_TRUE(doorOpened);
    EXPECT_TRUE(shot);
    EXPECT_LT(world().player.Health, health);
    EXPECT_EQ(world().playState, kPlaying);
}

// A guard facing south does not notice a quiet player behind it, however
// long the player stands there; in front of it, it does.
TEST_F(FirstMapActors, AGuardFacingAwayDoesNotNoticeAQuietPlayer) {
    const int guard = ActorAt(world(), "Guard", 33, 9);
    ASSERT_GT(guard, 0);
    ASSERT_EQ(A(*h, guard).Dir, kDirSouth);
    Teleport(world(), 36.5f, 8.5f, 180);
    h->RunPasses(150);
    EXPECT_EQ(A(*h, guard).Slot, s_stand);
    EXPECT_EQ(A(*h, guard).Reaction, 0);

    Teleport(world(), 36.5f, 12.5f, 180);
    EXPECT_TRUE(h->RunUntil([&] { return A(*h, guard).Slot == s_chase; }, 100));
}

TEST_F(FirstMapActors, DamageBeforeNoticingCountsDouble) {
    const int guard = ActorAt(world(), "Guard", 33, 9);
    ASSERT_GT(guard, 0);
    ASSERT_EQ(A(*h, guard).HitPoints, 25);
    DamageActor(world(), guard, 10);
    EXPECT_EQ(A(*h, guard).HitPoints, 5);
    EXPECT_TRUE(A(*h, guard).Flags & kActorAttackMode);
    EXPECT_EQ(A(*h, guard).Slot, s_pain);
    EXPECT_TRUE(world().player.MadeNoise);
    DamageActor(world(), guard, 3);
    EXPECT_EQ(A(*h, guard).HitPoints, 2);
    const int kills = world().counters.KillCount;
    const int score = world().player.Score;
    DamageActor(world(), guard, 2);
    EXPECT_EQ(A(*h, guard).Slot, s_die);
    EXPECT_EQ(world().counters.KillCount, kills + 1);
    EXPECT_EQ(world().player.Score, score + 100);
    EXPECT_FALSE(A(*h, guard).Flags & kActorShootable);
    // The guard drops its clip where it fell.
    bool clip = false;
    for (int s = 0; s < world().statics.StaticCount; ++s) {
        const StaticObject& object = world().statics.Objects[s];
        clip = clip || (object.Sprite >= 0 && object.CellX == 33 && object.CellY == 9);
    }
    EXPECT_TRUE(clip);
    // The body plays its dying states and stays dead.
    h->RunPasses(60);
    EXPECT_EQ(A(*h, guard).Slot, s_dead);
}

// The dog in the room east of the big hall: alerted, it chases the player standing close
// by, zig-zagging, and bites.
TEST_F(FirstMapActors, ADogZigZagsAndBites) {
    const int dog = ActorAt(world(), "Dog", 44, 34);
    ASSERT_GT(dog, 0);
    Teleport(world(), 50.5f, 33.5f, 180);
    FirstSighting(world(), dog);
    std::set<int> dirs;
    bool bit = false;
    const int health = world().player.Health;
    h->RunUntil(
        [&] {
            dirs.insert(A(*h, dog).Dir);
            bit = bit || A(*h, dog).Slot == s_bite;
            return bit && world().player.Health < health;
        },
        2000);
    EXPECT_TRUE(bit);
    EXPECT_LT(world().player.Health, health);
    bool diagonal = false;
    for (const int d : dirs)
        diagonal = diagonal || (d >= 0 && d < 8 && d % 2 == 1);
    EXPECT_TRUE(diagonal) << "the dog never moved diagonally";
}

// The three dogs of the room behind the door at (50, 44) cannot open it:
// chasing the player on the other side they wait at the closed door.
TEST_F(FirstMapActors, DogsWaitAtAClosedDoor) {
    const int dog = ActorAt(world(), "Dog", 55, 43);
    ASSERT_GT(dog, 0);
    const int door = world().map.TileCode[world().map.Cell(50, 44)];
    ASSERT_EQ(world().map.TileKind[world().map.Cell(50, 44)], kTileDoor);
    Teleport(world(), 48.5f, 44.5f, 0);
    FirstSighting(world(), dog);
    h->RunPasses(400);
    EXPECT_EQ(A(*h, dog).Slot, s_chase);
    EXPECT_EQ(world().doors.Doors[door].State, kDoorClosed);
    EXPECT_GE(A(*h, dog).TileX, 51);
    EXPECT_LE(A(*h, dog).TileX, 52) << "the dog should have come to the door";
}

// The patrolling guard west of the hall walks west onto the arrow at
// (2, 33) and turns south.
TEST_F(FirstMapActors, APatrolFollowsTheTurnArrows) {
    const int guard = ActorAt(world(), "Guard", 6, 33);
    ASSERT_GT(guard, 0);
    ASSERT_EQ(A(*h, guard).Slot, s_path);
    ASSERT_EQ(world().map.PlaneValue(1, world().map.Cell(2, 33)), 96);
    EXPECT_TRUE(h->RunUntil([&] { return A(*h, guard).TileY > 33; }, 3000));
    EXPECT_EQ(A(*h, guard).TileX, 2);
    EXPECT_EQ(A(*h, guard).Dir, kDirSouth);
    EXPECT_EQ(A(*h, guard).Slot, s_path);
}

// Hans Grosse, the boss of the shareware episode: killed, he falls, the
// view turns to him from at least 1.25 cells away, the fall is shown again
// and the episode is won.
TEST(ShareWareActors, KillingTheBossRunsTheDeathCamAndWinsTheEpisode) {
    VELMORA_REQUIRE_GAMEDATA(folder, kSet);
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    auto h = StartMap(folder, script, 8, 2);
    World& world = h->World();
    const int boss = ActorAt(world, "Hans Grosse", 34, 14);
    ASSERT_GT(boss, 0);
    EXPECT_EQ(world.counters.KillTotal, 1);
    Teleport(world, 34.5f, 20.5f, 90);
    DamageActor(world, boss, 100000);
    EXPECT_EQ(world.counters.KillCount, 1);
    const float startX = world.player.camera.PosX;
    const float startY = world.player.camera.PosY;
    ASSERT_TRUE(h->RunUntil([&] { return world.counters.VictoryActive; }, 500));
    EXPECT_EQ(world.player.PlayerState, kPlayerDeathCam);
    EXPECT_EQ(A(*h, boss).Slot, s_deathcam);
    const Camera& c = world.player.camera;
    const float dx = A(*h, boss).X - c.PosX;
    const float dy = A(*h, boss).Y - c.PosY;
    EXPECT_GE(std::sqrt(dx * dx + dy * dy), 1.25f);
    // Facing the body: the view direction points at it.
    EXPECT_GT((c.DirX * dx + c.DirY * dy) / std::sqrt(dx * dx + dy * dy), 0.99f);
    EXPECT_TRUE(std::fabs(c.PosX - startX) < 2.0f && std::fabs(c.PosY - startY) < 6.0f);
    h->RunUntil([] { return false; }, 500);
    EXPECT_EQ(world.playState, kVictorious);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// The guards of the first map in the 3D view: from inside the room south of
// the start, the guard at (39, 61) faces the viewer. Its billboard covers the
// centre of the view; with its sprite hidden the wall behind shows there.
// VELMORA_SCREENSHOTS=folder keeps the pictures for a look.
TEST(ShareWareActors, GuardsStandInTheViewAsBillboards) {
    VELMORA_REQUIRE_GAMEDATA(folder, kSet);
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    auto h = StartMap(folder, script, 0, 3);
    World& world = h->World();
    const int guard = ActorAt(world, "Guard", 39, 61);
    ASSERT_GT(guard, 0);
    const char* keep = std::getenv("VELMORA_SCREENSHOTS");
    auto shoot = [&](const std::string& name) {
        h->RunPasses(1);
        if (keep)
            h->SavePng(std::string(keep) + "/" + name + ".png");
        return h->ReadPixels();
    };
    // Stand still: no noise, the guards keep their places for the pictures.
    world.player.GodMode = true;
    Teleport(world, 33.5f, 61.5f, 0);
    const auto withGuard = shoot("guard-front");
    EXPECT_TRUE(A(*h, guard).Flags & kActorVisible);
    EXPECT_NEAR(A(*h, guard).ViewDistance, 36.0f, 1.0f);
    const int sprite = world.definition->Classes[A(*h, guard).Class].States[s_stand][0].Sprite;
    world.definition->Classes[A(*h, guard).Class].States[s_stand][0].Sprite = -1;
    const auto withoutGuard = shoot("guard-hidden");
    world.definition->Classes[A(*h, guard).Class].States[s_stand][0].Sprite = sprite;
    EXPECT_FALSE(A(*h, guard).Flags & kActorVisible);
    // The centre column, from the horizon down, holds the guard.
    const int width = 640;
    int differing = 0;
    for (int y = 150; y < 185; ++y) {
        const std::size_t i = (static_cast<std::size_t>(y) * width + 320) * 4;
        differing += withGuard[i] != withoutGuard[i] || withGuard[i + 1] != withoutGuard[i + 1];
    }
    EXPECT_GT(differing, 25);
    // More pictures for the eye: the room at the top of the map, its guards
    // seen from the side, and the start with the dead guard by the door.
    Teleport(world, 30.5f, 11.5f, 15);
    shoot("top-room");
    Teleport(world, 36.5f, 11.5f, 0);
    shoot("guard-side");
    Teleport(world, 29.5f, 57.5f, 0);
    shoot("start");

    // A replay that draws nothing still knows which actors are in sight,
    // as their shots' odds depend on it.
    GameWindowOptions().skipDrawing = true;
    Teleport(world, 33.5f, 61.5f, 0);
    h->RunPasses(1);
    EXPECT_TRUE(A(*h, guard).Flags & kActorVisible);
    Teleport(world, 33.5f, 61.5f, 180);
    h->RunPasses(1);
    EXPECT_FALSE(A(*h, guard).Flags & kActorVisible);
    GameWindowOptions().skipDrawing = false;
}

} // namespace
} // namespace velmora
