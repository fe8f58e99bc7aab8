#include "world/Definitions.h"

#include "world/World.h"

#include <array>

namespace velmora {

namespace {
// The built-in amounts a script starts from.
constexpr std::array<int, 14> kDefaultAmounts = {100, 100, 8, 99, 0, 8, 0, 8, 0, 8, 3, 9, 40000, 10};
} // namespace

int Amount(const World& world, int index) {
    if (index < 0 || index >= static_cast<int>(kDefaultAmounts.size()))
        return 0;
    return kDefaultAmounts[index];
}

int DoorLock(const World& world, int definition) { return kDoorNormal; }

void ObjectSpriteAndClass(const World& world, int objectIndex, int& sprite, int& objectClass) {
    sprite = -1;
    objectClass = kObjectNormal;
}

bool HasVictoryRun(const World& world) { return false; }

bool PictureRoleDefined(const World& world, int role) { return false; }

std::vector<int> StartWeapons(const World& world) { return {}; }

int EpisodeStartMap(const World& world, int episode) { return 0; }

} // namespace velmora
