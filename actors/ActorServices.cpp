#include "actors/ActorServices.h"

#include "actors/modActors.h"
#include "actors/modWeapons.h"
#include "world/modPickups.h"

namespace velmora {

bool ActorWorldServices::ActorPosition(int actor, float& x, float& y) {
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
        SpawnDead(w, actorClass, x, y);
        break;
    }
    return true;
}

} // namespace velmora
