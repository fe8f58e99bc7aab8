// The world's actor hooks answered by the actor engine: level set-up spawns
// and empties the list through them, the player and the doors ask where
// actors stand. A program's services derive from this class.
#pragma once

#include "world/World.h"

namespace velmora {

class ActorWorldServices : public WorldServices {
  public:
    bool ActorPosition(int actor, float& x, float& y) override;
    bool ActorShootable(int actor) override;
    void SpawnVictoryRun(World& world) override;
    void InitActors(World& world) override;
    void GetBonus(World& world, int slot) override;
    void WeaponControl(World& world) override;
    void PlayerAttack(World& world, int frameMs) override;
    void LaunchProjectile(World& world, int actor, int angleOffset) override;
    bool GateTest(World& world, int cell) override;
    void RemoveSpecialWall(World& world, int cell, int wallFlag, int key) override;
    bool SpawnActor(World& world, SpawnKind kind, int actorClass, int x, int y,
                    int direction) override;

    // The world whose actors the position questions are about (they carry
    // no world); set by the first spawn or InitActors.
    World* actorWorld = nullptr;
};

} // namespace velmora
