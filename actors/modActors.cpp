/*
 * Creates actors from their class definitions and runs them once per frame. For each slot DoActor
 * counts down the state's time, runs its action on expiry, lets Advance choose what follows and
 * then calls the think routine. Around this it lifts and resets the actor's mark in the map's
 * Blocker, where an actor appears as its negated slot. Setting Slot to 0 removes an actor: it
 * becomes inactive but keeps its entry, so other slot numbers stay valid. NewActor grows a vector,
 * so references to actors must be fetched again after a spawn.
 */
#include "actors/modActors.h"

#include "actors/modActorStates.h"
#include "core/modGlobal.h"
#include "world/modPlayer.h"
#include "world/modStaticObjects.h"

#include <cmath>
#include <string>

namespace velmora {

namespace {

// Class speeds are whole numbers in 1/65536 of a map unit per tic: 512 becomes 0.0078125.
constexpr float kSpeedScale = 65536.0f;
constexpr float kTwoPi = 6.28318f;
constexpr float kPi = 3.14159f;

Actor& At(World& world, int slot) {
    return world.actors.Actors[slot];
}

int Floor(float v) {
    return static_cast<int>(std::floor(v));
}

const std::vector<ActorState>& StatesOf(const World& world, const Actor& actor, int stateSlot) {
    return ClassOf(world, actor).States[stateSlot];
}

bool HasStates(const ActorClass& actorClass, int stateSlot) {
    return !actorClass.States[stateSlot].empty();
}

int StartHitPoints(const World& world, const ActorClass& actorClass) {
    const int d = world.player.Difficulty;
    // A difficulty outside the table falls back to the first column.
    return actorClass.HitPoints[d >= 0 && d < DifficultyCount ? d : 0];
}

void CountKillTotal(World& world) {
    // Spawning in a loaded game leaves the kill total alone.
    if (!world.loadedGame)
        world.counters.KillTotal += 1;
}

void MarkBlocker(World& world, int x, int y, int value) {
    LevelMap& map = world.map;
    if (map.InMap(x, y))
        map.Blocker[map.Cell(x, y)] = static_cast<std::int16_t>(value);
}

void SetAreaFromCell(World& world, Actor& actor, int x, int y) {
    if (AreasUsed(world))
        actor.Area = world.map.Plane0At(x, y) - kFirstAreaCode;
}

// A patrol's first time-out is spread so that patrols do not move in step.
void SpreadFirstTimeOut(Actor& actor) {
    // Yields 1 up to the full time: a count of 20 and a random byte of 45 give 6. Zero is skipped,
    // since it means a state without a time limit and would divide by zero.
    if (actor.TicCount > 0)
        actor.TicCount = RandomByte() % actor.TicCount + 1;
}

void StepCell(int dir, int& x, int& y) {
    switch (dir) {
    case kDirEast:
        x += 1;
        break;
    case kDirNorth:
        y -= 1;
        break;
    case kDirWest:
        x -= 1;
        break;
    case kDirSouth:
        y += 1;
        break;
    default:
        break;
    }
}

// The ambush cell takes the area of its first neighbour that has one.
void TakeNeighbourArea(World& world, int x, int y) {
    LevelMap& map = world.map;
    const int cell = map.Cell(x, y);
    // A zero tile code makes the cell open floor for the sight walk in CheckLine.
    map.TileCode[cell] = 0;
    const int offsets[4][2] = {{1, 0}, {0, -1}, {0, 1}, {-1, 0}};
    for (const auto& o : offsets) {
        const int v = map.Plane0At(x + o[0], y + o[1]);
        if (v >= kFirstAreaCode) {
            map.SetPlaneValue(0, cell, v);
            return;
        }
    }
}

// Asks by sound number, so another actor of the class that is still screaming counts too.
bool DeathSoundPlaying(World& world, const ActorClass& actorClass) {
    for (const int sound : actorClass.Sounds[as_death])
        if (world.services->SoundNumberPlaying(sound))
            return true;
    return false;
}

// Step 3.2 of DoActor: what follows the state whose time ran out (expired:
// its duration, for an action that stepped the index out of the list).
void Advance(World& world, int slot, float expired) {
    Actor& actor = At(world, slot);
    const ActorClass& actorClass = ClassOf(world, actor);
    const int n = static_cast<int>(StatesOf(world, actor, actor.Slot).size());
    // Steps to the next state of the list. After the last one it either enters the given list or,
    // for a negative argument, starts over.
    auto next = [&](int afterLast) {
        actor.StateIndex += 1;
        if (actor.StateIndex >= n) {
            if (afterLast >= 0)
                SetState(world, slot, afterLast);
            else
                actor.StateIndex = 0;
        }
    };
    switch (actor.Slot) {
    case s_path:
    case s_chase:
        if (!world.counters.VictoryActive)
            next(-1);
        break;
    case s_pain:
        // One state of pain is enough, however long the list is.
        SetState(world, slot, s_chase);
        break;
    case s_die: {
        const ActorState* state = CurrentState(world, actor);
        // Holds the current state until the scream has ended, as DoActor reloads the time and asks
        // again. The state that starts the scream is exempt, or it would keep starting it.
        if (actorClass.FinishDeathScream && state && state->Action != A_DeathScream &&
            DeathSoundPlaying(world, actorClass))
            break;
        actor.StateIndex += 1;
        if (actor.StateIndex >= n) {
            SetState(world, slot, s_dead);
            // May reallocate the actor list, so actor must not be used after this call.
            if (actorClass.MorphClass >= 0)
                SpawnMorph(world, slot);
        }
        break;
    }
    case s_dead: {
        const ActorState* state = CurrentState(world, actor);
        // A last state without a duration lets the body lie for good. A positive one keeps the
        // list turning and, for a class with death camera states, starts the replay.
        if ((state ? state->Duration : expired) > 0.0f) {
            actor.StateIndex = actor.StateIndex + 1 >= n ? 0 : actor.StateIndex + 1;
            if (HasStates(actorClass, s_deathcam))
                StartDeathCam(world, slot);
        }
        break;
    }
    case s_deathcam:
        // The replay runs deathcam, die, dead; then StartDeathCam is reached a second time, finds
        // VictoryActive set and ends the level as won.
        next(s_die);
        break;
    case s_bjrun:
    case s_projectile:
        next(-1);
        break;
    case s_bjjump:
        actor.StateIndex += 1;
        if (actor.StateIndex >= n) {
            // Stays on the last picture of the jump, so the index remains valid after the victory
            // is set.
            actor.StateIndex = n - 1;
            world.playState = kVictorious;
        }
        break;
    case s_smoke:
    case s_boom:
        actor.StateIndex += 1;
        if (actor.StateIndex >= n)
            actor.Slot = 0;
        break;
    case s_stand:
    case s_shoot:
    case s_bite:
    case s_tired:
        next(s_chase);
        break;
    default:
        break;
    }
}

} // namespace

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(float v) {
    return static_cast<int>(std::nearbyint(v));
}

int OppositeDir(int dir) {
    // Half a turn is four of the eight directions: 1 becomes 5, and 6 becomes 2. Without a heading
    // there is no opposite.
    return dir >= 0 && dir < 8 ? (dir + 4) % 8 : kDirNone;
}

int DiagonalDir(int a, int b) {
    auto pair = [&](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
    if (pair(kDirEast, kDirNorth))
        return kDirNorthEast;
    if (pair(kDirEast, kDirSouth))
        return kDirSouthEast;
    if (pair(kDirNorth, kDirWest))
        return kDirNorthWest;
    if (pair(kDirWest, kDirSouth))
        return kDirSouthWest;
    return kDirNone;
}

const ActorClass& ClassOf(const World& world, const Actor& actor) {
    return world.definition->Classes[actor.Class];
}

const ActorState* CurrentState(const World& world, const Actor& actor) {
    // List 0 marks an actor that is to be removed, so it has no state. An index outside the list
    // also gives null, which callers must expect after an action has moved it.
    if (actor.Slot <= 0 || actor.Slot >= StateSlotCount)
        return nullptr;
    const auto& states = StatesOf(world, actor, actor.Slot);
    if (actor.StateIndex < 0 || actor.StateIndex >= static_cast<int>(states.size()))
        return nullptr;
    return &states[actor.StateIndex];
}

void InitActors(World& world) {
    // Entry 0 is a placeholder: a negated slot of 0 could not be told from a free cell in Blocker.
    world.actors.Actors.assign(1, Actor{});
}

// The new actor is the last entry, and its index equals Count because entry 0 is not counted.
int NewActor(World& world) {
    world.actors.Actors.push_back(Actor{});
    return world.actors.Count();
}

void SetState(World& world, int slot, int stateSlot) {
    Actor& actor = At(world, slot);
    actor.Slot = stateSlot;
    actor.StateIndex = 0;
    const auto& states = StatesOf(world, actor, stateSlot);
    // An empty list gives a count of zero, which DoActor takes as no time limit, so the actor
    // stays as it is. No action runs on entry.
    actor.TicCount = states.empty() ? 0 : RoundEven(states.front().Duration);
}

namespace {

int StartActor(World& world, int actorClass, int x, int y) {
    const int slot = NewActor(world);
    Actor& actor = At(world, slot);
    actor.Active = 1;
    actor.Class = actorClass;
    actor.X = static_cast<float>(x) + 0.5f;
    actor.Y = static_cast<float>(y) + 0.5f;
    actor.TileX = x;
    actor.TileY = y;
    return slot;
}

} // namespace

int SpawnDead(World& world, int actorClass, int x, int y) {
    const int slot = StartActor(world, actorClass, x, y);
    SetState(world, slot, s_dead);
    // Such an actor neither clears a cell nor takes over one that is marked, so a walker can cross
    // the body without its mark being lost.
    At(world, slot).Flags = kActorNonMark;
    MarkBlocker(world, x, y, -slot);
    return slot;
}

int SpawnPatrol(World& world, int actorClass, int x, int y, int dir) {
    const int slot = StartActor(world, actorClass, x, y);
    const ActorClass& c = world.definition->Classes[actorClass];
    SetState(world, slot, s_path);
    Actor& actor = At(world, slot);
    SpreadFirstTimeOut(actor);
    actor.Speed = static_cast<float>(c.Speed) / kSpeedScale;
    CountKillTotal(world);
    actor.HitPoints = StartHitPoints(world, c);
    // A class with a start direction of its own overrides the one from the map.
    actor.Dir = c.StartDir >= 0 ? c.StartDir : dir;
    actor.Flags = c.Bouncer ? 0 : kActorShootable;
    if (actor.Dir == kDirNone)
        actor.Flags |= kActorAmbush;
    actor.Distance = 1.0f;
    // The patrol starts walking into the next cell of the map's direction.
    StepCell(dir, actor.TileX, actor.TileY);
    // The cell ahead is the one reserved, as TryWalk does it, while X and Y still lie in the
    // starting cell with a Distance of 1. A bouncer reserves nothing here and cannot be shot.
    if (!c.Bouncer)
        MarkBlocker(world, actor.TileX, actor.TileY, -slot);
    SetAreaFromCell(world, actor, actor.TileX, actor.TileY);
    return slot;
}

int SpawnStand(World& world, int actorClass, int x, int y, int dir) {
    const int slot = StartActor(world, actorClass, x, y);
    const ActorClass& c = world.definition->Classes[actorClass];
    // A ghost is left out of the kill total, gets no hit points and marks no cell here. It can be
    // shot just when its class has states for dying.
    if (c.Ghost) {
        if (HasStates(c, s_stand)) {
            SetState(world, slot, s_stand);
            At(world, slot).Speed = static_cast<float>(c.Speed) / kSpeedScale;
        } else {
            SetState(world, slot, s_chase);
            At(world, slot).Speed = static_cast<float>(c.ChaseSpeed) / kSpeedScale;
        }
        Actor& actor = At(world, slot);
        actor.Flags = kActorAmbush;
        if (HasStates(c, s_die))
            actor.Flags |= kActorShootable;
        actor.Dir = dir;
        SetAreaFromCell(world, actor, x, y);
        return slot;
    }
    SetState(world, slot, s_stand);
    Actor& actor = At(world, slot);
    actor.Speed = static_cast<float>(c.Speed) / kSpeedScale;
    actor.HitPoints = StartHitPoints(world, c);
    CountKillTotal(world);
    actor.Dir = dir;
    if (world.map.InMap(x, y) && world.map.Plane0At(x, y) == kAmbushCode) {
        // Has to run before SetAreaFromCell below, which reads the area code that this call writes
        // into the cell.
        TakeNeighbourArea(world, x, y);
        actor.Flags |= kActorAmbush;
    }
    actor.Flags |= kActorShootable;
    // An actor placed without a direction waits in ambush as well.
    if (actor.Dir == kDirNone)
        actor.Flags |= kActorAmbush;
    MarkBlocker(world, x, y, -slot);
    SetAreaFromCell(world, actor, x, y);
    return slot;
}

int SpawnMorph(World& world, int dying) {
    const int morphClass = ClassOf(world, At(world, dying)).MorphClass;
    const ActorClass& c = world.definition->Classes[morphClass];
    // Creates the slot before old and actor are bound, since growing the list would leave earlier
    // references dangling.
    const int slot = NewActor(world);
    const Actor& old = At(world, dying);
    Actor& actor = At(world, slot);
    actor.Active = 1;
    actor.Class = morphClass;
    actor.TileX = old.TileX;
    actor.TileY = old.TileY;
    actor.X = old.X;
    actor.Y = old.Y;
    actor.Dir = old.Dir;
    // Tile, position, heading and remaining distance are carried over together, so a step that was
    // cut short can be finished.
    actor.Distance = old.Distance;
    if (AreasUsed(world))
        actor.Area = old.Area;
    // KillActor took the shootable flag from the old body; the new form gets it back and inherits
    // the rest.
    actor.Flags = static_cast<std::uint8_t>(old.Flags | kActorShootable);
    SetState(world, slot, s_chase);
    Actor& live = At(world, slot);
    SpreadFirstTimeOut(live);
    live.Speed = static_cast<float>(c.ChaseSpeed) / kSpeedScale;
    CountKillTotal(world);
    live.HitPoints = StartHitPoints(world, c);
    return slot;
}

int SpawnVictoryRun(World& world) {
    const Camera& camera = world.player.camera;
    const int slot = StartActor(world, BJRunClass, camera.TileX, camera.TileY);
    SetState(world, slot, s_bjrun);
    Actor& actor = At(world, slot);
    // StartActor placed the runner at the cell's centre; this puts it exactly where the player
    // stands.
    actor.X = camera.PosX;
    actor.Y = camera.PosY;
    actor.Area = world.player.PlayerArea;
    actor.Dir = kDirNorth;
    actor.Temp = 5; // cells to run before the jump
    return slot;
}

void DoActor(World& world, int slot, int frameMs) {
    if (At(world, slot).Active == -1)
        return;
    {
        const Actor& actor = At(world, slot);
        // Lifting its own mark first keeps the actor from being blocked by itself; the end of this
        // function sets the mark for the cell it then holds.
        if ((actor.Flags & (kActorNeverMark | kActorNonMark)) == 0)
            MarkBlocker(world, actor.TileX, actor.TileY, 0);
    }
    // Zero means that the state has no time limit, so just its think routine runs.
    if (At(world, slot).TicCount != 0) {
        At(world, slot).TicCount -= frameMs;
        // A long frame can pass through several states: a count of 5 less 30 ms is -25, a
        // following state of 20 brings it to -5, and one more leaves 15.
        while (At(world, slot).TicCount <= 0) {
            const ActorState* state = CurrentState(world, At(world, slot));
            // Read before the action runs, because the action may change the state or its index.
            const float expired = state ? state->Duration : 0.0f;
            if (state && state->Action != r_none) {
                RunAction(world, slot, state->Action, frameMs);
                if (At(world, slot).Slot == 0) {
                    At(world, slot).Active = -1;
                    return;
                }
            }
            Advance(world, slot, expired);
            Actor& actor = At(world, slot);
            if (actor.Slot == 0) {
                actor.Active = -1;
                return;
            }
            state = CurrentState(world, actor);
            // A state without a duration stops the clock, and leaving the loop here keeps it from
            // running on forever.
            if (!state || state->Duration == 0.0f) {
                actor.TicCount = 0;
                break;
            }
            // A state reached through SetState already holds its duration
            // here, so it lasts twice as long: the games' timing has it.
            actor.TicCount = RoundEven(state->Duration + static_cast<float>(actor.TicCount));
        }
    }
    if (const ActorState* state = CurrentState(world, At(world, slot));
        state && state->Think != r_none) {
        RunThink(world, slot, state->Think, frameMs);
        if (At(world, slot).Slot == 0) {
            At(world, slot).Active = -1;
            return;
        }
    }
    const Actor& actor = At(world, slot);
    if (actor.Flags & kActorNeverMark)
        return;
    const LevelMap& map = world.map;
    if (!map.InMap(actor.TileX, actor.TileY))
        return;
    // A body gives way to whoever has marked the cell in the meantime.
    if ((actor.Flags & kActorNonMark) && map.Blocker[map.Cell(actor.TileX, actor.TileY)] != 0)
        return;
    MarkBlocker(world, actor.TileX, actor.TileY, -slot);
}

void DoActors(World& world, int frameMs) {
    if (!world.definition)
        return;
    // Actors spawned during the pass (morphs, projectiles) run in it too.
    for (int slot = 1; slot <= world.actors.Count(); ++slot)
        DoActor(world, slot, frameMs);
}

void FirstSighting(World& world, int slot) {
    PlayActorSound(world, slot, as_sight, false);
    Actor& actor = At(world, slot);
    actor.Speed = static_cast<float>(ClassOf(world, actor).ChaseSpeed) / kSpeedScale;
    SetState(world, slot, s_chase);
    // Drops a wait for a door. With 0 left, the first chase step picks a new heading at once.
    if (actor.Distance < 0.0f)
        actor.Distance = 0.0f;
    // Attack mode ends the doubled damage of DamageActor, and the first-attack flag lets
    // SelectDodgeDir turn the actor round once.
    actor.Flags |= kActorAttackMode | kActorFirstAttack;
}

void DamageActor(World& world, int slot, int points) {
    // Noise can alert other actors through SightPlayer, unless they lie in ambush.
    world.player.MadeNoise = true;
    Actor& actor = At(world, slot);
    const bool noticed = (actor.Flags & kActorAttackMode) != 0;
    // An actor that has not noticed the player takes double damage: 20 points count as 40.
    if (!noticed)
        points *= 2;
    actor.HitPoints -= points;
    if (actor.HitPoints > 0) {
        // The sighting comes first because it switches to the chase; pain then replaces that state
        // and leads back to it when its time is up.
        if (!noticed)
            FirstSighting(world, slot);
        if (HasStates(ClassOf(world, At(world, slot)), s_pain))
            SetState(world, slot, s_pain);
        return;
    }
    KillActor(world, slot);
}

void KillActor(World& world, int slot) {
    const int x = Floor(At(world, slot).X);
    const int y = Floor(At(world, slot).Y);
    SetState(world, slot, s_die);
    const ActorClass& c = ClassOf(world, At(world, slot));
    if (HasStates(c, s_deathcam)) {
        // Remembers where the player stood at the kill, for StartDeathCam to go back to once the
        // body lies still.
        world.counters.DeathCamX = world.player.camera.PosX;
        world.counters.DeathCamY = world.player.camera.PosY;
    }
    if (c.Points != 0)
        GivePoints(world, c.Points);
    const auto& types = world.definition->ObjectTypes;
    // The weapon is dropped if the player's best one ranks below it: an Amount of 3 drops it for a
    // BestWeapon of 0 or 1. Otherwise the class's ordinary item takes its place.
    const bool lacksWeapon = c.DropWeapon >= 0 && c.DropWeapon < static_cast<int>(types.size()) &&
                             types[c.DropWeapon].Class == oc_weapon &&
                             world.player.BestWeapon < types[c.DropWeapon].Amount - 1;
    if (lacksWeapon)
        PlaceItemType(world, c.DropWeapon, x, y);
    else if (c.DropItem >= 0)
        PlaceItemType(world, c.DropItem, x, y);
    world.counters.KillCount += 1;
    Actor& actor = At(world, slot);
    // The dying actor stops being an obstacle and a target at once, although its states go on
    // running.
    actor.Flags = static_cast<std::uint8_t>((actor.Flags & ~kActorShootable) | kActorNonMark);
    MarkBlocker(world, x, y, 0);
}

bool CheckPosition(const World& world) {
    const LevelMap& map = world.map;
    const Camera& c = world.player.camera;
    // Walls and doors count, being positive in Blocker; actors are negative there and do not stop
    // the camera.
    for (int y = Floor(c.PosY - kHalfSize); y <= Floor(c.PosY + kHalfSize); ++y)
        for (int x = Floor(c.PosX - kHalfSize); x <= Floor(c.PosX + kHalfSize); ++x)
            if (!map.InMap(x, y) || map.Blocker[map.Cell(x, y)] > 0)
                return false;
    return true;
}

void StartDeathCam(World& world, int slot) {
    world.services->ClearFlashes();
    // The second call, after the replay, ends the level instead of starting another one.
    if (world.counters.VictoryActive) {
        world.playState = kVictorious;
        return;
    }
    world.counters.VictoryActive = true;
    world.services->DeathCamBanner();
    SetState(world, slot, s_deathcam);
    Player& player = world.player;
    Camera& camera = player.camera;
    // The view direction is measured from the spot of the kill, before the camera is moved along
    // that line.
    camera.PosX = world.counters.DeathCamX;
    camera.PosY = world.counters.DeathCamY;
    player.PlayerState = kPlayerDeathCam;
    const Actor& actor = At(world, slot);
    const float dx = static_cast<float>(RoundEven(actor.X - camera.PosX));
    const float dy = static_cast<float>(RoundEven(camera.PosY - actor.Y));
    float angle = VectorAngle(dy, dx);
    if (angle < 0.0f)
        angle += kTwoPi;
    camera.Angle = RoundEven(angle / kTwoPi * 360.0f);
    SetCamera(world);
    // Back away from the body until the player's box is free; a map that
    // has no free place within its own size keeps the last one tried.
    const float a = static_cast<float>(camera.Angle) * kPi / 180.0f;
    const float limit = static_cast<float>(std::max(world.map.MapWidth, world.map.MapHeight));
    // Backs off from 1.25 units in steps of a sixteenth. The negated sine turns the angle back
    // into map direction, where y grows downwards.
    for (float r = 1.25f; r <= limit; r += 0.0625f) {
        camera.PosX = actor.X - r * std::cos(a);
        camera.PosY = actor.Y - r * std::sin(-a);
        if (CheckPosition(world))
            break;
    }
    // The cell has to follow the new position, and the camera is set up again because it was last
    // set before the move.
    camera.TileX = Floor(camera.PosX);
    camera.TileY = Floor(camera.PosY);
    SetCamera(world);
}

void PlayActorSound(World& world, int slot, int soundSlot, bool positional) {
    const Actor& actor = At(world, slot);
    const ActorClass& c = ClassOf(world, actor);
    const auto& sounds = c.Sounds[soundSlot];
    if (sounds.empty())
        return;
    // Picks one of the listed sounds by chance: with three sounds a fraction of 0.7 gives 2.1, so
    // index 2.
    const int pick =
        static_cast<int>(std::floor(RandomFraction() * static_cast<double>(sounds.size())));
    const int sound = sounds[static_cast<std::size_t>(pick)];
    // A boss is heard everywhere, unless the caller asks for a sound tied to its place, as steps,
    // shots and bites do.
    const bool placed = positional || !c.Boss;
    WriteDebugLog("PlayActorSound: " + c.Name + " slot " + std::to_string(soundSlot) + " sound " +
                  std::to_string(sound) + (placed ? " at the actor" : " everywhere"));
    if (placed)
        world.services->PlaySoundNumberAt(sound, actor.X, actor.Y);
    else
        world.services->PlaySoundNumber(sound);
}

} // namespace velmora
