// The live world of one level: the grids, doors, push wall, static objects,
// areas and the player, with the services the world calls out to (sound,
// status bar, actors, pick-ups) that other subsystems provide.
#pragma once

#include "script/GameDefinition.h"
#include "world/ActorRecord.h"
#include "world/modAreas.h"
#include "world/modDoors.h"
#include "world/modMap.h"
#include "world/modPlayer.h"
#include "world/modPushWall.h"
#include "world/modStaticObjects.h"

namespace velmora {

// Status-bar items the world asks to redraw.
enum class StatusItem {
    Face,
    Health,
    Lives,
    Score,
    Keys,
    Weapon,
    Ammo,
    Gems,
    Scrolls,
    Bolts,
    Nukes,
    Potions,
    Compass,
    TimeStop,
    Charge,
    All
};

// Everything the world calls that lives in other subsystems. Each default
// does nothing, so the world runs alone in tests and before those
// subsystems exist.
class WorldServices {
  public:
    virtual ~WorldServices() = default;
    // Sound effects by role.
    virtual void PlaySound(int role) {}
    virtual void PlaySoundAtTile(int role, int x, int y) {}
    virtual bool AnySoundPlaying() { return false; }
    virtual bool IsSoundPlaying(int role) { return false; }
    virtual void WaitSoundDone() {}
    // Status bar and palette.
    virtual void RedrawStatus(StatusItem item) {}
    virtual void StartDamageFlash(int points) {}
    virtual void StartBonusFlash() {}
    // A pick-up's face picture, shown until its sound ends.
    virtual void ShowPickupFace(int picture, int sound) {}
    // A message box that stays until a key is pressed (gates).
    virtual void ShowMessageAndWait(const char* text) {}
    virtual void FadeOutBlack() {}
    virtual void FadeInDefault() {}
    // A digitised sound of the page file (the weapons' shots).
    virtual void PlayDigitisedSound(int sound) {}
    // The player's weapons: selection and the weapon buttons in the normal
    // state, the attack frames in the attacking state.
    virtual void WeaponControl(World& world) {}
    virtual void PlayerAttack(World& world, int frameMs) {}
    virtual void ShowAreaName() {}
    // A scroll read (its key, or picked up): shown until a key is pressed.
    virtual void ShowScroll(int n) {}
    virtual void ClearFlashes() {}
    virtual void ClearKeys() {}
    virtual void WaitTics(int tics) {}
    // Game over: the death screen, when the game has one.
    virtual void ShowDeathScreen(World& world) {}
    // Pick-ups: applies the effect of static slot's object.
    virtual void GetBonus(World& world, int slot) {}
    // Actors: the position of live actor n and whether it can be shot.
    virtual bool ActorPosition(int actor, float& x, float& y) { return false; }
    virtual bool ActorShootable(int actor) { return false; }
    virtual void SpawnVictoryRun(World& world) {}
    // Empties the actor list at level set-up.
    virtual void InitActors(World& world) {}
    // Sounds by number: heard everywhere, or placed at a point of the map;
    // and whether a sound is still playing.
    virtual void PlaySoundNumber(int sound) {}
    virtual void PlaySoundNumberAt(int sound, float x, float y) {}
    virtual bool SoundNumberPlaying(int sound) { return false; }
    // Shown before the boss death cam replays the kill.
    virtual void DeathCamBanner() {}
    // An actor's projectile, launched angleOffset degrees counter-clockwise
    // of the line to the player; nothing flies until projectiles exist.
    virtual void LaunchProjectile(World& world, int actor, int angleOffset) {}
    // Catacomb games' gates and key walls.
    virtual bool GateTest(World& world, int cell) { return false; }
    virtual void RemoveSpecialWall(World& world, int cell, int wallFlag, int key) {}
    // One step of a sequence that runs outside the play loop (the death
    // turn): let the window process messages, measure the frame and return
    // its milliseconds.
    virtual int NextFrame() { return 0; }
    virtual void DrawFrame(World& world) {}

    // Level set-up. LoadMap decodes map number n of the map file into the
    // level's planes, size and name; false when the map cannot be loaded.
    virtual bool LoadMap(int mapNumber, LevelMap& map) { return false; }
    virtual void StopAllSounds() {}
    virtual void ShowStartText(int textChunk) {}
    // The ceiling and floor colours (palette indices) and textures (-1 none).
    virtual void SetLevelFlats(int ceilingColour, int floorColour, int ceilingTexture,
                               int floorTexture) {}
    virtual void LoadAreaNames(int chunk) {}
    virtual void ShowEnteringScreen(World& world) {}
    virtual void DrawAllStatus() {}
    // Places an actor of a class found in the info plane; false when no
    // actor engine is installed.
    enum class SpawnKind { Stand, Patrol, Dead };
    virtual bool SpawnActor(World& world, SpawnKind kind, int actorClass, int x, int y,
                            int direction) {
        return false;
    }
};

struct World {
    // Read-only but for the wall animation and the blakestone map flats.
    GameDefinition* definition = nullptr;
    int gameType = 0;
    bool egaDataSet = false;
    bool loadedGame = false;

    LevelMap map;
    LevelCounters counters;
    DoorTable doors;
    PushWallState pushWall;
    StaticTable statics;
    AreaTable areas;
    Player player;
    PlayerInput input;
    ActorTable actors;
    int playState = kPlaying;
    int oldScore = 0;
    // Set by the pick-up code when the player stands on a warp gate during
    // this cell check.
    bool onWarpGate = false;

    WorldServices* services = &NullServices();

    static WorldServices& NullServices();
};

} // namespace velmora
