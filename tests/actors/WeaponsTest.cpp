// The hit-scan weapons on a small hand-built hall: the aim window, the
// nearest target, walls in the line of fire, and the damage odds by
// distance, against the program's random sequence drawn the same way.
#include "actors/modWeapons.h"
#include "tests/actors/ActorFixture.h"

#include <cmath>

namespace velmora {
namespace {

using test::ActorLevel;
using test::FixtureScript;
using test::Script;

const std::string kTarget = Script(
    {"actor Target", "spawnstand gd_baby 108", "hitpoints 1000 1000 1000 1000",
     "addstate s_stand 0 false 0", "addstate s_shoot 1 false 10 A_Shoot",
     "addstate s_chase 2 false 10", "addstate s_die 3 false 10", "addstate s_dead 4 false 0",
     "end"});
const std::string kPistol = Script({"weapon Pistol", "initialframe 90", "setsound 3",
                                    "attackinfo 1 6 at_none", "attackinfo 2 6 at_fireshot",
                                    "attackinfo 3 6 at_none", "end"});

struct Hall : ActorLevel {
    Hall()
        : ActorLevel(FixtureScript({kTarget, kPistol}),
                     {"##############", "#............#", "#............#", "#.....#......#",
                      "#............#", "##############"}) {
        world.player.CurrentWeapon = world.player.ChosenWeapon = 0;
        world.player.Ammo = 10;
    }
    // A target at the cell, seen by the view at its squared distance.
    int Target(int x, int y) {
        const int slot = SpawnStand(world, Class("Target"), x, y, kDirEast);
        Seen(slot);
        return slot;
    }
    void Seen(int slot) {
        Actor& a = A(slot);
        a.Flags |= kActorVisible;
        const float dx = a.X - world.player.camera.PosX;
        const float dy = a.Y - world.player.camera.PosY;
        a.ViewDistance = dx * dx + dy * dy;
    }
    int Lost(int slot) const { return 1000 - world.actors.Actors[slot].HitPoints; }
};

// The damage a shot at d cells does with the next random byte, before the
// doubling for a target that has not noticed the player; 0 for a miss.
int ExpectedDamage(int d) {
    const float r = static_cast<float>(RandomByte());
    if (d <= 1)
        return RoundEven(r / 4.0f);
    if (d <= 3 || r / 12.0f >= static_cast<float>(d))
        return RoundEven(r / 6.0f);
    return 0;
}

TEST(Weapons, GunDamageFallsWithDistanceAndFarShotsMiss) {
    for (const int d : {1, 3, 5, 8}) {
        SCOPED_TRACE(d);
        int hits = 0;
        for (int shot = 0; shot < 12; ++shot) {
            Hall hall;
            hall.Player(2.5f, 1.5f, 0);
            const int target = hall.Target(2 + d, 1);
            ResetRandom();
            for (int i = 0; i < shot; ++i)
                RandomByte();
            const int expected = ExpectedDamage(d) * 2;
            ResetRandom();
            for (int i = 0; i < shot; ++i)
                RandomByte();
            GunAttack(hall.world);
            EXPECT_EQ(hall.Lost(target), expected) << "shot " << shot;
            EXPECT_TRUE(hall.world.player.MadeNoise);
            hits += expected > 0 ? 1 : 0;
        }
        if (d == 1) {
            EXPECT_GT(hits, 10);
        }
        if (d == 8) {
            EXPECT_LT(hits, 12) << "far shots miss on low bytes";
        }
    }
}

TEST(Weapons, TheShotTakesTheNearestActorInTheAimWindowUnlessAWallIsInTheWay) {
    struct Case {
        const char* name;
        float playerY;
        int nearX, nearY;
        int farX, farY;
        int hit; // 0 none, 1 near, 2 far
    };
    const Case cases[] = {
        {"the nearer of two in line", 1.5f, 5, 1, 9, 1, 1},
        {"beside the window", 1.5f, 4, 4, 5, 1, 2},
        {"behind a wall", 3.5f, 9, 3, 11, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hall hall;
        hall.Player(2.5f, c.playerY, 0);
        const int nearer = hall.Target(c.nearX, c.nearY);
        const int farther = hall.Target(c.farX, c.farY);
        EXPECT_NE(AimedActor(hall.world, 1e9f), 0);
        // At three cells every shot but one of a zero damage byte hits.
        for (int i = 0; i < 4; ++i)
            GunAttack(hall.world);
        EXPECT_EQ(hall.Lost(nearer) > 0, c.hit == 1);
        EXPECT_EQ(hall.Lost(farther) > 0, c.hit == 2);
    }
}

} // namespace
} // namespace velmora
