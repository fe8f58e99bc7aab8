// Projectiles, smoke and the Catacomb games' special walls on small
// hand-built levels: a rocket class with smoke and a boom, a thrower, a
// wand that throws it, and walls flagged weak, key and gate.
#include "actors/modProjectiles.h"
#include "actors/modWeapons.h"
#include "tests/actors/ActorFixture.h"

#include <cmath>

namespace velmora {
namespace {

using test::ActorLevel;
using test::FixtureScript;
using test::Script;

// These two numbers must match the ps_fire and ps_boom lines of the rocket below, since Count
// looks for them among the sounds played.
constexpr int kFireSound = 7;
constexpr int kBoomSound = 8;

const std::string kRocket = Script({"projectile Rocket", "speed 8192", "setdamage 20 5",
                                    "addsound ps_fire 7", "addsound ps_boom 8",
                                    "addstate s_projectile 10 false 30",
                                    "addstate s_smoke 12 false 40", "addstate s_smoke 13 false 40",
                                    "addstate s_boom 11 false 20", "end",
                                    "projectile Bigrocket", "speed 9000",
                                    "addstate s_projectile 14 false 30", "end"});

// It has 30 hit points at all four difficulties, so a test can compare with 30 whatever the skill.
// The tests launch its rocket themselves and do not wait for the shoot state.
const std::string kThrower = Script(
    {"actor Thrower", "spawnstand gd_baby 108", "hitpoints 30 30 30 30", "projectileclass Rocket",
     "addstate s_stand 0 false 0", "addstate s_shoot 1 false 10 A_Throw",
     "addstate s_chase 2 false 10", "addstate s_die 3 false 10", "addstate s_dead 4 false 0",
     "end"});

// Weapon 0 throws rockets by magic; weapon 1 charges: the big rocket needs
// the whole charge.
const std::string kWands =
    Script({"weapon Wand", "initialframe 90", "projectileclass Rocket", "attackinfo 1 6 at_none",
            "attackinfo 2 6 at_magicthrow", "attackinfo 3 6 at_none", "end", "weapon Staff",
            "initialframe 91", "projectileclass Rocket", "fullprojectileclass Bigrocket",
            "attackinfo 1 6 at_charge", "attackinfo 2 6 at_recharge", "attackinfo 3 6 at_chargethrow",
            "end"});

// Wall 4 weak, walls 5 and 6 key walls of keys 1 and 2, wall 7 a gate.
const std::string kSpecialWalls = Script({"walls", "addwall 1 8", "addwall 4 8 9 wf_weak",
                                          "addwall 5 8 9 wf_key 1", "addwall 6 8 9 wf_key 2",
                                          "addwall 7 8 9 wf_bumpdoor", "end"});

// Has to stay below the four pieces: globals of one source file are initialised in the order they
// are written, and placed higher up this would join strings that do not exist yet.
const std::string kLevelScript = FixtureScript({kRocket, kThrower, kWands, kSpecialWalls});

// Open floor from x 1 to 12 and y 1 to 6, enough for a player three cells away from a thrower at
// (6, 4) in the directions tried below.
const std::vector<std::string> kHall = {
    "##############", "#............#", "#............#", "#............#",
    "#............#", "#............#", "#............#", "##############",
};

// A level with the script above already loaded, on the open hall unless other rows are given.
// Thrower returns the slot of the new actor, and Count tells how often a sound was played, from
// the list the test services keep.
struct ProjectileLevel : ActorLevel {
    explicit ProjectileLevel(const std::vector<std::string>& rows = kHall)
        : ActorLevel(kLevelScript, rows) {}
    int Thrower(int x, int y) { return SpawnStand(world, Class("Thrower"), x, y, kDirEast); }
    int Count(int sound) const {
        int n = 0;
        for (const int s : services.sounds)
            n += s == sound ? 1 : 0;
        return n;
    }
};

TEST(Projectiles, LaunchesAtTheAngleToThePlayerPlusTheOffset) {
    struct Case {
        float playerDegrees;
        int offset;
        int angle;
    };
    // The cases at 358 and 0 degrees check the wrap round the circle: 358 + 4 = 362 becomes 2, and
    // 0 - 4 becomes 356.
    for (const Case c : {Case{90, -4, 86}, Case{90, 4, 94}, Case{358, 4, 2}, Case{0, -4, 356},
                         Case{180, 0, 180}}) {
        SCOPED_TRACE(c.playerDegrees + c.offset);
        ProjectileLevel level;
        const int thrower = level.Thrower(6, 4);
        const float r = c.playerDegrees * 3.14159265f / 180.0f;
        // The player stands on a circle of 3 cells around the thrower's centre at (6.5, 4.5). The
        // sine is subtracted because Y grows southwards while angles turn towards the north: 90
        // degrees gives (6.5, 1.5).
        level.Player(6.5f + 3.0f * std::cos(r), 4.5f - 3.0f * std::sin(r));
        const int p = LaunchProjectile(level.world, thrower, c.offset);
        ASSERT_NE(p, 0);
        EXPECT_EQ(level.A(p).Angle, c.angle);
        EXPECT_EQ(level.A(p).Slot, s_projectile);
        // Zero marks a projectile thrown by an actor; the player's own carry another value, as the
        // magic throw test checks.
        EXPECT_EQ(level.A(p).PlayerOwned, 0);
        EXPECT_FLOAT_EQ(level.A(p).X, 6.5f);
        EXPECT_EQ(level.Count(kFireSound), 1);
    }
}

TEST(Projectiles, OnlyEastAndSouthFlightsAreHeldToACellAPass) {
    struct Case {
        int angle;
        float dx;
        float dy;
    };
    // 3 cells a tic, 14 ms passes.
    const float move = 3.0f * 14.0f / 14.285714f;
    for (const Case c : {Case{0, 1.0f, 0.0f}, Case{270, 0.0f, 1.0f}, Case{180, -move, 0.0f},
                         Case{90, 0.0f, -move}}) {
        SCOPED_TRACE(c.angle);
        ProjectileLevel level;
        level.Player(1.5f, 1.5f);
        const int p = LaunchProjectile(level.world, level.Thrower(6, 4), 0);
        // The launch aims at the player, so the direction and speed under test are written over it
        // afterwards.
        level.A(p).Angle = c.angle;
        level.A(p).Speed = 3.0f;
        ProjectileFlight(level.world, p, 14);
        EXPECT_NEAR(level.A(p).X, 6.5f + c.dx, 1e-4);
        EXPECT_NEAR(level.A(p).Y, 4.5f + c.dy, 1e-4);
    }
}

TEST(Projectiles, AnEnemyRocketHurtsThePlayerAndVanishesWithoutABoom) {
    ProjectileLevel level;
    level.Player(10.5f, 4.5f);
    const int p = LaunchProjectile(level.world, level.Thrower(2, 4), 0);
    ASSERT_TRUE(level.RunUntil([&] { return level.world.player.Health < 100; }, 14, 400));
    // Taken in the pass where the health first drops, from a full 100, so it is the damage of a
    // single hit.
    const int damage = 100 - level.world.player.Health;
    EXPECT_GE(damage, 5);
    EXPECT_LE(damage, 24);
    // Hitting the player takes the projectile out of the level at once. It does not enter its boom
    // state, which is why no boom sound is counted; hitting an actor or a wall does lead to that
    // state.
    EXPECT_NE(level.A(p).Active, 1) << "removed";
    EXPECT_EQ(level.Count(kBoomSound), 0);
    // Smoke puffs are actors of their own and take slots after the rocket's.
    EXPECT_GT(level.world.actors.Count(), p) << "it left smoke on the way";
}

TEST(Projectiles, SmokesFirstStateLastsSixMilliseconds) {
    ProjectileLevel level;
    level.Player(10.5f, 4.5f);
    const int p = LaunchProjectile(level.world, level.Thrower(2, 4), 0);
    SpawnSmoke(level.world, p);
    // A new actor goes into the last slot, so Count() right after the spawn is the smoke.
    const int smoke = level.world.actors.Count();
    ASSERT_GT(smoke, p);
    EXPECT_EQ(level.A(smoke).Slot, s_smoke);
    EXPECT_EQ(level.A(smoke).TicCount, 6);
    EXPECT_EQ(level.A(smoke).NoClip, -1);
    EXPECT_FLOAT_EQ(level.A(smoke).X, level.A(p).X);
    // The following state keeps its own duration (40 tics).
    DoActor(level.world, smoke, 7);
    EXPECT_EQ(level.A(smoke).StateIndex, 1);
    const float second = level.game.Classes[level.A(smoke).Class].States[s_smoke][1].Duration;
    // The millisecond left over from the first state is charged to the second, hence the duration
    // less 1; the tolerance allows for rounding.
    EXPECT_NEAR(level.A(smoke).TicCount, second - 1.0f, 1.0f);
}

TEST(Projectiles, ThePlayersMagicThrowPassesTheDeadAndHitsTheFirstShootableActor) {
    ProjectileLevel level;
    level.Player(1.5f, 4.5f, 0);
    level.world.player.CurrentWeapon = level.world.player.ChosenWeapon = 0;
    // All three throwers stand in the player's row to the east: a body at x 4, the target at 8 and
    // another behind it at 11. The flight has to cross the body and end at the target.
    const int dead = level.Thrower(4, 4);
    KillActor(level.world, dead);
    const int target = level.Thrower(8, 4);
    const int behind = level.Thrower(11, 4);
    StartAttack(level.world);
    int projectile = 0;
    // Just the player's attack is stepped here, for at most 30 passes or 420 ms. The actors stand
    // still meanwhile, so the new projectile is still in its flying state when the search below
    // looks for it.
    for (int i = 0; i < 30 && level.world.player.PlayerState == kPlayerAttacking; ++i)
        PlayerAttack(level.world, 14);
    for (int s = 1; s <= level.world.actors.Count(); ++s)
        if (level.A(s).Slot == s_projectile)
            projectile = s;
    ASSERT_NE(projectile, 0) << "the magic throw";
    EXPECT_NE(level.A(projectile).PlayerOwned, 0);
    EXPECT_TRUE(level.world.player.MadeNoise);
    ASSERT_TRUE(level.RunUntil([&] { return level.A(projectile).Slot != s_projectile; }, 14, 400));
    EXPECT_EQ(level.A(projectile).Slot, s_boom);
    EXPECT_LT(level.A(target).HitPoints, 30);
    // Full hit points here show that the projectile ended at the first living actor and did not
    // fly on through it.
    EXPECT_EQ(level.A(behind).HitPoints, 30);
    EXPECT_EQ(level.Count(kBoomSound), 1);
}

TEST(Projectiles, NukesThrowSixteenAndBoltsBurstEight) {
    ProjectileLevel level;
    level.Player(6.5f, 4.5f, 0);
    Player& player = level.world.player;
    player.CurrentWeapon = 0;
    player.Nukes = 1;
    level.world.input.Nuke = true;
    WeaponControl(level.world);
    // The level has no other actors, so the nukes fill slots 1 to 16 in the order they are thrown.
    ASSERT_EQ(level.world.actors.Count(), 16);
    // The angles are whole degrees, rounded down after the multiplication: number 1 flies at 22
    // and number 3 at 1080 / 16 = 67.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(level.A(i + 1).Angle, i * 360 / 16);
    EXPECT_EQ(player.Nukes, 0);
    // Held down, the button does not throw again.
    level.world.input.NukeBefore = true;
    WeaponControl(level.world);
    EXPECT_EQ(level.world.actors.Count(), 16);

    player.Bolts = 1;
    level.world.input.Bolt = true;
    int passes = 0;
    // BoltBurst is still 0 before the first call starts the burst, so the test on passes is what
    // gets the loop going.
    while (player.BoltBurst > 0 || passes == 0) {
        // The gap between bolts is measured on the weapon clock, which no one else moves forward
        // in this test.
        player.WeaponClock += 14;
        WeaponControl(level.world);
        // Set after the first call, so that call sees a fresh press and the later ones a button
        // held down; the burst goes on without another press and costs a single bolt item.
        level.world.input.BoltBefore = true;
        ++passes;
    }
    EXPECT_EQ(level.world.actors.Count(), 16 + 8);
    EXPECT_EQ(player.Bolts, 0);
    // Eight bolts have seven gaps between them, so at least 700 ms, or 50 passes of 14 ms.
    EXPECT_GE(passes * 14, 7 * 100) << "a bolt every 100 ms";
}

TEST(Projectiles, APotionHealsToTheMaximumAndIsKeptAtFullHealth) {
    ProjectileLevel level;
    Player& player = level.world.player;
    const int maxHealth = level.game.Amounts[amtMaxHealth];
    player.Potions = 1;
    player.Health = maxHealth;
    // Nothing is missing, so the potion must not be used up.
    UsePotion(level.world);
    EXPECT_EQ(player.Potions, 1);
    player.Health = 20;
    UsePotion(level.world);
    EXPECT_EQ(player.Potions, 0);
    EXPECT_EQ(player.Health, maxHealth);
}

TEST(Projectiles, AChargeCountsAtMostTwoSecondsAndTheFullThrowNeedsThemAll) {
    struct Case {
        int holdMs;
        const char* thrown;
    };
    // 1500 ms falls short of the full charge, 2100 is just past it and 5000 is far beyond, where
    // the count has to be held back.
    for (const Case c : {Case{1500, "Rocket"}, Case{2100, "Bigrocket"}, Case{5000, "Bigrocket"}}) {
        SCOPED_TRACE(c.holdMs);
        ProjectileLevel level;
        level.Player(6.5f, 4.5f, 0);
        Player& player = level.world.player;
        player.CurrentWeapon = player.ChosenWeapon = 1;
        StartAttack(level.world);
        level.world.input.Fire = true;
        for (int t = 0; t < c.holdMs; t += 14) {
            // The charge is read from the weapon clock and not from the pass length, so both have
            // to be moved on together.
            player.WeaponClock += 14;
            PlayerAttack(level.world, 14);
            // Clamped at each charge frame: never more than a frame over.
            EXPECT_LE(player.WeaponClock - player.ChargeStart, kFullCharge + 100);
        }
        // Letting go of fire is what leads from charging to the throw; the 40 passes after it
        // allow 560 ms for that.
        level.world.input.Fire = false;
        for (int i = 0; i < 40 && player.PlayerState == kPlayerAttacking; ++i) {
            player.WeaponClock += 14;
            PlayerAttack(level.world, 14);
        }
        // There is no thrower in this level, so the one actor, in slot 1, is what the staff threw.
        ASSERT_EQ(level.world.actors.Count(), 1);
        EXPECT_EQ(level.A(1).Class, level.Class(c.thrown));
        // Back at 0, so the next attack does not start with the time held for this one.
        EXPECT_EQ(player.ChargeStart, 0);
    }
}

// Walls by digit: 4 weak, 5 key 1, 6 key 2, 7 gate.
const std::vector<std::string> kWalls = {
    "##########", "#........#", "#...5....#", "#...5...4#",
    "#...56.44#", "#........#", "##########",
};

TEST(SpecialWalls, AProjectileBreaksAWholeWeakWallOnlyOnCatacombGames) {
    for (const int type : {gt_catacomb3d, gt_normal}) {
        SCOPED_TRACE(type);
        ProjectileLevel level(kWalls);
        level.world.gameType = type;
        level.Player(1.5f, 1.5f);
        const int p = LaunchProjectile(level.world, level.Thrower(6, 4), 0);
        // The launch aims at the player in the north-west corner, so it is turned east to meet the
        // weak wall at (7, 4).
        level.A(p).Angle = 0;
        ASSERT_TRUE(level.RunUntil([&] { return level.A(p).Slot != s_projectile; }, 14, 400));
        EXPECT_EQ(level.A(p).Slot, s_boom);
        const LevelMap& map = level.world.map;
        const bool broken = type == gt_catacomb3d;
        // Just (7, 4) is hit. The breaking spreads from cell to cell: (8, 3) does not touch the
        // hit cell and is reached through (8, 4).
        for (const auto& [x, y] : {std::pair{7, 4}, std::pair{8, 4}, std::pair{8, 3}})
            EXPECT_EQ(map.Blocker[map.Cell(x, y)] == 0, broken) << x << "," << y;
        EXPECT_EQ(map.Blocker[map.Cell(9, 4)], 1) << "the plain wall stays";
    }
}

TEST(SpecialWalls, OneKeyOpensAWholeKeyWallOfItsKey) {
    struct Case {
        bool explosion;
        int removedCode;
    };
    // Without an explosion wall in the script the opened cells become empty, code 0; with one they
    // take its code instead.
    for (const Case c : {Case{false, 0}, Case{true, kExplosionWallCode}}) {
        ProjectileLevel level(kWalls);
        level.world.gameType = gt_catacomb3d;
        if (c.explosion) {
            WallDef explosion;
            explosion.Code = kExplosionWallCode;
            level.game.WallDefs.push_back(explosion);
            // ExplosionWall is an index into WallDefs, so it can be set once the new entry is at
            // the end of the list.
            level.game.ExplosionWall = static_cast<int>(level.game.WallDefs.size()) - 1;
        }
        const LevelMap& map = level.world.map;
        Player& player = level.world.player;
        // Bumping it without the key does nothing.
        level.Player(3.5f, 3.5f, 0);
        level.world.input.Forward = true;
        ControlMovement(level.world, 14 * 10);
        EXPECT_EQ(map.Blocker[map.Cell(4, 3)], 5);
        // Keys has one bit for each key, bit 0 for key 1, and KeyCounts holds how many of it the
        // player carries. The test sets both so that they agree.
        player.Keys = 1;
        player.KeyCounts[0] = 1;
        for (int i = 0; i < 5; ++i)
            ControlMovement(level.world, 14);
        // The player bumps the middle cell, (4, 3), and the cells above and below it have to open
        // with it.
        for (const int y : {2, 3, 4})
            EXPECT_EQ(map.Blocker[map.Cell(4, y)], c.removedCode) << y;
        // This cell touches the opened wall at (4, 4) but needs another key, so the spread has to
        // stop at it.
        EXPECT_EQ(map.Blocker[map.Cell(5, 4)], 6) << "the key-2 wall stays";
        EXPECT_EQ(player.Keys, 0u);
        // The three cells cost one key together; with the count at 0 the key's bit goes too.
        EXPECT_EQ(player.KeyCounts[0], 0);
        if (c.explosion) {
            // Opening the wall gives the explosion wall's definition the key number of the wall it
            // stands in for, here 1.
            EXPECT_EQ(level.game.WallDefs[static_cast<std::size_t>(level.game.ExplosionWall)].Key, 1);
        }
    }
}

// Keeps the texts instead of showing them, so a message that would wait for the player does not
// hold up the test.
class MessageServices : public test::ActorTestServices {
  public:
    void ShowMessageAndWait(const char* text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

TEST(SpecialWalls, TrilogyGatesByTheirInfoPlaneMarks) {
    // The mark is the gate cell's own value on the info plane, and southKey is the number of the
    // key wanted, stored in the cell south of the gate. The field keys is the player's bit mask,
    // so key 2 is the value 2.
    struct Case {
        const char* name;
        int mark;
        int southKey;
        std::uint32_t keys;
        bool passes;
        int playState;
        bool message;
    };
    const Case cases[] = {
        {"blocked", kBlockedGate, 0, 0, false, kPlaying, true},
        {"victory", kVictoryGate, 0, 0, false, kVictorious, false},
        {"open gate", 1, 0, 0, true, kCompleted, false},
        {"locked without the key", 200, 2, 0, false, kPlaying, false},
        {"locked with the key", 200, 2, 2, true, kCompleted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectileLevel level({"#####", "#.7.#", "#...#", "#####"});
        MessageServices services;
        level.world.services = &services;
        level.world.gameType = gt_catacombtrilogy;
        LevelMap& map = level.world.map;
        map.MapPlanes[2][static_cast<std::size_t>(map.Cell(2, 1))] = c.mark;
        // The key number sits in the high byte: key 2 is stored as 512.
        map.MapPlanes[2][static_cast<std::size_t>(map.Cell(2, 2))] = c.southKey * 256;
        level.world.player.Keys = c.keys;
        level.world.player.KeyCounts[1] = c.keys ? 1 : 0;
        level.Player(2.5f, 2.5f, 90);
        level.world.input.Forward = true;
        // One long pass of 140 ms walks the player north from (2, 2) into the gate.
        ControlMovement(level.world, 14 * 10);
        EXPECT_EQ(level.world.playState, c.playState);
        EXPECT_EQ(services.messages.size(), c.message ? 1u : 0u);
        // Asked again after the bump. The open gate still lets the player through, but the locked
        // one took the key when it was passed, so it now refuses; hence the condition that no key
        // was given.
        EXPECT_EQ(GateTest(level.world, map.Cell(2, 1)), c.passes && c.keys == 0);
        // The list is empty in the other cases, so its first entry may be read just here.
        if (c.message) {
            EXPECT_EQ(services.messages[0], "This way is blocked.");
        }
        // Passing a gate ends the level through the play state; the wall itself keeps its code.
        EXPECT_EQ(map.Blocker[map.Cell(2, 1)], 7) << "a gate is never removed";
    }
}

} // namespace
} // namespace velmora
