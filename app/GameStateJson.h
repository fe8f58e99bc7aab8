// The game state as JSON, written when a run ends (--state-json) and read
// by the regression runs of tests/runs. Keys are present even before the
// subsystem behind them exists; their values are then what the game has.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velmora {

struct World;

// One live actor as the state lists it.
struct ActorStateRow {
    std::string className;
    int stateSlot = 0;
    int hitPoints = 0;
    float x = 0.0f;
    float y = 0.0f;
    int tileX = 0;
    int tileY = 0;
    int flags = 0;
};

// The actor engine installs the function that lists its live actors; without
// one the list is empty.
void SetActorStateSource(std::function<std::vector<ActorStateRow>(const World&)> source);

// The state of the world and the run (episode, map and skill from 1).
nlohmann::ordered_json GameStateJson(const World& world);
// The state of the running game, as indented text.
std::string GameStateText();

} // namespace velmora
