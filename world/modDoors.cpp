/*
 * Runs the sliding doors as a small state machine: level set-up adds each door, requests change
 * its State, and MoveDoors advances Position with the time passed. The door's number ties this
 * together, being its index in Doors and the value written to TileCode and Blocker of its cell.
 * Blocker keeps that number until the door is fully open. A door that leaves the closed position
 * links the areas on its two sides, and one that reaches it again removes the link; both then
 * rebuild the set of areas joined to the player's.
 */
#include "world/modDoors.h"

#include "world/Definitions.h"
#include "world/World.h"

#include <cmath>

namespace velmora {

namespace {

// Rounds down before the cast, so -0.2 gives cell -1; a plain cast would give 0.
int Floor(float v) {
    return static_cast<int>(std::floor(v));
}

// The plane-0 values on the two sides of a door's leaf, first side first;
// a side without an area code takes the other side's.
void DoorSides(const World& world, const Door& door, bool eastFirst, int& first, int& second) {
    const LevelMap& map = world.map;
    int a = 0;
    int b = 0;
    if (door.Vertical) {
        const int east = map.Plane0At(door.X + 1, door.Y);
        const int west = map.Plane0At(door.X - 1, door.Y);
        a = eastFirst ? east : west;
        b = eastFirst ? west : east;
    } else {
        a = map.Plane0At(door.X, door.Y - 1);
        b = map.Plane0At(door.X, door.Y + 1);
    }
    // With plane-0 values 0 and 110 both sides become 110. If neither side has an area code, both
    // results stay below 107 and ChangeAreaLink ignores the negative areas made from them.
    if (a < kFirstAreaCode)
        a = b;
    if (b < kFirstAreaCode)
        b = a;
    first = a;
    second = b;
}

bool PlayerInDoorCell(const World& world, const Door& door) {
    return world.player.camera.TileX == door.X && world.player.camera.TileY == door.Y;
}

// An actor in the cell next to the door whose box reaches into the door's
// cell along the door's axis.
bool ActorReachesDoor(const World& world, const Door& door, int cellX, int cellY, float reach) {
    const LevelMap& map = world.map;
    if (!map.InMap(cellX, cellY))
        return false;
    // A negative Blocker value is the negated number of the actor in that cell; walls, doors and
    // empty cells end the test here.
    const int blocker = map.Blocker[map.Cell(cellX, cellY)];
    if (blocker >= 0)
        return false;
    float x = 0.0f;
    float y = 0.0f;
    if (!world.services->ActorPosition(-blocker, x, y))
        return false;
    // The sign of reach points towards the door. For a door at X 10 and an actor at 9.7, 9.7 +
    // 0.34375 falls in cell 10 and holds the door; from 9.6 it stays in cell 9.
    return door.Vertical ? Floor(x + reach) == door.X : Floor(y + reach) == door.Y;
}

} // namespace

// Entry 0 is kept as a placeholder so that the first door added gets number 1 and 0 in a grid can
// mean no door.
void InitDoors(World& world) {
    world.doors.Doors.assign(1, Door{});
}

void AddDoor(World& world, int cell, bool vertical, int definition) {
    LevelMap& map = world.map;
    Door door;
    // Undoes x + y * MapWidth: in a map 64 wide, cell 645 is x 5, y 10.
    door.X = cell % map.MapWidth;
    door.Y = cell / map.MapWidth;
    door.Vertical = vertical;
    door.Definition = definition;
    door.State = kDoorClosed;
    door.Position = 0;
    world.doors.Doors.push_back(door);
    const int n = world.doors.Count();

    map.TileCode[cell] = static_cast<std::int16_t>(n);
    map.Blocker[cell] = static_cast<std::int16_t>(n);
    map.TileKind[cell] = kTileDoor;
    const int x = door.X;
    const int y = door.Y;
    // A door next to the leaf stays a door: marked as a wall beside a door
    // it could not be used and would be drawn as a wall.
    auto markSide = [&](int sx, int sy) {
        if (map.InMap(sx, sy) && map.TileKind[map.Cell(sx, sy)] != kTileDoor)
            map.TileKind[map.Cell(sx, sy)] = kTileBesideDoor;
    };
    if (vertical) {
        markSide(x, y - 1);
        markSide(x, y + 1);
        // The door's own code in plane 0 is replaced by a neighbour's area code, west or north
        // first. CheckTile can then place a player standing in the doorway, and CloseDoor can tell
        // whether its sound is heard.
        const int west = map.Plane0At(x - 1, y);
        map.SetPlaneValue(0, cell, west >= kFirstAreaCode ? west : map.Plane0At(x + 1, y));
    } else {
        markSide(x - 1, y);
        markSide(x + 1, y);
        const int north = map.Plane0At(x, y - 1);
        map.SetPlaneValue(0, cell, north >= kFirstAreaCode ? north : map.Plane0At(x, y + 1));
    }
}

void OperateDoor(World& world, int n) {
    if (n < 1 || n > world.doors.Count())
        return;
    const Door& door = world.doors.Doors[n];
    const int lock = DoorLock(world, door.Definition);
    const Camera& camera = world.player.camera;
    // Locks 1 to 4 use bits 0 to 3 of Keys, so lock 3 tests the value 4.
    if (lock >= 1 && lock <= 4) {
        if ((world.player.Keys & (1u << (lock - 1))) == 0) {
            world.services->PlaySound(st_noway);
            return;
        }
    } else if (lock == dr_nwonly || lock == dr_seonly) {
        // One-way doors compare the leaf's centre with the player's position across it. For a
        // vertical door at X 10 the centre is 10.5: dr_nwonly refuses a player at 9.5 and accepts
        // one at 11.5, dr_seonly the reverse. The refusal is silent.
        const float centre = door.Vertical ? door.X + 0.5f : door.Y + 0.5f;
        const float own = door.Vertical ? camera.PosX : camera.PosY;
        if (lock == dr_nwonly && centre > own)
            return;
        if (lock == dr_seonly && !(centre >= own))
            return;
    }
    if (door.State == kDoorOpen || door.State == kDoorOpening)
        CloseDoor(world, n);
    else
        OpenDoor(world, n);
}

// Position is left alone, so a door caught half closed reverses from where it is. The caller must
// pass a valid door number.
void OpenDoor(World& world, int n) {
    Door& door = world.doors.Doors[n];
    if (door.State == kDoorOpen)
        door.OpenTime = 0;
    else
        door.State = kDoorOpening;
}

void CloseDoor(World& world, int n) {
    Door& door = world.doors.Doors[n];
    LevelMap& map = world.map;
    const int cell = map.Cell(door.X, door.Y);
    // Blocker still holds the door's number while it opens, so a request to close an opening door
    // ends here and it goes on opening.
    if (map.Blocker[cell] != 0 || PlayerInDoorCell(world, door))
        return;
    const Camera& camera = world.player.camera;
    if (door.Vertical) {
        // The player may stand in the next cell while the edge of the box is already in the
        // doorway; closing then would trap that edge in a blocked cell.
        if (camera.TileY == door.Y &&
            (Floor(camera.PosX + kHalfSize) == door.X || Floor(camera.PosX - kHalfSize) == door.X))
            return;
        if (ActorReachesDoor(world, door, door.X - 1, door.Y, kHalfSize) ||
            ActorReachesDoor(world, door, door.X + 1, door.Y, -kHalfSize))
            return;
    } else {
        if (camera.TileX == door.X &&
            (Floor(camera.PosY + kHalfSize) == door.Y || Floor(camera.PosY - kHalfSize) == door.Y))
            return;
        if (ActorReachesDoor(world, door, door.X, door.Y - 1, kHalfSize) ||
            ActorReachesDoor(world, door, door.X, door.Y + 1, -kHalfSize))
            return;
    }
    if (AreaReachable(world, map.PlaneValue(0, cell) - kFirstAreaCode))
        world.services->PlaySoundAtTile(st_closedoor, door.X, door.Y);
    door.State = kDoorClosing;
    // The cell is blocked as soon as closing starts, whereas opening frees it only at the end, so
    // a moving door cannot be walked through.
    map.Blocker[cell] = static_cast<std::int16_t>(n);
}

void MoveDoors(World& world, int frameMs) {
    if (world.counters.VictoryActive)
        return;
    LevelMap& map = world.map;
    for (int n = 1; n <= world.doors.Count(); ++n) {
        Door& door = world.doors.Doors[n];
        const int cell = map.Cell(door.X, door.Y);
        switch (door.State) {
        case kDoorOpen:
            door.OpenTime += frameMs;
            // If CloseDoor refuses, State and OpenTime stay as they are and the attempt is
            // repeated on the next pass.
            if (door.OpenTime >= kDoorOpenTimeMs)
                CloseDoor(world, n);
            break;
        case kDoorOpening:
            // Position 0 marks the first pass of an opening. A door reversed while closing is
            // above 0 and still has its link, so each link added is matched by one removal.
            if (door.Position == 0) {
                door.Position = 1;
                int first = 0;
                int second = 0;
                DoorSides(world, door, true, first, second);
                ChangeAreaLink(world, first - kFirstAreaCode, second - kFirstAreaCode, 1);
                // The areas must be joined before the sound test, or a door opening into an area
                // not yet connected could be silent.
                ConnectAreas(world);
                if (AreaReachable(world, first - kFirstAreaCode))
                    world.services->PlaySoundAtTile(st_opendoor, door.X, door.Y);
            }
            door.Position += frameMs * kDoorSpeed;
            // A pass of 16 ms adds 1024, so a door needs 64 such passes, about a second; the
            // overshoot is cut to 65535.
            if (door.Position > kDoorFullyOpen - 1) {
                door.OpenTime = 0;
                door.State = kDoorOpen;
                map.Blocker[cell] = 0;
                door.Position = kDoorFullyOpen;
            }
            break;
        case kDoorClosing:
            if (map.Blocker[cell] != n || PlayerInDoorCell(world, door)) {
                OpenDoor(world, n);
                break;
            }
            door.Position -= frameMs * kDoorSpeed;
            if (door.Position <= 0) {
                door.State = kDoorClosed;
                int first = 0;
                int second = 0;
                DoorSides(world, door, false, first, second);
                ChangeAreaLink(world, first - kFirstAreaCode, second - kFirstAreaCode, -1);
                ConnectAreas(world);
                door.Position = 0;
            }
            break;
        default:
            break;
        }
    }
}

} // namespace velmora
