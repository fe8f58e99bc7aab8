// The think and action routines and their primitives on small levels:
// sight, the line of sight through doors, walking, the direction choosers,
// the shooting and biting odds, turn arrows and the fatal messages.
#include "tests/actors/ActorFixture.h"
#include "world/modDoors.h"

#include <cmath>

namespace velmora {
namespace {

using test::ActorLevel;
using test::FixtureScript;
using test::Script;

// The guard is the plain case: the sniper differs from it in aim and reaction time, the dog in
// speed, doors and attack. Its second s_shoot state holds A_Shoot, but the odds tests call
// A_ShootAction directly and don't wait for the animation to get there.
const std::string kGuard = Script(
    {"actor Guard", "spawnstand gd_baby 108", "spawnpatrol gd_baby 112", "hitpoints 25 25 25 25",
     "reactiontime 64", "addsound as_shoot 2", "addstate s_stand 0 true 0 T_Stand",
     "addstate s_path 8 true 20 T_Path", "addstate s_path 8 true 5", "addstate s_shoot 17 false 20",
     "addstate s_shoot 18 false 20 A_Shoot", "addstate s_chase 8 true 10 T_Chase",
     "addstate s_chase 8 true 3", "addstate s_die 20 false 15", "addstate s_dead 22 false 0",
     "end"});
// Has no s_path state, so the tests only spawn it standing. The reactiontime of 0 and goodshot are
// what ReactionTimeZeroIsOneTic and the hit table rely on.
const std::string kSniper =
    Script({"actor Sniper", "spawnstand gd_baby 140", "goodshot", "reactiontime 0",
            "addstate s_stand 0 true 0 T_Stand", "addstate s_shoot 18 false 20 A_Shoot",
            "addstate s_chase 8 true 10 T_Chase", "addstate s_die 20 false 15",
            "addstate s_dead 22 false 0", "end"});
// Has s_path but no s_stand, so it has to be spawned with SpawnPatrol. It attacks through s_bite,
// which is the slot the chase test waits for.
const std::string kDog =
    Script({"actor Dog", "spawnpatrol gd_baby 150", "cannotopendoors", "chasespeed 3000",
            "addstate s_path 1 true 20 T_Path", "addstate s_bite 2 false 10",
            "addstate s_bite 3 false 10 A_Bite", "addstate s_chase 4 true 10 T_Chase",
            "addstate s_die 5 false 15", "addstate s_dead 6 false 0", "end"});

// The three classes share one script; tests find them by name through Class(), so the order of the
// blocks does not matter.
const std::string kScript = FixtureScript({kGuard, kSniper, kDog});

// The floor covers x 1 to 14 and y 1 to 5. The first row is y = 0 and the north side, so going
// north lowers y.
const std::vector<std::string> kHall = {
    "################", "#..............#", "#..............#", "#..............#",
    "#..............#", "#..............#", "################",
};

// Two rooms of areas 0 and 1 joined by a vertical door at (5, 2).
const std::vector<std::string> kRooms = {
    "###########", "#....#bbbb#", "#....|bbbb#", "#....#bbbb#", "###########",
};

// Noticing starts the countdown in Reaction, so after one pass on a fresh level a value above 0
// means the guard noticed. Only the axis it faces decides what is in front: facing south, it sees
// a player at (3.5, 5.5), four columns to the side, because y 5.5 is beyond its own 3.5.
TEST(ActorSight, AnActorNoticesOnlyWhatIsInFrontOfItUnlessTheNoiseIsHeard) {
    struct Case {
        int dir;
        float px, py;
        bool noise;
        bool notices;
    };
    // The guard stands at (7.5, 3.5).
    const Case cases[] = {
        {kDirEast, 3.5f, 3.5f, false, false}, // behind
        {kDirEast, 12.5f, 3.5f, false, true}, // in front
        {kDirEast, 6.5f, 2.5f, false, true},  // behind but within 1.5
        {kDirNorth, 7.5f, 5.5f, false, false}, {kDirNorth, 7.5f, 1.5f, false, true},
        {kDirWest, 12.5f, 1.5f, false, false}, {kDirSouth, 3.5f, 1.5f, false, false},
        {kDirSouth, 3.5f, 5.5f, false, true},  {kDirEast, 3.5f, 3.5f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << c.dir << " at " << c.px << "," << c.py
                                        << (c.noise ? " noise" : ""));
        ActorLevel level(kScript, kHall);
        level.Player(c.px, c.py);
        level.world.player.MadeNoise = c.noise;
        // Spawning takes cell numbers while Player() takes a position, so cell (7, 3) is the point
        // (7.5, 3.5) in the table above.
        const int guard = SpawnStand(level.world, level.Class("Guard"), 7, 3, c.dir);
        DoActor(level.world, guard, 14);
        EXPECT_EQ(level.A(guard).Reaction > 0, c.notices);
    }
}

TEST(ActorSight, ReactionTimeThenChaseAndAmbushIgnoresNoise) {
    ActorLevel level(kScript, kHall);
    level.Player(3.5f, 3.5f);
    level.world.player.MadeNoise = true;
    // Both actors face east with the player to their west and more than 1.5 away, so in the first
    // pass nothing but the noise can alert them.
    const int guard = SpawnStand(level.world, level.Class("Guard"), 7, 3, kDirEast);
    const int ambusher = SpawnStand(level.world, level.Class("Guard"), 9, 3, kDirEast);
    level.A(ambusher).Flags |= kActorAmbush;
    DoActors(level.world, 14);
    const int reaction = level.A(guard).Reaction;
    // The reaction is drawn at random from the class's 64 tics, so only its bounds are checked:
    // one tic, taken as 14 ms, up to all 64 tics in milliseconds.
    EXPECT_GE(reaction, 14);
    EXPECT_LE(reaction, RoundEven(64 * MillisecondsPerTic));
    EXPECT_EQ(level.A(ambusher).Reaction, 0);
    EXPECT_TRUE(level.A(ambusher).Flags & kActorAmbush);
    // The guard's countdown has to run on without the noise that began it. With the noise off, the
    // ambusher's later reaction can come from sight alone.
    level.world.player.MadeNoise = false;
    int ms = 14;
    // Passes of 1 ms measure the countdown exactly. The first pass of 14 ms only set it and took
    // nothing off, hence the 14 subtracted below. The limit of 2000 keeps a guard that never
    // reacts from hanging the test.
    while (level.A(guard).Slot == s_stand && ms < 2000) {
        DoActors(level.world, 1);
        ++ms;
    }
    EXPECT_EQ(ms - 14, reaction);
    EXPECT_EQ(level.A(guard).Slot, s_chase);
    EXPECT_EQ(level.A(guard).Flags & (kActorAttackMode | kActorFirstAttack),
              kActorAttackMode | kActorFirstAttack);
    // The Guard block gives no chasespeed, so this is the speed a class gets without one: 1536 /
    // 65536 = 0.0234375.
    EXPECT_FLOAT_EQ(level.A(guard).Speed, 1536.0f / 65536.0f);
    // Seen, the ambusher drops its ambush and reacts like the others.
    level.A(ambusher).Dir = kDirWest;
    // Only the ambusher is run, so the guard, already chasing, does not move. The turn to the west
    // puts the player in front of it.
    DoActor(level.world, ambusher, 14);
    EXPECT_FALSE(level.A(ambusher).Flags & kActorAmbush);
    EXPECT_GT(level.A(ambusher).Reaction, 0);
}

// The guard's reaction varies from spawn to spawn; a class with 0 must get exactly 14 each time.
// That is why twenty snipers are tried.
TEST(ActorSight, ReactionTimeZeroIsOneTic) {
    ActorLevel level(kScript, kHall);
    level.Player(12.5f, 3.5f);
    for (int i = 0; i < 20; ++i) {
        // The rows repeat from 1 to 5, so later snipers share a cell with earlier ones. That is
        // harmless here, as only the newest one is run.
        const int sniper = SpawnStand(level.world, level.Class("Sniper"), 3, 1 + i % 5, kDirEast);
        DoActor(level.world, sniper, 14);
        EXPECT_EQ(level.A(sniper).Reaction, 14);
    }
}

TEST(ActorSight, TheLineOfSightPassesADoorOnlyWhereItsLeafHasGone) {
    ActorLevel level(kScript, kRooms);
    level.Player(2.5f, 2.5f);
    const int guard = SpawnStand(level.world, level.Class("Guard"), 8, 2, kDirWest);
    // In a door's cell, TileCode holds the door's index in Doors.
    const int door = level.world.map.TileCode[level.world.map.Cell(5, 2)];
    Door& d = level.world.doors.Doors[door];
    // The line crosses the leaf at its middle (y = 2.5): column 32 of 64.
    struct Case {
        int position;
        bool sees;
    };
    // 1024 units of Position move the leaf by one column. At 32 * 1024 columns 0 to 31 are free
    // and column 32 still blocks the line; at 33 * 1024 it is free too. This pins the comparison
    // at the edge.
    for (const Case c : {Case{0, false}, Case{32 * 1024, false}, Case{33 * 1024, true},
                         Case{kDoorFullyOpen, true}}) {
        SCOPED_TRACE(c.position);
        // Only Position is changed and State stays as the level was built, so the result has to
        // follow from how far the leaf has moved.
        d.Position = c.position;
        EXPECT_EQ(CheckLine(level.world, guard), c.sees);
    }
    // A wall in the way blocks whatever the doors do.
    level.Player(2.5f, 1.5f);
    // The loop left the door fully open, so a blocked line on row 1 can only be due to the wall
    // cell at (5, 1).
    level.A(guard).Y = 1.5f;
    EXPECT_FALSE(CheckLine(level.world, guard));
}

TEST(ActorWalk, DoorsOpenForThoseWhoCanAndStopTheOthers) {
    ActorLevel level(kScript, kRooms);
    level.Player(8.5f, 2.5f);
    const int guard = SpawnStand(level.world, level.Class("Guard"), 4, 2, kDirEast);
    const int door = level.world.map.TileCode[level.world.map.Cell(5, 2)];
    EXPECT_TRUE(TryWalk(level.world, guard));
    EXPECT_EQ(level.A(guard).TileX, 5);
    // A negative Distance means the actor waits for a door, stored as -(door + 1). The added 1
    // lets door 0 be told from a distance of 0: it gives -1. TileX is already the door's cell, so
    // the actor claims that cell before the leaf has opened.
    EXPECT_FLOAT_EQ(level.A(guard).Distance, -static_cast<float>(door + 1));
    EXPECT_EQ(level.world.doors.Doors[door].State, kDoorOpening);

    ActorLevel dogs(kScript, kRooms);
    // Spawned heading south along the open column, then set by hand to face the door from (4, 2),
    // so the dog first meets the door in the TryWalk call below.
    const int dog = SpawnPatrol(dogs.world, dogs.Class("Dog"), 4, 1, kDirSouth);
    dogs.A(dog).TileY = 2;
    dogs.A(dog).Dir = kDirEast;
    // A refused step must leave no trace: the dog keeps its cell and the door stays closed.
    EXPECT_FALSE(TryWalk(dogs.world, dog));
    EXPECT_EQ(dogs.A(dog).TileX, 4);
    const int dogDoor = dogs.world.map.TileCode[dogs.world.map.Cell(5, 2)];
    EXPECT_EQ(dogs.world.doors.Doors[dogDoor].State, kDoorClosed);
}

TEST(ActorWalk, DiagonalStepsNeedBothSidesFreeAndShootableActorsBlock) {
    ActorLevel level(kScript, kHall);
    // From (4, 3) north-east leads to (5, 2), and in this open hall both neighbouring cells are
    // floor. TryWalk moves the actor's TileX and TileY at once, while the walk itself is still to
    // come.
    const int guard = SpawnStand(level.world, level.Class("Guard"), 4, 3, kDirNorthEast);
    EXPECT_TRUE(TryWalk(level.world, guard));
    EXPECT_EQ(level.A(guard).TileX, 5);
    EXPECT_EQ(level.A(guard).TileY, 2);
    // Against the north wall: north-east from (5, 1) is refused.
    level.A(guard).TileY = 1;
    EXPECT_FALSE(TryWalk(level.world, guard));
    // The refused step left the guard's TileX at 5, so once back on row 3 and facing east it has
    // this actor's cell, (6, 3), right in front. Clearing the flags later frees the way though the
    // actor stays where it is.
    const int other = SpawnStand(level.world, level.Class("Guard"), 6, 3, kDirEast);
    level.A(guard).TileY = 3;
    level.A(guard).Dir = kDirEast;
    EXPECT_FALSE(TryWalk(level.world, guard));
    level.A(other).Flags = 0; // a body does not block
    EXPECT_TRUE(TryWalk(level.world, guard));
}

TEST(ActorWalk, APatrolTurnsOnTheArrows) {
    ActorLevel level(kScript, kHall);
    LevelMap& map = level.world.map;
    // Plane 1 holds the object numbers. The route is east along row 4 to (6, 4), north to (6, 1),
    // then east again along row 1.
    map.SetPlaneValue(1, map.Cell(6, 4), 92); // north
    map.SetPlaneValue(1, map.Cell(6, 1), 90); // east
    level.Player(14.5f, 5.5f);
    // The patrol walks towards the player in an open hall; without this it would see him, start a
    // chase and leave s_path, which the last check forbids.
    level.world.areas.AreaByPlayer.fill(false); // the player is elsewhere, out of reach
    const int guard = SpawnPatrol(level.world, level.Class("Guard"), 2, 4, kDirEast);
    std::set<std::pair<int, int>> cells;
    // At one tic per pass, 3000 passes are enough for about 23 cells, and the farthest cell asked
    // for, (8, 1), is 9 steps away.
    for (int i = 0; i < 3000; ++i) { // a patrol walks a cell in about 128 tics
        DoActors(level.world, 14);
        cells.insert({level.A(guard).TileX, level.A(guard).TileY});
    }
    EXPECT_TRUE(cells.count({6, 2}) && cells.count({6, 1}) && cells.count({8, 1}));
    // This is the cell just past the first arrow, entered only if the guard missed its turn.
    EXPECT_FALSE(cells.count({7, 4}));
    EXPECT_EQ(level.A(guard).Slot, s_path);
}

// From (3, 1) the player is off on both axes, 9 cells east and 4 south, so the diagonal between
// them is south-east. The second level has no offset in y, which leaves only east.
TEST(ActorChase, TheDodgeTriesTheDiagonalFirst) {
    ActorLevel level(kScript, kHall);
    level.Player(12.5f, 5.5f);
    // Without a direction at the start, no way counts as turning back, and the choice depends on
    // the player's position alone.
    const int dog = SpawnPatrol(level.world, level.Class("Dog"), 3, 1, kDirNone);
    level.A(dog).Flags |= kActorFirstAttack;
    SelectDodgeDir(level.world, dog);
    EXPECT_EQ(level.A(dog).Dir, kDirSouthEast);
    EXPECT_FALSE(level.A(dog).Flags & kActorFirstAttack);
    // Straight in line with the player, the chooser goes straight.
    ActorLevel straight(kScript, kHall);
    straight.Player(12.5f, 3.5f);
    const int guard = SpawnStand(straight.world, straight.Class("Guard"), 3, 3, kDirNone);
    SelectChaseDir(straight.world, guard);
    EXPECT_EQ(straight.A(guard).Dir, kDirEast);
}

TEST(ActorChase, ADogCatchesUpZigZaggingAndBites) {
    ActorLevel level(kScript, kHall);
    level.Player(13.5f, 4.5f);
    const int dog = SpawnPatrol(level.world, level.Class("Dog"), 2, 1, kDirSouth);
    // Puts the dog straight into the chase, so neither sight nor reaction time affects how long
    // the test takes.
    FirstSighting(level.world, dog);
    std::set<int> dirs;
    bool bit = false;
    for (int i = 0; i < 1500 && !bit; ++i) {
        DoActors(level.world, 14);
        // Collected on each pass because the dog keeps changing direction; the check after the
        // loop needs just one diagonal among them.
        dirs.insert(level.A(dog).Dir);
        if (level.A(dog).Slot == s_bite) {
            bit = true;
            // Within about 1.5 once this pass's move is counted.
            EXPECT_LE(std::fabs(level.A(dog).X - 13.5f), 1.6f);
            EXPECT_LE(std::fabs(level.A(dog).Y - 4.5f), 1.6f);
        }
    }
    EXPECT_TRUE(bit);
    EXPECT_TRUE(dirs.count(kDirSouthEast) || dirs.count(kDirNorthEast));
}

// Fraction of n calls of f for which hit() held.
template <typename F, typename Hit> double Rate(int n, F f, Hit hit) {
    // Since hit() reads what f() left behind, f() must first undo the result of the call before.
    // The callers do so by resetting LastAttacker or the actor's state.
    int hits = 0;
    for (int i = 0; i < n; ++i) {
        f();
        hits += hit() ? 1 : 0;
    }
    return static_cast<double>(hits) / n;
}

TEST(ActorShooting, TheChanceToHitFallsWithDistanceSightAndTheTargetsSpeed) {
    struct Case {
        const char* actorClass;
        int distance;
        bool visible;
        bool running;
        int chance; // of 256
    };
    // The chance is 256, or 160 against a running target, less 16 for each cell of distance, or 8
    // when the actor is not visible. A running target at 8 cells gives 160 - 8 x 16 = 32, and at
    // 10 cells nothing is left. For the sniper at 4 cells, two thirds is 2.67, rounded to 3, so
    // 256 - 48.
    const Case cases[] = {
        {"Guard", 1, true, false, 256 - 16},
        {"Guard", 4, true, false, 256 - 64},
        {"Guard", 4, false, false, 256 - 32},
        {"Guard", 8, true, true, 160 - 128},
        {"Guard", 10, true, true, 0},
        // goodshot aims from two thirds of the distance: 3 as 2, 4 as 3
        {"Sniper", 3, true, false, 256 - 32},
        {"Sniper", 4, true, false, 256 - 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.actorClass << " at " << c.distance);
        ActorLevel level(kScript, {"##############", "#............#", "##############"});
        level.Player(1.5f + static_cast<float>(c.distance), 1.5f);
        const int shooter = SpawnStand(level.world, level.Class(c.actorClass), 1, 1, kDirEast);
        // No frame is drawn in these tests, so the flag is set by hand for the cases that need it.
        if (c.visible)
            level.A(shooter).Flags |= kActorVisible;
        // The first value is 6000 / 65536, which counts as running; 0.05 stays below that.
        level.world.player.LastSpeed = c.running ? 0.091552734375f : 0.05f;
        level.world.player.GodMode = false;
        // With 6000 shots the spread of the measured rate is at most about 0.0065, so the
        // tolerance of 0.025 is nearly four times that. ActorLevel resets the random numbers, so
        // each case repeats from run to run.
        const double rate = Rate(
            6000,
            [&] {
                // A hit is told by LastAttacker and not by Health, so it counts whatever damage it
                // does.
                level.world.player.LastAttacker = -1;
                A_ShootAction(level.world, shooter);
            },
            [&] { return level.world.player.LastAttacker == shooter; });
        EXPECT_NEAR(rate, c.chance / 256.0, 0.025);
    }
}

TEST(ActorShooting, DamageByDistanceAndTheShotSound) {
    struct Case {
        int distance;
        int maxDamage;
    };
    // The limits are 255 divided by 4, 8 and 16 with the fraction dropped: 63 next to the player,
    // 31 at 2 and 3 cells, 15 at 5.
    for (const Case c : {Case{1, 63}, Case{2, 31}, Case{3, 31}, Case{5, 15}}) {
        SCOPED_TRACE(c.distance);
        ActorLevel level(kScript, {"##########", "#........#", "##########"});
        level.Player(1.5f + static_cast<float>(c.distance), 1.5f);
        const int guard = SpawnStand(level.world, level.Class("Guard"), 1, 1, kDirEast);
        level.world.player.Difficulty = 3;
        int largest = 0;
        for (int i = 0; i < 3000; ++i) {
            // Refilled before each shot, so the difference is the damage of that shot alone; a
            // miss gives 0.
            level.world.player.Health = 1000;
            A_ShootAction(level.world, guard);
            largest = std::max(largest, 1000 - level.world.player.Health);
        }
        EXPECT_LE(largest, c.maxDamage);
        // So many shots must come close to the top of the range, which catches a divisor that is
        // too large; the check before it catches one that is too small.
        EXPECT_GE(largest, c.maxDamage - 2);
        // One sound per call, so a miss is heard as well.
        EXPECT_EQ(level.services.sounds.size(), 3000u);
    }
    // Behind a wall: no shot at all, not even its sound.
    ActorLevel walled(kScript, {"#######", "#..#..#", "#######"});
    walled.Player(5.5f, 1.5f);
    const int guard = SpawnStand(walled.world, walled.Class("Guard"), 1, 1, kDirEast);
    A_ShootAction(walled.world, guard);
    EXPECT_TRUE(walled.services.sounds.empty());
    EXPECT_EQ(walled.world.player.Health, 100);
}

TEST(ActorShooting, AChasingShooterFiresByDistanceAndTime) {
    struct Case {
        int distance;
        float distanceLeft;
        double chance; // of 256
    };
    // Adjacent with less than a quarter cell to go, or in the same cell:
    // always; at 4 cells with 14 ms passes Floor(0.98 x 16 / 4) = 3.
    const Case cases[] = {{0, 1.0f, 256}, {1, 0.2f, 256}, {1, 0.5f, 15}, {4, 1.0f, 3}};
    // The second adjacent case uses the same formula: Floor(0.98 x 16 / 1) = 15. The 0.98 is the
    // 14 ms pass in tics, 14 x 70 / 1000. The cases at 0.2 and 0.5 lie on either side of the
    // quarter cell that makes the shot certain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        ActorLevel level(kScript, {"##########", "#........#", "##########"});
        level.Player(2.5f + static_cast<float>(c.distance), 1.5f);
        const int guard = SpawnStand(level.world, level.Class("Guard"), 2, 1, kDirEast);
        const double rate = Rate(
            8000,
            [&] {
                Actor& a = level.A(guard);
                // A trial can end in s_shoot or with the guard on its way to another cell, so
                // state, place, direction and distance are all set back before the next one.
                SetState(level.world, guard, s_chase);
                a.Flags |= kActorAttackMode;
                a.TileX = 2;
                a.X = 2.5f;
                a.Dir = kDirNone;
                a.Distance = c.distanceLeft;
                T_ChaseThink(level.world, guard, 14);
            },
            [&] { return level.A(guard).Slot == s_shoot; });
        // The tolerance grows with the chance: for 15 of 256, about 0.059, it is about 0.019.
        EXPECT_NEAR(rate, c.chance / 256.0, 0.01 + c.chance / 256.0 * 0.15);
    }
}

TEST(ActorFatal, DataThatCannotBePlayedEndsTheProgramWithItsMessage) {
    // Gives the text of the QuitRequest, or an empty string if f() returns normally, so a missing
    // error shows up as a failed comparison.
    auto message = [](auto f) {
        try {
            f();
        } catch (const QuitRequest& quit) {
            return std::string(quit.what());
        }
        return std::string();
    };
    ActorLevel level(kScript, kHall);
    const int guard = SpawnStand(level.world, level.Class("Guard"), 3, 3, kDirEast);
    // Not a valid direction, and both the choice of the next cell and the movement itself must
    // refuse it.
    level.A(guard).Dir = 9;
    EXPECT_EQ(message([&] { TryWalk(level.world, guard); }), "Walk: Bad dir");
    EXPECT_EQ(message([&] { MoveObj(level.world, guard, 0.1f, 14); }), "MoveObj: bad dir!");
    // The direction is made valid again so that attack mode is the only thing left for SightPlayer
    // to object to.
    level.A(guard).Dir = kDirEast;
    level.A(guard).Flags |= kActorAttackMode;
    EXPECT_EQ(message([&] { SightPlayer(level.world, guard, 14); }),
              "An actor in ATTACKMODE called SightPlayer!");
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

using test::ActorLevel;
using test::FixtureScript;
using test::Script;

// A boss-like class for the remaining actions: tired states, a shoot list
// that repeats its attack, a close-range shot and a bite.
const std::string kAngel =
    Script({"actor Angel", "spawnstand gd_baby 140", "addsound as_step 7", "addsound as_bite 8",
            "addstate s_stand 0 false 0", "addstate s_shoot 1 false 5",
            "addstate s_shoot 2 false 5 A_UShoot", "addstate s_shoot 3 false 5 A_Relaunch",
            "addstate s_tired 4 false 20", "addstate s_chase 5 false 10 A_Step",
            "addstate s_bite 6 false 10 A_Bite", "addstate s_die 7 false 5 A_Disappear",
            "addstate s_dead 8 false 0", "end"});

// Temp counts the relaunches in a row. The loop sets it to 0 each time, so only the even choice
// between chasing and attacking again is seen; started at 2, the count reaches 3 and the actor
// tires instead.
TEST(ActorActions, RelaunchRepeatsTheAttackGivesUpOrTires) {
    ActorLevel level(FixtureScript({kAngel}), {"#######", "#.....#", "#######"});
    level.Player(5.5f, 1.5f);
    const int angel = SpawnStand(level.world, level.Class("Angel"), 1, 1, kDirEast);
    int chase = 0, again = 0;
    for (int i = 0; i < 2000; ++i) {
        SetState(level.world, angel, s_shoot);
        // Index 2 is the s_shoot state that holds A_Relaunch, where the actor would be when the
        // action runs.
        level.A(angel).StateIndex = 2;
        level.A(angel).Temp = 0;
        A_RelaunchAction(level.world, angel);
        EXPECT_EQ(level.A(angel).Temp, 1);
        if (level.A(angel).Slot == s_chase)
            ++chase;
        else if (level.A(angel).Slot == s_shoot && level.A(angel).StateIndex == 1)
            ++again; // the first attacking state: the advance goes on after it
    }
    // The two counts must add up to all the trials, so no call may tire the actor early or leave
    // it at index 2.
    EXPECT_EQ(chase + again, 2000);
    EXPECT_NEAR(chase / 2000.0, 0.5, 0.05);
    // The third relaunch in a row tires the actor.
    level.A(angel).Temp = 2;
    A_RelaunchAction(level.world, angel);
    EXPECT_EQ(level.A(angel).Slot, s_tired);
    EXPECT_EQ(level.A(angel).Temp, 3);
}

TEST(ActorActions, CloseRangeShotsBitesStepsAndDisappearing) {
    struct Case {
        float playerX;
        bool close;
    };
    for (const Case c : {Case{2.5f, true}, Case{4.5f, false}}) {
        SCOPED_TRACE(c.playerX);
        ActorLevel level(FixtureScript({kAngel}), {"#######", "#.....#", "#######"});
        level.Player(c.playerX, 1.5f);
        const int angel = SpawnStand(level.world, level.Class("Angel"), 1, 1, kDirEast);
        // A_UShoot adds 10 points at a cell's distance, whatever the shot did.
        int least = 1000;
        // The smallest loss tells the two distances apart: next to the player even a missed shot
        // costs 10, while from three cells away a miss costs nothing and brings the minimum below
        // 10.
        for (int i = 0; i < 300; ++i) {
            level.world.player.Health = 1000;
            A_UShootAction(level.world, angel);
            least = std::min(least, 1000 - level.world.player.Health);
        }
        EXPECT_EQ(least >= 10, c.close);
        // A bite reaches about a cell and a half, 180 times in 256.
        level.world.player.Health = 100000;
        const int bites = 4000;
        int hits = 0;
        for (int i = 0; i < bites; ++i) {
            // Cleared before each bite, so an earlier hit is not counted again.
            level.world.player.LastAttacker = -1;
            A_BiteAction(level.world, angel);
            hits += level.world.player.LastAttacker == angel ? 1 : 0;
        }
        if (c.close)
            EXPECT_NEAR(hits / static_cast<double>(bites), 180.0 / 256.0, 0.03);
        else
            EXPECT_EQ(hits, 0);
        EXPECT_EQ(level.services.sounds.back(), 8); // every bite is heard
    }
    ActorLevel level(FixtureScript({kAngel}), {"#######", "#.....#", "#######"});
    level.Player(5.5f, 1.5f);
    const int angel = SpawnStand(level.world, level.Class("Angel"), 1, 1, kDirEast);
    A_StepAction(level.world, angel);
    EXPECT_EQ(level.services.sounds, std::vector<int>{7});
    // The sound needs the actor's area to be joined to the player's. The second step must add
    // nothing, so the count stays at 1.
    level.world.areas.AreaByPlayer.fill(false); // out of earshot
    A_StepAction(level.world, angel);
    EXPECT_EQ(level.services.sounds.size(), 1u);
    // A_Disappear blanks the state for the whole class from then on.
    const int other = SpawnStand(level.world, level.Class("Angel"), 3, 1, kDirEast);
    // The action blanks the state the actor is in, so the angel has to be in s_die first. States
    // belong to the class, so the other angel finds the sprite gone when it gets there. Each
    // ActorLevel has its own copy of the game definition, which keeps the change out of other
    // tests.
    KillActor(level.world, angel);
    A_DisappearAction(level.world, angel);
    SetState(level.world, other, s_die);
    EXPECT_EQ(CurrentState(level.world, level.A(other))->Sprite, -1);
}

} // namespace
} // namespace velmora
