/*
 * Moves actors over the cell grid, picks their headings, tests their sight and runs the routines
 * their states name. TryWalk claims the next cell at once by advancing TileX and TileY, Distance
 * holds the way left, and MoveObj lets X and Y catch up. When Distance is used up, the think
 * routine centres the actor and a Select routine finds the next heading through TryWalk. A
 * negative Distance means waiting for a door and encodes its number. Actors live in a vector that
 * a spawn can reallocate, so references are fetched again through At after calls that may reach
 * other code.
 */
#include "actors/modActorStates.h"

#include "actors/modActors.h"
#include "actors/modProjectiles.h"
#include "core/modGlobal.h"
#include "data/modVSwap.h"
#include "world/modDoors.h"
#include "world/modPlayer.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace velmora {

namespace {

// Seventy tics make a second, 1000 / 70 = 14.2857 ms. Speeds are in map units per tic while frame
// times arrive in milliseconds, so Tics converts between them.
constexpr float kMsPerTic = 14.285714f;
constexpr float kTwoPi = 6.28318f;
constexpr float kPi = 3.14159f;
constexpr float kRunningSpeed = 0.091552734375f; // the player's step when running
constexpr float kBJRunStep = 0.03125f;           // map units per tic
constexpr float kBJJumpStep = 0.0103759765625f;

Actor& At(World& world, int slot) {
    return world.actors.Actors[slot];
}
const Actor& At(const World& world, int slot) {
    return world.actors.Actors[slot];
}

float Tics(int frameMs) {
    return static_cast<float>(frameMs) / kMsPerTic;
}

int Floor(float v) {
    return static_cast<int>(std::floor(v));
}

// Blocker holds a positive number for walls and doors, zero for a free cell and the negated slot
// for an actor: -7 stands for slot 7. An actor without the shootable flag, such as a body, does
// not count as an obstacle.
bool ShootableActorAt(const World& world, int blocker) {
    return blocker < 0 && world.actors.IsLive(-blocker) &&
           (At(world, -blocker).Flags & kActorShootable) != 0;
}

// The larger of the cell distances between the actor and the player.
int CellDistance(const World& world, const Actor& actor) {
    const Camera& c = world.player.camera;
    return std::max(std::abs(actor.TileX - c.TileX), std::abs(actor.TileY - c.TileY));
}

// Dir keeps the tried value even when the walk fails, so a caller that runs out of directions has
// to set kDirNone itself.
bool TryDir(World& world, int slot, int dir) {
    At(world, slot).Dir = dir;
    return TryWalk(world, slot);
}

// Waits at door d until it is open; false while it is not.
bool DoorOpenAhead(World& world, int slot) {
    Actor& actor = At(world, slot);
    // Undoes the encoding of TryWalk: door 3 is stored as -4, and 4 - 1 gives 3 again. A number
    // outside the door list is treated as an open door.
    const int door = static_cast<int>(-actor.Distance) - 1;
    if (door >= 1 && door <= world.doors.Count()) {
        // Asked again on each pass of the wait, until the door reports that it is fully open.
        OpenDoor(world, door);
        if (world.doors.Doors[door].State != kDoorOpen)
            return false;
    }
    // TileX and TileY already name the door's cell, but the body has not moved yet, so a whole
    // cell remains to be walked.
    At(world, slot).Distance = 1.0f;
    return true;
}

// Snapping to the middle at the end of a step keeps the rounding errors of many small moves from
// adding up.
void CentreOnCell(Actor& actor) {
    actor.X = static_cast<float>(actor.TileX) + 0.5f;
    actor.Y = static_cast<float>(actor.TileY) + 0.5f;
}

void CheckInMap(const World& world, const Actor& actor, const char* routine) {
    if (actor.TileX > world.map.MapWidth || actor.TileY > world.map.MapHeight)
        QuitWithMessage(std::string(routine) + " hit a wall at " + std::to_string(actor.TileX) +
                        "," + std::to_string(actor.TileY) + ", dir " + std::to_string(actor.Dir));
}

// A patrol along turn arrows (T_Path) or one that turns back at obstacles
// (T_BouncePath).
void Patrol(World& world, int slot, int frameMs, bool bounce) {
    auto select = [&] { bounce ? SelectBounceDir(world, slot) : SelectPathDir(world, slot); };
    if (At(world, slot).Dir == kDirNone) {
        select();
        if (At(world, slot).Dir == kDirNone)
            return;
    }
    float move = At(world, slot).Speed * Tics(frameMs);
    // Spends the frame's movement over as many cells as it reaches. With 0.3 to go and a Distance
    // of 0.1 the actor snaps to the centre, picks a heading, and walks the remaining 0.2 into the
    // next cell, which leaves a Distance of 0.8.
    while (move > 0.0f) {
        if (!bounce && At(world, slot).Distance < 0.0f && !DoorOpenAhead(world, slot))
            return;
        Actor& actor = At(world, slot);
        if (move < actor.Distance) {
            MoveObj(world, slot, move, frameMs);
            break;
        }
        CheckInMap(world, actor, bounce ? "T_BouncePath" : "T_Path");
        CentreOnCell(actor);
        // Must come before select(), which overwrites Distance with the length of the next step.
        move -= actor.Distance;
        select();
        if (At(world, slot).Dir == kDirNone)
            return;
    }
}

} // namespace

bool CheckDiag(const World& world, int x, int y) {
    const LevelMap& map = world.map;
    if (!map.InMap(x, y))
        return false;
    const int blocker = map.Blocker[map.Cell(x, y)];
    if (blocker > 0)
        return false;
    return !ShootableActorAt(world, blocker);
}

// door is written just when the cell holds a door, so the caller has to start it at 0 to tell a
// door from a free cell. A door passes here whether or not it is open; the waiting is left to the
// think routine.
bool CheckSide(const World& world, int x, int y, int& door) {
    const LevelMap& map = world.map;
    if (!map.InMap(x, y))
        return false;
    const int cell = map.Cell(x, y);
    const int blocker = map.Blocker[cell];
    if (blocker > 0) {
        if (map.TileKind[cell] != kTileDoor)
            return false;
        door = blocker;
        return true;
    }
    return !ShootableActorAt(world, blocker);
}

// Tests the cell that Dir points to and, if it can be entered, claims it and sets Distance. On
// failure the tile stays as it was, which lets the Select routines try one direction after
// another.
bool TryWalk(World& world, int slot) {
    Actor& actor = At(world, slot);
    const int x = actor.TileX;
    const int y = actor.TileY;
    // Indexed by the direction number: odd entries are the diagonals, and y grows to the south.
    // MoveObj has the same table, and the two must agree.
    static constexpr int kStep[8][2] = {{1, 0},  {1, -1}, {0, -1}, {-1, -1},
                                        {-1, 0}, {-1, 1}, {0, 1},  {1, 1}};
    // NoClip skips the cell tests. Such a walk succeeds even without a heading, in which case the
    // tile does not change.
    if (actor.NoClip) {
        if (actor.Dir >= 0 && actor.Dir < 8) {
            actor.TileX += kStep[actor.Dir][0];
            actor.TileY += kStep[actor.Dir][1];
        }
    } else {
        if (actor.Dir == kDirNone)
            return false;
        if (actor.Dir < 0 || actor.Dir > kDirNone)
            QuitWithMessage("Walk: Bad dir");
        const int dx = kStep[actor.Dir][0];
        const int dy = kStep[actor.Dir][1];
        int door = 0;
        // Doors can be entered on a straight step alone. A diagonal step also needs both cells
        // beside it, so that no corner is cut: going from (5,5) to (6,4) tests (6,4), (6,5) and
        // (5,4).
        if (dx == 0 || dy == 0) {
            const bool free = ClassOf(world, actor).CanOpenDoors
                                  ? CheckSide(world, x + dx, y + dy, door)
                                  : CheckDiag(world, x + dx, y + dy);
            if (!free)
                return false;
        } else if (!CheckDiag(world, x + dx, y + dy) || !CheckDiag(world, x + dx, y) ||
                   !CheckDiag(world, x, y + dy)) {
            return false;
        }
        actor.TileX += dx;
        actor.TileY += dy;
        if (door != 0) {
            OpenDoor(world, door);
            // The door number is kept as a negative Distance, offset by one, for DoorOpenAhead to
            // decode. The early return also leaves Area at its old value while the actor is in the
            // doorway.
            At(world, slot).Distance = -static_cast<float>(door + 1);
            return true;
        }
    }
    Actor& moved = At(world, slot);
    // Area follows the claimed cell, not the one the body is still leaving, so reachability tests
    // already use the new area.
    if (AreasUsed(world))
        moved.Area = world.map.Plane0At(moved.TileX, moved.TileY) - kFirstAreaCode;
    moved.Distance = 1.0f;
    return true;
}

void MoveObj(World& world, int slot, float move, int frameMs) {
    Actor& actor = At(world, slot);
    static constexpr int kStep[8][2] = {{1, 0},  {1, -1}, {0, -1}, {-1, -1},
                                        {-1, 0}, {-1, 1}, {0, 1},  {1, 1}};
    if (actor.Dir == kDirNone)
        return;
    if (actor.Dir < 0 || actor.Dir > kDirNone)
        QuitWithMessage("MoveObj: bad dir!");
    // A diagonal step adds the full move on both axes and still counts as one unit of Distance, so
    // a diagonal cell takes as long as a straight one.
    const float dx = static_cast<float>(kStep[actor.Dir][0]) * move;
    const float dy = static_cast<float>(kStep[actor.Dir][1]) * move;
    actor.X += dx;
    actor.Y += dy;
    const ActorClass& c = ClassOf(world, actor);
    const Camera& camera = world.player.camera;
    const float ox = actor.X - camera.PosX;
    const float oy = actor.Y - camera.PosY;
    // Contact is a box of one map unit to each side of the player, and it needs a reachable area,
    // so an actor beyond a wall in a closed-off area does not touch.
    const bool contact =
        AreaReachable(world, actor.Area) && ox >= -1.0f && ox <= 1.0f && oy >= -1.0f && oy <= 1.0f;
    if (contact) {
        // Contact with a ghost hurts for as long as it lasts, two points for each whole tic: a 50
        // ms frame is 3.5 tics, cut to 3, and costs 6 points.
        if (c.Ghost)
            TakeDamage(world, 2 * static_cast<int>(Tics(frameMs)), slot);
        // Anything but a bouncer is put back where it was. Distance is left alone, so the same
        // step is tried again in a later pass once the player has moved off.
        if (!c.Bouncer) {
            Actor& back = At(world, slot);
            back.X -= dx;
            back.Y -= dy;
            return;
        }
        Actor& bouncer = At(world, slot);
        // Temp latches the hit: one touch costs 25 points once, however many frames it lasts, and
        // the branch below rearms it when contact ends.
        if (bouncer.Temp == 0) {
            bouncer.Temp = 1;
            TakeDamage(world, 25, slot);
        }
    } else if (c.Bouncer && actor.Temp == 1) {
        actor.Temp = 0;
    }
    At(world, slot).Distance -= move;
}

void SelectPathDir(World& world, int slot) {
    Actor& actor = At(world, slot);
    const LevelMap& map = world.map;
    const int v = map.InMap(actor.TileX, actor.TileY)
                      ? map.PlaneValue(1, map.Cell(actor.TileX, actor.TileY))
                      : 0;
    // Map values 90 to 97 are the turn arrows and map to directions 0 to 7: 92 gives 2, the step
    // {0, -1}, north. On any other value the actor keeps its heading.
    if (v >= 90 && v <= 97)
        actor.Dir = v - 90;
    actor.Distance = 1.0f;
    // A blocked patrol stops with kDirNone, and Patrol calls again on the next pass. From then on
    // an arrow in its cell is what can give it a heading again.
    if (!TryWalk(world, slot))
        At(world, slot).Dir = kDirNone;
}

void SelectBounceDir(World& world, int slot) {
    At(world, slot).Distance = 1.0f;
    if (TryWalk(world, slot))
        return;
    if (TryDir(world, slot, OppositeDir(At(world, slot).Dir)))
        return;
    At(world, slot).Dir = kDirNone;
}

// Heads for the player along the longer axis first, then the shorter one, then straight on, then a
// short search, and turns back as the last resort. Leaving the reversal to the end keeps the actor
// from pacing between two cells.
void SelectChaseDir(World& world, int slot) {
    const Actor& actor = At(world, slot);
    const int olddir = actor.Dir;
    const int turnaround = OppositeDir(olddir);
    const int dx = world.player.camera.TileX - actor.TileX;
    const int dy = world.player.camera.TileY - actor.TileY;
    int d1 = dx > 0 ? kDirEast : dx < 0 ? kDirWest : kDirNone;
    int d2 = dy > 0 ? kDirSouth : dy < 0 ? kDirNorth : kDirNone;
    // Puts the longer axis first: with the player 5 cells east and 2 south, east is tried before
    // south; with 2 east and 5 south the two are swapped.
    if (std::abs(dx) < std::abs(dy))
        std::swap(d1, d2);
    if (d1 == turnaround)
        d1 = kDirNone;
    if (d2 == turnaround)
        d2 = kDirNone;
    if (d1 != kDirNone && TryDir(world, slot, d1))
        return;
    if (d2 != kDirNone && TryDir(world, slot, d2))
        return;
    if (olddir != kDirNone && TryDir(world, slot, olddir))
        return;
    // The fallback covers north, north-west and west; a random draw decides from which end it
    // starts.
    const int northFirst[3] = {kDirNorth, kDirNorthWest, kDirWest};
    const int westFirst[3] = {kDirWest, kDirNorthWest, kDirNorth};
    const int* order = RandomByte() > 128 ? northFirst : westFirst;
    for (int i = 0; i < 3; ++i)
        if (order[i] != turnaround && TryDir(world, slot, order[i]))
            return;
    if (turnaround != kDirNone && TryDir(world, slot, turnaround))
        return;
    At(world, slot).Dir = kDirNone;
}

// Closes in on the player by a slanting path: the diagonal towards the player first, then the two
// straight directions towards him, then the two away from him.
void SelectDodgeDir(World& world, int slot) {
    Actor& actor = At(world, slot);
    int turnaround = kDirNone;
    // Just after the first sighting the actor may turn round freely. The flag is used up here, and
    // later calls hold the reversal back until nothing else works.
    if (actor.Flags & kActorFirstAttack)
        actor.Flags = static_cast<std::uint8_t>(actor.Flags & ~kActorFirstAttack);
    else
        turnaround = OppositeDir(actor.Dir);
    const int dx = world.player.camera.TileX - actor.TileX;
    const int dy = world.player.camera.TileY - actor.TileY;
    int t[5];
    t[1] = dx > 0 ? kDirEast : kDirWest;
    t[3] = OppositeDir(t[1]);
    t[2] = dy > 0 ? kDirSouth : kDirNorth;
    t[4] = OppositeDir(t[2]);
    // Unlike the chase, this puts the shorter axis first. With the player 5 east and 2 south the
    // order becomes south, east, north, west, and the random swap below may exchange both pairs
    // again.
    if (std::abs(dx) > std::abs(dy)) {
        std::swap(t[1], t[2]);
        std::swap(t[3], t[4]);
    }
    if (RandomByte() < 128) {
        std::swap(t[1], t[2]);
        std::swap(t[3], t[4]);
    }
    // One of t[1] and t[2] is horizontal and the other vertical, so a diagonal exists for them,
    // and it is the same in either order.
    t[0] = DiagonalDir(t[1], t[2]);
    for (const int d : t)
        if (d != kDirNone && d != turnaround && TryDir(world, slot, d))
            return;
    if (turnaround != kDirNone && TryDir(world, slot, turnaround))
        return;
    At(world, slot).Dir = kDirNone;
}

// The mirror of the chase: each axis points away from the player, the longer one is tried first,
// and turning round is not held back. With the player to the west the actor runs east.
void SelectRunDir(World& world, int slot) {
    const Actor& actor = At(world, slot);
    const int dx = world.player.camera.TileX - actor.TileX;
    const int dy = world.player.camera.TileY - actor.TileY;
    int d1 = dx < 0 ? kDirEast : kDirWest;
    int d2 = dy < 0 ? kDirSouth : kDirNorth;
    if (std::abs(dx) < std::abs(dy))
        std::swap(d1, d2);
    if (TryDir(world, slot, d1) || TryDir(world, slot, d2))
        return;
    const int westFirst[3] = {kDirWest, kDirNorthWest, kDirNorth};
    const int northFirst[3] = {kDirNorth, kDirNorthWest, kDirWest};
    const int* order = RandomByte() <= 128 ? westFirst : northFirst;
    for (int i = 0; i < 3; ++i)
        if (TryDir(world, slot, order[i]))
            return;
    At(world, slot).Dir = kDirNone;
}

bool CheckSight(const World& world, int slot) {
    const Actor& actor = At(world, slot);
    if (!AreaReachable(world, actor.Area))
        return false;
    const Camera& c = world.player.camera;
    const float dx = c.PosX - actor.X;
    const float dy = c.PosY - actor.Y;
    // Within 1.5 units on both axes the actor notices the player whatever way it faces, and no
    // line test is made.
    if (dx > -1.5f && dx < 1.5f && dy > -1.5f && dy < 1.5f)
        return true;
    // A straight heading sees the half of the map in front of it. Diagonal headings and kDirNone
    // have no blind side.
    switch (actor.Dir) {
    case kDirEast:
        if (dx < 0.0f)
            return false;
        break;
    case kDirNorth:
        if (dy > 0.0f)
            return false;
        break;
    case kDirWest:
        if (dx > 0.0f)
            return false;
        break;
    case kDirSouth:
        if (dy < 0.0f)
            return false;
        break;
    default:
        break;
    }
    return CheckLine(world, slot);
}

bool CheckLine(const World& world, int slot) {
    const Actor& actor = At(world, slot);
    const Camera& cam = world.player.camera;
    const LevelMap& map = world.map;
    // Taken from the body's position, since TileX and TileY run ahead of it while it walks.
    const int targetX = static_cast<int>(actor.X);
    const int targetY = static_cast<int>(actor.Y);
    if (cam.TileX == targetX && cam.TileY == targetY)
        return true;
    // The vertical difference is flipped because map y grows downwards while the angle turns
    // counter-clockwise; the sine below is negated to get back to map direction.
    float a = VectorAngle(cam.PosY - actor.Y, actor.X - cam.PosX);
    if (a < 0.0f)
        a += kTwoPi;
    const float degrees = a / kTwoPi * 360.0f;
    float c = std::cos(degrees * kPi / 180.0f);
    float s = std::sin(-degrees * kPi / 180.0f);
    // The divisions by c and s need both to be nonzero, even for a ray along an axis.
    if (c == 0.0f)
        c = 0.00001f;
    if (s == 0.0f)
        s = 0.00001f;
    // kx is the ray length between two column borders and ky between two row borders. At 45
    // degrees both are about 1.414; for a nearly horizontal ray kx is close to 1 and ky is very
    // large.
    const float kx = std::sqrt(s * s / (c * c) + 1.0f);
    const float ky = std::sqrt(c * c / (s * s) + 1.0f);
    int cx = cam.TileX;
    int cy = cam.TileY;
    const int stepX = c >= 0.0f ? 1 : -1;
    const int stepY = s >= 0.0f ? 1 : -1;
    // sideX and sideY hold the ray length up to the next column or row border. The loop steps
    // across whichever comes first, so no cell on the way is skipped.
    float sideX = c >= 0.0f ? (static_cast<float>(cx + 1) - cam.PosX) * kx
                            : (cam.PosX - static_cast<float>(cx)) * kx;
    float sideY = s >= 0.0f ? (static_cast<float>(cy + 1) - cam.PosY) * ky
                            : (cam.PosY - static_cast<float>(cy)) * ky;
    const bool doorsOpenable = world.gameType == 0 || world.gameType == 1;
    const int textureSize = PageFile().WallSize;
    while (true) {
        bool vertical = false; // the last step was a row step
        if (sideX >= sideY) {
            cy += stepY;
            sideY += ky;
            vertical = true;
        } else {
            cx += stepX;
            sideX += kx;
        }
        if (cx == targetX && cy == targetY)
            return true;
        // Also ends the walk if the ray passes the target's cell, so the loop cannot run forever.
        if (!map.InMap(cx, cy))
            return false;
        const int cell = map.Cell(cx, cy);
        if (map.TileCode[cell] < 1)
            continue;
        if (map.TileKind[cell] != kTileDoor || !doorsOpenable)
            return false;
        // Through a door only straight across, where its leaf has slid away.
        const bool nextVertical = sideX >= sideY;
        // The step into the door's cell and the step out of it have to cross the same kind of
        // border. A ray that leaves through a side face would run into the door frame.
        if (nextVertical != vertical)
            return false;
        // The leaf stands in the middle of the cell, so the ray is extended to that line. The
        // coordinate along the leaf gives the texture column it meets.
        float along = 0.0f;
        if (vertical) {
            const float t = (static_cast<float>(cy) + 0.5f - cam.PosY) / s;
            along = cam.PosX + t * c;
        } else {
            const float t = (static_cast<float>(cx) + 0.5f - cam.PosX) / c;
            along = cam.PosY + t * s;
        }
        const float f = along - std::floor(along);
        const int column = Floor(f * static_cast<float>(textureSize));
        const int door = map.TileCode[cell];
        if (door < 1 || door > world.doors.Count())
            return false;
        // Position counts 1024 to a texture column, and columns below the result are clear: 32768
        // gives 32, so columns 0 to 31 let the ray through and 32 stops it.
        if (static_cast<int>(static_cast<float>(world.doors.Doors[door].Position) / 1024.0f) <=
            column)
            return false;
    }
}

// Noticing has two stages: the first success starts the Reaction countdown, and a later pass ends
// it with FirstSighting. Once started, the countdown goes on even if the player gets out of sight.
bool SightPlayer(World& world, int slot, int frameMs) {
    Actor& actor = At(world, slot);
    if (actor.Flags & kActorAttackMode)
        QuitWithMessage("An actor in ATTACKMODE called SightPlayer!");
    if (actor.Reaction > 0) {
        actor.Reaction -= frameMs;
        if (actor.Reaction > 0)
            return false;
        actor.Reaction = 0;
        FirstSighting(world, slot);
        return true;
    }
    if (!AreaReachable(world, actor.Area))
        return false;
    // An ambusher has to see the player; noise alone does not wake it. Others react to either.
    if (actor.Flags & kActorAmbush) {
        if (!CheckSight(world, slot))
            return false;
        At(world, slot).Flags = static_cast<std::uint8_t>(At(world, slot).Flags & ~kActorAmbush);
    } else if (!CheckSight(world, slot) && !world.player.MadeNoise) {
        return false;
    }
    Actor& noticing = At(world, slot);
    const int reactionTime = ClassOf(world, noticing).ReactionTime;
    // The added tic keeps Reaction above zero, which is what marks the countdown as running. A
    // fraction of 0.5 with a ReactionTime of 20 gives 11 tics, or 157 ms.
    const int tics = static_cast<int>(RandomFraction() * reactionTime) + 1;
    noticing.Reaction = RoundEven(static_cast<float>(tics) * kMsPerTic);
    return false;
}

void T_PathThink(World& world, int slot, int frameMs) {
    // FirstSighting has already switched state and speed, so the patrol step must not follow in
    // this pass.
    if (SightPlayer(world, slot, frameMs))
        return;
    Patrol(world, slot, frameMs, false);
}

void T_BouncePathThink(World& world, int slot, int frameMs) {
    Patrol(world, slot, frameMs, true);
}

void T_ChaseThink(World& world, int slot, int frameMs) {
    if (world.counters.VictoryActive)
        return;
    // The reference points into the class definitions, not the actor list, so it stays good while
    // actors are added.
    const ActorClass& c = ClassOf(world, At(world, slot));
    bool dodge = !c.CanOpenDoors;
    const float tics = Tics(frameMs);
    if (c.HasShootAttack && CheckLine(world, slot)) {
        const Actor& actor = At(world, slot);
        const int dist = CellDistance(world, actor);
        // Scaling by tics keeps the rate of fire about equal at different frame rates: at 4 cells
        // and 3.5 tics the chance is 14 in 256. Close up, 300 is more than a byte can reach, so
        // the shot is certain.
        const int chance = dist == 0 || (dist == 1 && actor.Distance < 0.25f)
                               ? 300
                               : Floor(tics * 16.0f / static_cast<float>(dist));
        if (RandomByte() < chance) {
            // Temp counts the volleys for A_RelaunchAction, so it has to start at zero with each
            // new attack.
            At(world, slot).Temp = 0;
            SetState(world, slot, s_shoot);
            return;
        }
        // With the player in the line of fire the actor weaves instead of coming straight on.
        dodge = true;
    }
    if (At(world, slot).Dir == kDirNone) {
        dodge ? SelectDodgeDir(world, slot) : SelectChaseDir(world, slot);
        if (At(world, slot).Dir == kDirNone)
            return;
    }
    float move = At(world, slot).Speed * tics;
    const Camera& camera = world.player.camera;
    while (move > 0.0f) {
        {
            const Actor& actor = At(world, slot);
            // The bite starts when the gap on both axes, less this frame's step, is under 1.5: 1.5
            // with a step of 0.1 rounds to 1 and bites, while 1.6 with a step of 0.05 rounds to 2
            // and does not.
            if (c.HasBiteAttack && RoundEven(std::fabs(camera.PosX - actor.X) - move) <= 1 &&
                RoundEven(std::fabs(camera.PosY - actor.Y) - move) <= 1) {
                SetState(world, slot, s_bite);
                return;
            }
        }
        if (c.CanOpenDoors && At(world, slot).Distance < 0.0f && !DoorOpenAhead(world, slot))
            return;
        Actor& actor = At(world, slot);
        if (move < actor.Distance) {
            MoveObj(world, slot, move, frameMs);
            break;
        }
        CentreOnCell(actor);
        // Subtracted before the new heading is picked, because TryWalk resets Distance.
        move -= actor.Distance;
        if (c.Hides)
            SelectRunDir(world, slot);
        else if (dodge)
            SelectDodgeDir(world, slot);
        else
            SelectChaseDir(world, slot);
        if (At(world, slot).Dir == kDirNone)
            return;
    }
}

void T_BJRunThink(World& world, int slot, int frameMs) {
    float move = Tics(frameMs) * kBJRunStep;
    while (move > 0.0f) {
        Actor& actor = At(world, slot);
        if (move < actor.Distance) {
            MoveObj(world, slot, move, frameMs);
            // If the way was blocked, SelectPathDir left no heading and MoveObj did nothing, so
            // the jump starts early instead of the run standing still for good.
            if (At(world, slot).Dir == kDirNone)
                SetState(world, slot, s_bjjump);
            return;
        }
        CentreOnCell(actor);
        move -= actor.Distance;
        SelectPathDir(world, slot);
        // Temp holds the cells still to run, set by SpawnVictoryRun; the jump follows when it
        // reaches zero.
        At(world, slot).Temp -= 1;
        if (At(world, slot).Temp == 0) {
            SetState(world, slot, s_bjjump);
            return;
        }
    }
}

// Moves freely without claiming cells. The jump ends when its states run out in Advance, not after
// a distance.
void T_BJJumpThink(World& world, int slot, int frameMs) {
    MoveObj(world, slot, Tics(frameMs) * kBJJumpStep, frameMs);
}

void A_StepAction(World& world, int slot) {
    if (AreaReachable(world, At(world, slot).Area))
        PlayActorSound(world, slot, as_step, true);
}

void A_ShootAction(World& world, int slot) {
    const Actor& actor = At(world, slot);
    if (!AreaReachable(world, actor.Area) || !CheckLine(world, slot))
        return;
    int dist = CellDistance(world, actor);
    // A good shot fires as if from two thirds of the distance: 6 cells count as 4, for both the
    // chance and the damage.
    if (ClassOf(world, actor).GoodShot)
        dist = RoundEven(static_cast<float>(dist) * 2.0f / 3.0f);
    const int base = world.player.LastSpeed >= kRunningSpeed ? 160 : 256;
    // At 4 cells and a base of 256 an actor with the visible flag hits on 192 of 256 draws and one
    // without it on 224. A running player lowers both by 96.
    const int chance = (actor.Flags & kActorVisible) ? base - dist * 16 : base - dist * 8;
    if (RandomByte() < chance) {
        const int roll = RandomByte();
        // The same roll hurts less from farther away: 200 costs 50 points at up to 1 cell, 25 at 2
        // or 3 cells, and 12 beyond that.
        const int damage = dist <= 1 ? roll / 4 : dist > 3 ? roll / 16 : roll / 8;
        TakeDamage(world, damage, slot);
    }
    PlayActorSound(world, slot, as_shoot, true);
}

void A_UShootAction(World& world, int slot) {
    A_ShootAction(world, slot);
    // Added on top of the shot and independent of it, so a miss at this range still costs 10
    // points.
    if (CellDistance(world, At(world, slot)) <= 1)
        TakeDamage(world, 10, slot);
}

void A_BiteAction(World& world, int slot) {
    PlayActorSound(world, slot, as_bite, true);
    const Actor& actor = At(world, slot);
    const Camera& camera = world.player.camera;
    // The player may have backed off since the bite began, so the reach is tested again, now with
    // a gap of under 2.5 on both axes. The damage ranges from 0 to 15.
    if (RoundEven(std::fabs(camera.PosX - actor.X) - 1.0f) <= 1 &&
        RoundEven(std::fabs(camera.PosY - actor.Y) - 1.0f) <= 1 && RandomByte() < 180)
        TakeDamage(world, RandomByte() / 16, slot);
}

void A_RelaunchAction(World& world, int slot) {
    Actor& actor = At(world, slot);
    const int t = actor.Temp;
    actor.Temp = t + 1;
    const ActorClass& c = ClassOf(world, actor);
    // Temp was zero when the attack began, so the third call sends the actor to rest, provided its
    // class has a tired state.
    if (t == 2 && !c.States[s_tired].empty()) {
        SetState(world, slot, s_tired);
        return;
    }
    if (RandomByte() % 2 == 1) {
        SetState(world, slot, s_chase);
        return;
    }
    const auto& shoot = c.States[s_shoot];
    // Goes back to the first state of the attack that fires or bites. If there is none, the index
    // stays and the list runs on.
    for (int i = 0; i < static_cast<int>(shoot.size()); ++i) {
        const int a = shoot[i].Action;
        if (a == A_Shoot || a == A_Throw || a == A_UShoot || a == A_LaunchShootLeft ||
            a == A_LaunchShootRight || a == A_Bite) {
            At(world, slot).StateIndex = i;
            return;
        }
    }
}

void A_DormantAction(World& world, int slot) {
    Actor& actor = At(world, slot);
    const Camera& camera = world.player.camera;
    const float dx = camera.PosX - actor.X;
    const float dy = camera.PosY - actor.Y;
    if (dx >= -1.0f && dx <= 1.0f && dy >= -1.0f && dy <= 1.0f) {
        // Advance adds one after the action, so stepping back repeats this state while the player
        // is too near. From index 0 this gives -1, the case for which Advance is handed the
        // expired duration.
        actor.StateIndex -= 1;
        return;
    }
    // All cells under the actor's box have to be free of walls, doors and shootable actors, or it
    // would wake up stuck.
    const LevelMap& map = world.map;
    for (int y = Floor(actor.Y - kHalfSize); y <= Floor(actor.Y + kHalfSize); ++y) {
        for (int x = Floor(actor.X - kHalfSize); x <= Floor(actor.X + kHalfSize); ++x) {
            if (!map.InMap(x, y))
                return;
            const int blocker = map.Blocker[map.Cell(x, y)];
            if (blocker > 0 || ShootableActorAt(world, blocker))
                return;
        }
    }
    // Attack mode has to go, because SightPlayer quits the program when a standing actor still has
    // it. Ambush means that the actor has to see the player before it reacts.
    actor.Flags = static_cast<std::uint8_t>((actor.Flags | kActorAmbush | kActorShootable) &
                                            ~kActorAttackMode);
    actor.Dir = kDirNone;
    SetState(world, slot, s_stand);
}

void A_DisappearAction(World& world, int slot) {
    const Actor& actor = At(world, slot);
    // The state list belongs to the class, so the change reaches all its actors and outlasts this
    // one.
    auto& states = world.definition->Classes[actor.Class].States[actor.Slot];
    if (actor.StateIndex >= 0 && actor.StateIndex < static_cast<int>(states.size()))
        states[actor.StateIndex].Sprite = -1;
}

void RunThink(World& world, int slot, int routine, int frameMs) {
    switch (routine) {
    case T_Stand:
        // The result can be dropped: SightPlayer has switched the state itself, and standing has
        // no movement to cancel.
        SightPlayer(world, slot, frameMs);
        break;
    case T_Path:
        T_PathThink(world, slot, frameMs);
        break;
    case T_BouncePath:
        T_BouncePathThink(world, slot, frameMs);
        break;
    case T_Chase:
        T_ChaseThink(world, slot, frameMs);
        break;
    case T_BJRun:
        T_BJRunThink(world, slot, frameMs);
        break;
    case T_BJJump:
        T_BJJumpThink(world, slot, frameMs);
        break;
    case T_ProjectileFlight:
        ProjectileFlight(world, slot, frameMs);
        break;
    default:
        break;
    }
}

void RunAction(World& world, int slot, int routine, int frameMs) {
    switch (routine) {
    case A_Step:
        A_StepAction(world, slot);
        break;
    case A_Shoot:
        A_ShootAction(world, slot);
        break;
    case A_DeathScream:
        PlayActorSound(world, slot, as_death, false);
        break;
    case A_Throw:
        // Goes through the services, so that a derived class can replace the launch.
        world.services->LaunchProjectile(world, slot, 0);
        break;
    case A_Slurpie:
        PlayActorSound(world, slot, as_slurpie, false);
        break;
    case A_UShoot:
        A_UShootAction(world, slot);
        break;
    case A_LaunchShootLeft:
        // Both a direct shot and a projectile, the latter turned by the offset; the right-hand
        // case has the opposite sign.
        A_ShootAction(world, slot);
        world.services->LaunchProjectile(world, slot, -4);
        break;
    case A_LaunchShootRight:
        A_ShootAction(world, slot);
        world.services->LaunchProjectile(world, slot, 4);
        break;
    case A_Breathing:
        PlayActorSound(world, slot, as_breath, false);
        break;
    case A_Relaunch:
        A_RelaunchAction(world, slot);
        break;
    case A_Victory:
    case A_BJDone:
        world.playState = kVictorious;
        break;
    case A_Dormant:
        A_DormantAction(world, slot);
        break;
    case A_Disappear:
        A_DisappearAction(world, slot);
        break;
    case A_Bite:
        A_BiteAction(world, slot);
        break;
    case A_BJYell: {
        // A negative role means that the definition names no sound for it.
        const int sound = world.definition->SoundRoles[st_yeah];
        if (sound >= 0)
            world.services->PlaySoundNumberAt(sound, At(world, slot).X, At(world, slot).Y);
        break;
    }
    case A_ProjectileSmoke:
        SpawnSmoke(world, slot);
        break;
    default:
        break;
    }
}

} // namespace velmora
