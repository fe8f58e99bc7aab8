/*
 * Builds an ordered JSON snapshot of one World, joined with state kept outside it: the level
 * results, the high scores, the pass count and whether a game is running. Small helpers turn one
 * part each into an array, an object or a number, and GameStateJson sets them in a fixed key
 * order. Actors arrive through a replaceable function held in one static slot, which has to be
 * filled before the snapshot is taken if actors are to appear. GameStateText does the same for the
 * global world and renders the result as text.
 */
#include "app/GameStateJson.h"

#include "app/frmGame.h"
#include "frontend/modHighScores.h"
#include "frontend/modLevelCompleted.h"
#include "world/World.h"

namespace velmora {

namespace {

using Json = nlohmann::ordered_json;

// The static sits inside the function, so it exists from the first call on, even one made while
// other files' globals are being initialised. The reference lets the setter and the reader share
// one object.
std::function<std::vector<ActorStateRow>(const World&)>& ActorSource() {
    static std::function<std::vector<ActorStateRow>(const World&)> source;
    return source;
}

// One line per field: a new actor field is one more line here (and in
// ActorStateRow).
Json ActorJson(const ActorStateRow& actor) {
    return {{"class", actor.className},
            {"state_slot", actor.stateSlot},
            {"hit_points", actor.hitPoints},
            {"x", actor.x},
            {"y", actor.y},
            {"tile_x", actor.tileX},
            {"tile_y", actor.tileY},
            {"flags", actor.flags}};
}

Json ActorsJson(const World& world) {
    Json list = Json::array();
    // Calling an empty std::function throws, hence the test. Without a source the result is still
    // [] and not null, because list starts as an array.
    if (ActorSource())
        for (const ActorStateRow& actor : ActorSource()(world))
            list.push_back(ActorJson(actor));
    return list;
}

// The numbers of the bits set in a field.
Json BitList(std::uint32_t bits) {
    // Bits 0 and 2 set (value 5) give [0, 2]; 0 gives [].
    Json list = Json::array();
    for (int n = 0; n < 32; ++n)
        if ((bits & (1u << n)) != 0)
            list.push_back(n);
    return list;
}

const char* DoorStateName(int state) {
    switch (state) {
    case kDoorOpen:
        return "open";
    case kDoorClosed:
        return "closed";
    case kDoorOpening:
        return "opening";
    case kDoorClosing:
        return "closing";
    // A value outside the four constants still yields a row, so an unexpected state shows in the
    // output.
    default:
        return "unknown";
    }
}

Json DoorsJson(const World& world) {
    Json list = Json::array();
    // Starts at 1, so element 0 is never listed; a vector of one element or none gives [].
    for (std::size_t n = 1; n < world.doors.Doors.size(); ++n) {
        const Door& door = world.doors.Doors[n];
        list.push_back({{"x", door.X},
                        {"y", door.Y},
                        {"state", DoorStateName(door.State)},
                        {"position", door.Position}});
    }
    return list;
}

// The results of every map of the map file (1-based), as the saved game
// keeps them.
Json LevelStatsJson() {
    Json list = Json::array();
    const std::vector<LevelStats>& table = LevelStatsTable();
    for (std::size_t n = 0; n < table.size(); ++n) {
        const LevelStats& s = table[n];
        list.push_back({{"map", static_cast<int>(n) + 1},
                        {"kills", s.KillRatio},
                        {"secrets", s.SecretRatio},
                        {"treasure", s.TreasureRatio},
                        {"time", s.Time},
                        {"done", s.Done}});
    }
    return list;
}

// The episode is stored from 0 and written from 1; the level is written as stored.
Json HighScoresJson() {
    Json list = Json::array();
    for (const HighScoreEntry& e : HighScoreTable())
        list.push_back(
            {{"name", e.Name}, {"episode", e.Episode + 1}, {"level", e.Level}, {"score", e.Score}});
    return list;
}

int StaticsInUse(const World& world) {
    int count = 0;
    // The second bound keeps the index inside the table if StaticCount exceeds kMaxStatics.
    // Entries with Sprite -1 are passed over, so the result can be lower than StaticCount.
    for (int i = 0; i < world.statics.StaticCount && i < kMaxStatics; ++i)
        if (world.statics.Objects[static_cast<std::size_t>(i)].Sprite != -1)
            ++count;
    return count;
}

} // namespace

// Replaces an earlier source; an empty function brings back the empty list.
void SetActorStateSource(std::function<std::vector<ActorStateRow>(const World&)> source) {
    ActorSource() = std::move(source);
}

Json GameStateJson(const World& world) {
    const Player& p = world.player;
    const LevelCounters& c = world.counters;
    const Camera& camera = p.camera;
    const bool levelDone = world.playState == kCompleted || world.playState == kSecretExit ||
                           world.playState == kVictorious;
    // Episode, map and difficulty count from 0 in the player and from 1 here. Each inner pair
    // starts with a string, which makes nlohmann build an object and not an array.
    return {{"episode", p.CurrentEpisode + 1},
            {"map", p.CurrentMap + 1},
            {"skill", p.Difficulty + 1},
            {"level_time_ms", c.LevelTime},
            {"passes", PlayPasses()},
            {"score", p.Score},
            {"lives", p.Lives},
            {"health", p.Health},
            {"ammo", p.Ammo},
            {"keys", BitList(p.Keys)},
            {"weapon", p.CurrentWeapon},
            {"chosen_weapon", p.ChosenWeapon},
            {"best_weapon", p.BestWeapon},
            {"weapons_owned", BitList(p.OwnedWeapons)},
            {"bolts", p.Bolts},
            {"nukes", p.Nukes},
            {"potions", p.Potions},
            {"gems", BitList(p.Gems)},
            {"scrolls", BitList(p.Scrolls)},
            {"kills", c.KillCount},
            {"kill_total", c.KillTotal},
            {"secrets", c.SecretsFound},
            {"secret_total", c.SecretTotal},
            {"treasure", c.TreasureFound},
            {"treasure_total", c.TreasureTotal},
            {"player",
             {{"x", camera.PosX},
              {"y", camera.PosY},
              {"angle", camera.Angle},
              {"tile_x", camera.TileX},
              {"tile_y", camera.TileY}}},
            {"doors", DoorsJson(world)},
            {"push_wall",
             {{"x", world.pushWall.X},
              {"y", world.pushWall.Y},
              {"cells_moved", world.pushWall.CellsMoved}}},
            {"statics", StaticsInUse(world)},
            {"actors", ActorsJson(world)},
            {"level_stats", LevelStatsJson()},
            {"high_scores", HighScoresJson()},
            {"game_over", !InGame()},
            {"level_done", levelDone}};
}

std::string GameStateText() {
    return GameStateJson(GameWorld()).dump(2) + "\n";
}

} // namespace velmora
