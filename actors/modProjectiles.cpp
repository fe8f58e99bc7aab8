/*
 * Moves projectiles across the level and opens the special walls and gates that they or the player
 * run into. A projectile begins as a new actor record in its s_projectile state; each pass of
 * flight moves it, tests the cells under its box, and ends it at a wall, at the player or at a
 * shootable actor, depending on who owns it. The map's Blocker values tie both halves together: a
 * positive one is a wall code, a negative one a negated actor slot, and zero a free cell.
 */
#include "actors/modProjectiles.h"

#include "actors/modActors.h"
#include "core/modGlobal.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr float kMsPerTic = 14.285714f;
constexpr float kTwoPi = 6.28318f;
constexpr float kPi = 3.14159f;
// Class speeds are in 1/65536 cell per tic: 16384 becomes 0.25, which ProjectileFlight turns into
// 0.875 cells for a pass of 50 ms (3.5 tics).
constexpr float kSpeedScale = 65536.0f;
constexpr float kProjectileHalf = 0.125f;
constexpr float kPlayerReach = 0.75f;
constexpr int kFirstSmokeMs = 6;

int Floor(float v) {
    return static_cast<int>(std::floor(v));
}

bool HasStates(const World& world, const Actor& actor, int slot) {
    return !ClassOf(world, actor).States[static_cast<std::size_t>(slot)].empty();
}

int ProjectileDamage(const World& world, const Actor& projectile) {
    const ActorClass& c = ClassOf(world, projectile);
    // The random share is cut to a whole number before the base is added: a fraction of 0.5 with
    // DamageRandom 15 and DamageBase 10 gives 7 + 10 = 17.
    const float random = std::trunc(static_cast<float>(RandomFraction()) *
                                    static_cast<float>(c.DamageRandom));
    return RoundEven(random + static_cast<float>(c.DamageBase));
}

void Explode(World& world, int slot) {
    PlayActorSound(world, slot, ps_boom, false);
    // A class without s_boom states gets Slot 0 instead, the same ending as a projectile that hits
    // the player.
    if (HasStates(world, world.actors.Actors[slot], s_boom))
        SetState(world, slot, s_boom);
    else
        world.actors.Actors[slot].Slot = 0;
}

// The cells under the projectile's box, row by row.
template <typename Visit>
bool ForEachCell(const World& world, const Actor& p, Visit visit) {
    // The box is a quarter of a cell wide, so at X 3.95 it runs from 3.825 to 4.075 and touches
    // columns 3 and 4. Cells off the map are skipped, and the first visit that returns true ends
    // the walk.
    const LevelMap& map = world.map;
    for (int y = Floor(p.Y - kProjectileHalf); y <= Floor(p.Y + kProjectileHalf); ++y)
        for (int x = Floor(p.X - kProjectileHalf); x <= Floor(p.X + kProjectileHalf); ++x)
            if (map.InMap(x, y) && visit(map.Cell(x, y)))
                return true;
    return false;
}

// False when the flight reached a wall (offered to the weak-wall rule) or
// left the map.
bool ProjectileClear(World& world, const Actor& p) {
    const LevelMap& map = world.map;
    // Two opposite corners are enough, since the box is aligned with the grid.
    if (!map.InMap(Floor(p.X - kProjectileHalf), Floor(p.Y - kProjectileHalf)) ||
        !map.InMap(Floor(p.X + kProjectileHalf), Floor(p.Y + kProjectileHalf)))
        return false;
    int blocked = -1;
    ForEachCell(world, p, [&](int cell) {
        if (world.map.Blocker[cell] > 0) {
            blocked = cell;
            return true;
        }
        return false;
    });
    if (blocked < 0)
        return true;
    // Only the first wall cell found is offered. A wall that is not weak stays, and the flight
    // ends in either case.
    world.services->RemoveSpecialWall(world, blocked, wf_weak, 0);
    return false;
}

// Returns the slot of the first live, shootable actor under the box; 0 can mean none because actor
// slots start at 1.
int ProjectileHitActor(const World& world, const Actor& p) {
    int hit = 0;
    ForEachCell(world, p, [&](int cell) {
        const int blocker = world.map.Blocker[cell];
        if (blocker < 0 && world.actors.IsLive(-blocker) &&
            (world.actors.Actors[-blocker].Flags & kActorShootable) != 0) {
            hit = -blocker;
            return true;
        }
        return false;
    });
    return hit;
}

int InfoValue(const World& world, int cell) {
    return world.map.PlaneValue(2, cell);
}

// The key of a trilogy wall or gate: the high byte of the cell south of it.
int SouthKey(const World& world, int cell) {
    // A cell in the bottom row has no southern neighbour and so gets key 0. Elsewhere an info
    // value of 0x0300 gives key 3, whatever its low byte.
    const int south = cell + world.map.MapWidth;
    if (south >= world.map.CellCount())
        return 0;
    return InfoValue(world, south) / 256;
}

const WallDef* WallOfCell(const World& world, int cell) {
    const int index = FindWallDef(*world.definition, world.map.Blocker[cell]);
    return index < 0 ? nullptr : &world.definition->WallDefs[static_cast<std::size_t>(index)];
}

// Spends one key. Keys count from 1, so key 3 is bit 2 of Keys and entry 2 of KeyCounts. The bit
// stays set while the count is above zero; a key out of range, 0 included, fails without changing
// anything.
bool TakeKey(World& world, int key) {
    Player& player = world.player;
    if (key < 1 || key > static_cast<int>(player.KeyCounts.size()))
        return false;
    const std::uint32_t bit = 1u << (key - 1);
    if ((player.Keys & bit) == 0)
        return false;
    player.KeyCounts[static_cast<std::size_t>(key - 1)] -= 1;
    if (player.KeyCounts[static_cast<std::size_t>(key - 1)] <= 0)
        player.Keys &= ~bit;
    world.services->RedrawStatus(StatusItem::Keys);
    return true;
}

// The kind comes from the wall definition in one game type and from the cell's info-plane mark in
// the other. In the remaining games no wall qualifies, so RemoveSpecialWall changes nothing there.
bool WallQualifies(const World& world, int cell, int kind) {
    if (world.gameType == gt_catacomb3d) {
        const WallDef* wall = WallOfCell(world, cell);
        return wall && wall->Flags == kind;
    }
    if (world.gameType == gt_catacombtrilogy)
        return InfoValue(world, cell) == (kind == wf_weak ? kWeakWallMark : kKeyWallMark);
    return false;
}

int WallKey(const World& world, int cell) {
    if (world.gameType == gt_catacomb3d) {
        const WallDef* wall = WallOfCell(world, cell);
        return wall ? wall->Key : 0;
    }
    return SouthKey(world, cell);
}

void ClearWall(World& world, int cell) {
    LevelMap& map = world.map;
    GameDefinition& game = *world.definition;
    // Without an explosion wall the cell is free at once. Otherwise it stays blocked by the
    // explosion code.
    if (game.ExplosionWall < 0) {
        map.Blocker[cell] = 0;
        map.TileCode[cell] = 0;
    } else {
        map.Blocker[cell] = kExplosionWallCode;
        map.TileCode[cell] = kExplosionWallCode;
        // All exploding cells share this one definition, so clearing another wall restarts the
        // elapsed time for those still exploding.
        WallDef& explosion = game.WallDefs[static_cast<std::size_t>(game.ExplosionWall)];
        explosion.ElapsedTime = 0;
        explosion.Key = 1;
    }
    map.MapPlanes[0][static_cast<std::size_t>(cell)] = 0;
}

} // namespace

int LaunchProjectile(World& world, int thrower, int angleOffset) {
    const Actor& t = world.actors.Actors[thrower];
    const int cls = ClassOf(world, t).ProjectileClass;
    if (cls <= 0 || cls >= static_cast<int>(world.definition->Classes.size()))
        return 0;
    const Camera& c = world.player.camera;
    // Y grows southwards on the map, so the difference is taken thrower minus player;
    // ProjectileFlight matches this with sin(-radians), where 90 degrees means north.
    float a = VectorAngle(t.Y - c.PosY, c.PosX - t.X);
    if (a < 0.0f)
        a += kTwoPi;
    const int deg = RoundEven(a / kTwoPi * 360.0f);
    // Copied out first: NewActor appends to the list t refers into, so t is not used after it.
    const float x = t.X;
    const float y = t.Y;
    const int tileX = t.TileX;
    const int tileY = t.TileY;
    const int slot = NewActor(world);
    world.actors.Actors[slot].Class = cls;
    // SetState needs the class to find the states and also sets the duration, so Class is set
    // before it and TicCount after it.
    SetState(world, slot, s_projectile);
    Actor& p = world.actors.Actors[slot];
    p.TicCount = 1;
    p.TileX = tileX;
    p.TileY = tileY;
    p.X = x;
    p.Y = y;
    p.Dir = kDirNone;
    // One correction is enough for offsets within a full turn: 350 + 20 becomes 10. An angle of
    // exactly 360 is kept.
    int angle = deg + angleOffset;
    if (angle > 360)
        angle -= 360;
    if (angle < 0)
        angle += 360;
    p.Angle = angle;
    p.Speed = static_cast<float>(world.definition->Classes[static_cast<std::size_t>(cls)].Speed) /
              kSpeedScale;
    p.Flags = kActorNeverMark;
    p.Active = 1;
    p.NoClip = 0;
    p.PlayerOwned = 0;
    PlayActorSound(world, slot, ps_fire, false);
    return slot;
}

void ProjectileFlight(World& world, int slot, int frameMs) {
    Actor& p = world.actors.Actors[slot];
    const float move = p.Speed * static_cast<float>(frameMs) / kMsPerTic;
    const float radians = static_cast<float>(p.Angle) * kPi / 180.0f;
    // Only the positive directions are held to a cell a pass.
    const float dx = std::min(move * std::cos(radians), 1.0f);
    const float dy = std::min(move * std::sin(-radians), 1.0f);
    p.X += dx;
    p.Y += dy;
    // The wall test comes first, so a projectile that touches a wall and its target in the same
    // pass explodes without doing damage.
    if (!ProjectileClear(world, p)) {
        Explode(world, slot);
        return;
    }
    const Camera& c = world.player.camera;
    if (p.PlayerOwned == 0) {
        // Each axis is tested by itself, which makes the target a square of 1.5 cells around the
        // player.
        if (std::fabs(p.X - c.PosX) < kPlayerReach && std::fabs(p.Y - c.PosY) < kPlayerReach) {
            TakeDamage(world, ProjectileDamage(world, p), slot);
            world.actors.Actors[slot].Slot = 0;
            return;
        }
        p.TileX = Floor(p.X);
        p.TileY = Floor(p.Y);
        return;
    }
    const int target = ProjectileHitActor(world, p);
    if (target == 0) {
        p.TileX = Floor(p.X);
        p.TileY = Floor(p.Y);
        return;
    }
    DamageActor(world, target, ProjectileDamage(world, world.actors.Actors[slot]));
    Explode(world, slot);
}

void SpawnSmoke(World& world, int slot) {
    if (!HasStates(world, world.actors.Actors[slot], s_smoke))
        return;
    // A copy rather than a reference, because NewActor appends to the same list.
    const Actor p = world.actors.Actors[slot];
    const int smoke = NewActor(world);
    Actor& s = world.actors.Actors[smoke];
    s.Class = p.Class;
    s.TileX = p.TileX;
    s.TileY = p.TileY;
    s.X = p.X;
    s.Y = p.Y;
    SetState(world, smoke, s_smoke);
    Actor& puff = world.actors.Actors[smoke];
    // Replaces the duration SetState has just given, so it must come after that call.
    puff.TicCount = kFirstSmokeMs;
    puff.NoClip = -1;
    puff.Active = 1;
    puff.Flags = kActorNeverMark;
    puff.Speed = 0.0f;
}

bool GateTest(World& world, int cell) {
    const WallDef* wall = WallOfCell(world, cell);
    if (!wall || wall->Flags != wf_bumpdoor)
        return false;
    const int v = InfoValue(world, cell);
    // These marks settle the outcome before any key is looked at or spent.
    switch (v) {
    case kVictoryGate:
        world.playState = kVictorious;
        return false;
    case kWeakWallMark:
    case kKeyWallMark:
        return false;
    case kBlockedGate:
        world.services->ShowMessageAndWait("This way is blocked.");
        return false;
    default:
        break;
    }
    const int key = SouthKey(world, cell);
    if (key == 0)
        return true;
    if (!TakeKey(world, key))
        return false;
    if (v >= 128) {
        world.playState = kCompleted;
        world.player.ExitTile = cell;
    }
    return true;
}

void RemoveSpecialWall(World& world, int cell, int kind, int key) {
    if (!world.definition)
        return;
    LevelMap& map = world.map;
    const int blocker = map.Blocker[cell];
    // This also ends the recursion: a cleared cell holds 0 or the explosion code, while its
    // info-plane mark is still there and would qualify again.
    if (blocker < 1 || blocker == kSolidBlocker || blocker == kExplosionWallCode)
        return;
    if (!WallQualifies(world, cell, kind))
        return;
    if (kind == wf_key) {
        const int wallKey = WallKey(world, cell);
        // Only the first cell pays. The key it took is handed on, so neighbours are matched
        // against it instead of spending more; a wall with key 0 stays shut, as TakeKey refuses
        // it.
        if (key == 0) {
            if (!TakeKey(world, wallKey))
                return;
            key = wallKey;
        } else if (wallKey != key) {
            return;
        }
    }
    ClearWall(world, cell);
    const int x = cell % map.MapWidth;
    const int y = cell / map.MapWidth;
    // The column tests keep the spread from running over the end of a row into the next one.
    if (x > 0)
        RemoveSpecialWall(world, cell - 1, kind, key);
    if (x < map.MapWidth - 1)
        RemoveSpecialWall(world, cell + 1, kind, key);
    if (y > 0)
        RemoveSpecialWall(world, cell - map.MapWidth, kind, key);
    if (y < map.MapHeight - 1)
        RemoveSpecialWall(world, cell + map.MapWidth, kind, key);
}

} // namespace velmora
