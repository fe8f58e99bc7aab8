// A real level for the world's tests: a shareware data set opened through
// the data readers, its script parsed (the shipped one when present, else
// the least script the validation accepts, whose default walls and doors
// are the data's own layout), and one map set up by SetupGameLevel.
#pragma once

#include "tests/world/WorldFixture.h"

#include <string>

namespace velmora::test {

class RealLevelServices : public RecordingServices {
  public:
    bool LoadMap(int mapNumber, LevelMap& map) override;
};

struct RealLevel {
    GameDefinition game;
    World world;
    RealLevelServices services;
    std::string scriptUsed;

    // Opens the set, parses its script and sets up map `map` of episode 0.
    // False (with the reason in error) when any step fails.
    bool Open(const std::string& folder, const std::string& scriptName, int map,
              std::string& error);
    ~RealLevel();
};

// Runs passes of ms milliseconds: doors, push wall, then the player.
void RunPasses(World& world, int passes, int ms);

} // namespace velmora::test
