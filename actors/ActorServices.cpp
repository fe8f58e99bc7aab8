/*
 * Answers the world's actor hooks by passing them to the actor engine's free functions. The two
 * position queries carry no world, so they read the one kept in actorWorld; SpawnVictoryRun,
 * InitActors and SpawnActor store it, and until one of them has run both queries answer false. The
 * pointer is borrowed, so that world must outlive the queries.
 */
#include "actors/ActorServices.h"

#include "actors/modActors.h"
#include "actors/modProjectiles.h"
#include "actors/modWeapons.h"
#include "world/modPickups.h"

namespace velmora {

bool ActorWorldServices::ActorPosition(int actor, float& x, float& y) {
    // On false x and y keep the caller's values.
    if (!actorWorld || !actorWorld->actors.IsLive(actor))
        return false;
    const Actor& a = actorWorld->actors.Actors[actor];
    x = a.X;
    y = a.Y;
    return true;
}

bool ActorWorldServices::ActorShootable(int actor) {
    return actorWorld && actorWorld->actors.IsLive(actor) &&
           (actorWorld->actors.Actors[actor].Flags & kActorShootable) != 0;
}

void ActorWorldServices::SpawnVictoryRun(World& w) {
    actorWorld = &w;
    // Without the namespace prefix the name would find this member itself and recurse without end.
    velmora::SpawnVictoryRun(w);
}

void ActorWorldServices::InitActors(World& w) {
    actorWorld = &w;
    velmora::InitActors(w);
}

void ActorWorldServices::GetBonus(World& w, int slot) {
    velmora::GetBonus(w, slot);
}

void ActorWorldServices::WeaponControl(World& w) {
    velmora::WeaponControl(w);
}

void ActorWorldServices::PlayerAttack(World& w, int frameMs) {
    velmora::PlayerAttack(w, frameMs);
}

void ActorWorldServices::LaunchProjectile(World& w, int actor, int angleOffset) {
    velmora::LaunchProjectile(w, actor, angleOffset);
}

bool ActorWorldServices::GateTest(World& w, int cell) {
    return velmora::GateTest(w, cell);
}

void ActorWorldServices::RemoveSpecialWall(World& w, int cell, int wallFlag, int key) {
    velmora::RemoveSpecialWall(w, cell, wallFlag, key);
}

bool ActorWorldServices::SpawnActor(World& w, SpawnKind kind, int actorClass, int x, int y,
                                    int direction) {
    actorWorld = &w;
    switch (kind) {
    case SpawnKind::Stand:
        SpawnStand(w, actorClass, x, y, direction);
        break;
    case SpawnKind::Patrol:
        SpawnPatrol(w, actorClass, x, y, direction);
        break;
    case SpawnKind::Dead:
        // A body takes no heading, so direction is dropped here.
        SpawnDead(w, actorClass, x, y);
        break;
    }
    return true;
}

} // namespace velmora
