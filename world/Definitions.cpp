/*
 * Answers the world's questions about the game definition by looking up an index and checking it
 * first. With no definition installed, or an index outside its table, each function gives a
 * neutral result such as 0, -1, a normal kind, false, an empty list or nullptr, so callers need no
 * checks of their own before asking. Amount alone has a built-in table to fall back on.
 */
#include "world/Definitions.h"

#include "world/World.h"

#include <array>

namespace velmora {

namespace {
// The built-in amounts, for worlds built without a definition.
constexpr std::array<int, AmountCount> kDefaultAmounts = {100, 100, 8, 99, 0, 8,     0,
                                                          8,   0,   8, 3,  9, 40000, 10};
} // namespace

int Amount(const World& world, int index) {
    // Checked before either table is chosen, so a bad index gives 0 with or without a definition.
    if (index < 0 || index >= AmountCount)
        return 0;
    return world.definition ? world.definition->Amounts[index] : kDefaultAmounts[index];
}

int DoorLock(const World& world, int definition) {
    const GameDefinition* game = world.definition;
    if (!game || definition < 0 || definition >= static_cast<int>(game->DoorDefs.size()))
        return dr_normal;
    return game->DoorDefs[definition].Kind;
}

void ObjectSpriteAndClass(const World& world, int objectIndex, int& sprite, int& objectClass) {
    // Set before any check, so both outputs hold usable values on every way out.
    sprite = -1;
    objectClass = oc_normal;
    const GameDefinition* game = world.definition;
    if (!game || objectIndex < 0 || objectIndex >= static_cast<int>(game->ObjectDefs.size()))
        return;
    const ObjectDef& object = game->ObjectDefs[objectIndex];
    sprite = object.Sprite;
    // An object whose type is out of range keeps its sprite and counts as normal.
    if (object.Type >= 0 && object.Type < static_cast<int>(game->ObjectTypes.size()))
        objectClass = game->ObjectTypes[object.Type].Class;
}

bool HasVictoryRun(const World& world) {
    const GameDefinition* game = world.definition;
    // The size test must come first, as a shorter class table has no entry to index.
    return game && static_cast<int>(game->Classes.size()) > BJRunClass &&
           !game->Classes[BJRunClass].States[s_bjrun].empty();
}

bool PictureRoleDefined(const World& world, int role) {
    const GameDefinition* game = world.definition;
    // A negative entry marks a role the game leaves without a picture.
    return game && role >= 0 && role < PictureRoleCount && game->PictureRoles[role] >= 0;
}

int SoundRoleNumber(const World& world, int role) {
    const GameDefinition* game = world.definition;
    if (!game || role < 0 || role >= SoundRoleCount)
        return -1;
    return game->SoundRoles[role];
}

std::vector<int> StartWeapons(const World& world) {
    std::vector<int> weapons;
    if (!world.definition)
        return weapons;
    const auto& list = world.definition->Weapons;
    // Returns positions in the Weapons list, not the weapons themselves.
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (list[i].StartWeapon)
            weapons.push_back(i);
    return weapons;
}

int EpisodeStartMap(const World& world, int episode) {
    const GameDefinition* game = world.definition;
    if (!game || episode < 0 || episode >= static_cast<int>(game->Episodes.size()))
        return 0;
    return game->Episodes[episode].StartMap;
}

MapSettings* CurrentMapSettings(World& world) {
    GameDefinition* game = world.definition;
    if (!game)
        return nullptr;
    const int episode = world.player.CurrentEpisode;
    if (episode < 0 || episode >= static_cast<int>(game->Episodes.size()))
        return nullptr;
    auto& maps = game->Episodes[episode].Maps;
    const int map = world.player.CurrentMap;
    if (map < 0 || map >= static_cast<int>(maps.size()))
        return nullptr;
    // Points into the definition itself: changes made through it stay there, and it must not be
    // kept across a change to the episode or map lists.
    return &maps[map];
}

} // namespace velmora
