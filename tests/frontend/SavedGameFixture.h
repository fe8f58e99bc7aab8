// A small level for the saved-game tests, the fuzzer's seeds and limits:
// a game of one episode with two maps (map 1: 64 x 64 with one door, a
// treasure and a push-wall marker; map 2: 32 x 32 without doors), set up by
// the real level set-up, then given two actors, a dropped item, a half-open
// door and a player in the middle of a fight.
#pragma once

#include "frontend/modSavedGames.h"
#include "world/World.h"

#include <cstdint>

namespace velmora::test {

// The two codes tie the game definition to the maps: SavedGameFixtureGame lists them and LoadMap
// writes them into the planes, so both must use the same constants. The class is an index into
// Classes.
inline constexpr int kFixtureDoorCode = 90;
inline constexpr int kFixtureTreasureCode = 52;
inline constexpr int kFixtureActorClass = 3;

inline GameDefinition SavedGameFixtureGame() {
    GameDefinition game;
    EpisodeDef episode;
    episode.Name = "Fixture";
    episode.Maps.resize(2);
    game.Episodes.push_back(episode);
    DoorDef door;
    door.Code = kFixtureDoorCode;
    game.DoorDefs.push_back(door);
    game.ObjectTypes.push_back(ObjectType{oc_treasure, 100});
    ObjectDef treasure;
    treasure.Sprite = 3;
    treasure.MapCode = kFixtureTreasureCode;
    game.ObjectDefs.push_back(treasure);
    ObjectDef end;
    end.MapCode = -1;
    game.ObjectDefs.push_back(end);
    // Five classes make 0..4 the valid range; the damage tests write 5, the first value past it.
    game.Classes.resize(5);
    game.Classes[kFixtureActorClass].Name = "guard";
    game.Classes[kFixtureActorClass].States[s_stand].resize(3);
    // Actor 1 is in this slot with StateIndex 1; the damage tests write 4, the first index beyond
    // these four.
    game.Classes[kFixtureActorClass].States[s_chase].resize(4);
    game.Weapons.resize(2);
    return game;
}

class SavedGameFixtureServices final : public WorldServices {
  public:
    void InitActors(World& world) override { world.actors = ActorTable{}; }
    // Map numbers count from 0 here, so map 1 of the fixture is number 0. A number other than 0 or
    // 1 fails and leaves the map untouched.
    bool LoadMap(int mapNumber, LevelMap& map) override {
        if (mapNumber < 0 || mapNumber > 1)
            return false;
        const int size = mapNumber == 0 ? 64 : 32;
        map.MapWidth = size;
        map.MapHeight = size;
        map.MapName = mapNumber == 0 ? "Fixture 1" : "Fixture 2";
        map.MapPlanes.assign(3,
                             std::vector<std::int32_t>(static_cast<std::size_t>(size * size), 0));
        for (auto& v : map.MapPlanes[0])
            v = 107;
        // Cells run row by row as x + y * width, which puts the start at 5,5 on both maps: index
        // 325 at width 64, 165 at width 32.
        map.MapPlanes[1][static_cast<std::size_t>(5 + 5 * size)] = 19; // player start, north
        if (mapNumber == 0) {
            // Has to come after the fill of plane 0, which would wipe the door out again.
            map.MapPlanes[0][10 + 10 * 64] = kFixtureDoorCode;
            map.MapPlanes[1][7 + 7 * 64] = kFixtureTreasureCode;
            map.MapPlanes[1][3 + 3 * 64] = 98;
        }
        return true;
    }
};

// The level of map 1 in play.
inline void BuildSavedGameFixtureWorld(World& world, GameDefinition& game,
                                       WorldServices& services) {
    world.definition = &game;
    world.services = &services;
    world.player.CurrentEpisode = 0;
    world.player.CurrentMap = 0;
    world.player.Difficulty = 2;
    world.loadedGame = false;
    // The definition, services and map number must be in place before this call. The values below
    // come after it, so they are laid over the fresh level.
    SetupGameLevel(world);
    Player& p = world.player;
    p.Score = 1200;
    p.Lives = 3;
    p.Health = 57;
    p.Ammo = 31;
    p.Keys = 1;
    p.KeyCounts[0] = 1;
    p.CurrentWeapon = p.ChosenWeapon = p.BestWeapon = 1;
    p.OwnedWeapons = 3;
    p.AttackFrame = 2;
    p.AttackTime = 40;
    p.WeaponFrame = 7;
    p.camera.PosX = 5.25f;
    p.camera.PosY = 6.75f;
    p.camera.Angle = 135;
    // Follows the position and angle because the rest of the camera is derived from them: 5.25,
    // 6.75 gives tile 5,6.
    SetCamera(world);
    world.oldScore = 900;
    LevelCounters& c = world.counters;
    c.TreasureFound = 1;
    c.KillCount = 1;
    c.KillTotal = 2;
    c.LevelTime = 12345;
    c.DeathCamX = 4.5f;
    // Entry 0 stays a default actor; the loop fills slots 1 and 2, so a saved game of this world
    // counts 3 actors.
    world.actors.Actors.resize(3);
    for (int slot = 1; slot <= 2; ++slot) {
        Actor& a = world.actors.Actors[static_cast<std::size_t>(slot)];
        a.Active = 1;
        a.Class = kFixtureActorClass;
        a.Slot = slot == 1 ? s_chase : s_stand;
        a.StateIndex = slot;
        a.TicCount = 100 * slot;
        a.Flags = kActorShootable | kActorAttackMode;
        a.TileX = 8 + slot;
        a.TileY = 12;
        a.X = a.TileX + 0.5f;
        a.Y = 12.5f;
        a.Dir = kDirWest;
        a.Distance = 0.25f;
        a.HitPoints = 25 * slot;
        a.Speed = 0.02f;
        a.NoClip = slot == 2 ? -1 : 0;
        a.ViewDistance = 3.0f;
        // A cell blocked by an actor holds its slot negated: -1 at 9,12 and -2 at 10,12.
        world.map.Blocker[static_cast<std::size_t>(world.map.Cell(a.TileX, a.TileY))] =
            static_cast<std::int16_t>(-slot);
    }
    StaticObject& drop = world.statics.Objects[5];
    // Lies in actor 1's cell. The last 0 picks the object definition, here the treasure.
    drop = StaticObject{9.5f, 12.5f, 9, 12, 3, kStaticPickup, 0};
    // The level's one door is entry 1, as entry 0 is not a door of the map.
    Door& door = world.doors.Doors.at(1);
    door.State = kDoorOpening;
    door.Position = 30000;
    ChangeAreaLink(world, 0, 1, 1);
}

// The fixture game's levels as a fresh set-up gives them.
inline SavedGameLimits SavedGameFixtureLimits(const GameDefinition& game, int mapCount = 100) {
    // Keeps a pointer to the game, which must outlive the limits. The shape's third number is the
    // size of the door table, one more than the map's doors: 2 for map 1, 1 for map 2.
    SavedGameLimits limits;
    limits.game = &game;
    limits.mapCount = mapCount;
    limits.shape = [](const SavedGame& header, LevelShape& shape) {
        if (header.player.CurrentMap == 0)
            shape = LevelShape{64, 64, 2};
        else
            shape = LevelShape{32, 32, 1};
        return true;
    };
    return limits;
}

} // namespace velmora::test
