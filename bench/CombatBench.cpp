// One pass of the game logic (the player's think with a held gun, then every
// actor) on a fixture hall with twenty actors chasing and throwing and ten
// projectiles kept in flight, no drawing (goal: under 100 microseconds a
// pass).
#include "actors/ActorServices.h"
#include "actors/modActors.h"
#include "actors/modProjectiles.h"
#include "core/modGlobal.h"
#include "tests/world/WorldFixture.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace velmora {
namespace {

// One tic in milliseconds at 70 tics a second: 1000 / 70.
constexpr float kTicMs = 14.285714f;
constexpr int kActors = 20;
constexpr int kProjectiles = 10;

// Durations are given in tics and stored in milliseconds, so State(10) lasts about 142.9 ms.
ActorState State(float tics, int action = r_none, int think = r_none) {
    return ActorState{0, false, tics * kTicMs, action, think};
}

GameDefinition FixtureGame() {
    GameDefinition game;
    game.Amounts[amtMaxHealth] = 100;
    game.Amounts[amtMaxAmmo] = 99;
    // Script classes start at FirstScriptClass, so the push order below fixes the indices: the
    // rocket gets FirstScriptClass, which ProjectileClass relies on, and the thrower
    // FirstScriptClass + 1, which the benchmark spawns.
    game.Classes.resize(FirstScriptClass);
    ActorClass rocket;
    rocket.Name = "Rocket";
    rocket.IsProjectile = true;
    rocket.Speed = 6000;
    rocket.DamageRandom = 8;
    rocket.States[s_projectile] = {State(3, A_ProjectileSmoke, T_ProjectileFlight)};
    rocket.States[s_smoke] = {State(4), State(4)};
    rocket.States[s_boom] = {State(5)};
    game.Classes.push_back(rocket);
    ActorClass thrower;
    thrower.Name = "Thrower";
    // Far more than the pistol should take off in a run, so the number of actors at work stays
    // steady.
    thrower.HitPoints = {100000, 100000, 100000, 100000};
    thrower.ProjectileClass = FirstScriptClass;
    thrower.HasShootAttack = true;
    thrower.States[s_stand] = {State(0, r_none, T_Stand)};
    thrower.States[s_chase] = {State(10, r_none, T_Chase), State(10, A_Step, T_Chase)};
    thrower.States[s_shoot] = {State(20), State(20, A_Throw)};
    thrower.States[s_pain] = {State(5)};
    thrower.States[s_die] = {State(10)};
    thrower.States[s_dead] = {State(0)};
    game.Classes.push_back(thrower);
    WeaponDef pistol;
    pistol.InitialFrame = 0;
    pistol.Attack = {{86, at_none, 1}, {86, at_fireshot, 2}, {86, at_none, 3}};
    game.Weapons.push_back(pistol);
    return game;
}

std::vector<std::string> Hall() {
    // A 32 by 32 room: walls at 0 and 31, open floor from 1 to 30.
    std::vector<std::string> rows(32, "#" + std::string(30, '.') + "#");
    rows.front() = rows.back() = std::string(32, '#');
    return rows;
}

int LiveProjectiles(const World& world) {
    int n = 0;
    // Actor slots count from 1, and Count() is itself a valid index.
    for (int s = 1; s <= world.actors.Count(); ++s)
        n += world.actors.Actors[s].Slot == s_projectile ? 1 : 0;
    return n;
}

void BM_CombatPass(benchmark::State& state) {
    // The world keeps plain pointers to game and services, so both are declared before it and
    // outlive it.
    GameDefinition game = FixtureGame();
    ActorWorldServices services;
    World world;
    world.definition = &game;
    world.services = &services;
    test::BuildLevel(world, Hall());
    services.InitActors(world);
    test::PlacePlayer(world, 16.5f, 16.5f, 0);
    world.player.GodMode = true;
    world.player.Health = 100;
    world.player.CurrentWeapon = world.player.ChosenWeapon = world.player.BestWeapon = 0;
    ResetRandom();
    std::vector<int> throwers;
    for (int i = 0; i < kActors; ++i) {
        // Two rows of ten: x runs from 2 to 29 in steps of 3, y is 3 or 27, all inside the walls.
        const int slot = SpawnStand(world, FirstScriptClass + 1, 2 + (i % 10) * 3, 3 + (i / 10) * 24,
                                    kDirEast);
        FirstSighting(world, slot);
        throwers.push_back(slot);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        // Keep ten in flight: a projectile that landed is replaced.
        while (LiveProjectiles(world) < kProjectiles) {
            // Throwers take turns as the source. The loop ends only because each launch adds an
            // entry in s_projectile.
            LaunchProjectile(world, throwers[next], 0);
            next = (next + 1) % throwers.size();
        }
        // Fire held now but not before reads as a fresh press on every pass, and the ammo is
        // topped up so that shooting never stops.
        world.input.Fire = true;
        world.input.FireBefore = false;
        world.player.Ammo = 50;
        PlayerThink(world, 14);
        DoActors(world, 14);
        world.player.MadeNoise = false;
        // The list grows by the smoke and projectiles of every pass, as in a
        // level: start again when it gets long.
        if (world.actors.Count() > 2000) {
            state.PauseTiming();
            // Keeps the unused entry 0 and slots 1 to 20, where the throwers were spawned first,
            // so the indices in throwers stay valid. Projectiles in flight go too; the loop at the
            // top of the next pass launches new ones.
            world.actors.Actors.erase(world.actors.Actors.begin() + 1 + kActors,
                                      world.actors.Actors.end());
            for (int s = 1; s <= world.actors.Count(); ++s)
                if (world.actors.Actors[s].Slot == 0)
                    FirstSighting(world, s);
            state.ResumeTiming();
        }
    }
    state.counters["actors"] = world.actors.Count();
}
BENCHMARK(BM_CombatPass)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
