// modSavedGames: the ten saved-game slots. Each slot is one file in the save
// folder (SAVEGAMn.EXT) holding the slot's name and byte images of the game
// state, the grids, areas, actors, player, view, static objects, doors and
// push wall, little-endian and field by field.
//
// A save goes through a temporary file that is renamed over the slot only
// when complete, so a crash or a full disk never costs the old save. A load
// reads and checks the whole file, and sets the level up on a copy of the
// world, before anything of the running game changes: a damaged, truncated
// or foreign file is refused with a message naming the slot and the game
// goes on as it was.
#pragma once

#include "frontend/modLevelCompleted.h"
#include "world/World.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace velmora {

constexpr int kSaveSlotCount = 10;
constexpr int kSaveNameLength = 32;
constexpr std::size_t kSavedStateBytes = 183;
constexpr std::size_t kLevelStatsBytes = 18;
constexpr std::size_t kSavedPlayerBytes = 44;
constexpr std::size_t kSavedViewBytes = 16;
constexpr std::size_t kSavedStaticBytes = 28;
constexpr std::size_t kSavedDoorBytes = 26;
constexpr std::size_t kSavedPushWallBytes = 28;
// What a slot without a file shows.
inline constexpr char kEmptySlotName[] = "      - empty -";

struct SaveSlot {
    std::string Name; // trimmed for the menu
    bool Exists = false;
};

// What saves and loads need from subsystems beyond the world and the
// level results (modLevelCompleted's table, one record per map).
struct SaveGameHooks {
    // Run after a load replaced the world (the status bar, the view).
    std::function<void()> afterLoad;
};
SaveGameHooks& SaveHooks();

// Where the slots live and the data set's extension and map count; set at
// data load, before ScanSaveSlots.
void SetSaveGameFolder(const std::string& folder, const std::string& extension, int mapCount);
// FOLDER/SAVEGAMn.EXT, the extension in upper case.
std::string SaveGameFileName(int slot);
void ScanSaveSlots();
const std::array<SaveSlot, kSaveSlotCount>& SaveSlots();
// The name the next SaveGame(slot) writes (the menu's line input).
void SetSaveSlotName(int slot, const std::string& name);

// Both return true on success; a failure has been told to the user and
// left the world and the slot's file as they were.
bool SaveGame(World& world, int slot);
bool LoadGame(World& world, int slot);
// The text of the last refusal or failure, empty after a success.
const std::string& LastSaveGameError();

// The file format, for loading, the tests and the fuzzer.

// The state values of the file's second section that live outside
// Player and LevelCounters.
struct SavedGameState {
    std::int32_t OldScore = 0;
    std::int32_t FaceFrame = 0;
};

struct SavedGame {
    std::string Name; // the 32-byte field as stored
    Player player;    // the fields the file holds; the rest default
    LevelCounters counters;
    SavedGameState state;
    std::vector<LevelStats> levelStats;
    std::vector<std::int16_t> TileCode;
    std::vector<std::int16_t> Blocker;
    std::vector<std::int32_t> TileKind;
    AreaTable areas;
    std::vector<Actor> actors;
    std::array<StaticObject, kMaxStatics> statics{};
    std::vector<Door> doors;
    PushWallState pushWall;
};

// The level a saved game claims: its size and door entries (entry 0
// included) as a fresh set-up of that map gives them.
struct LevelShape {
    int width = 0;
    int height = 0;
    int doorEntries = 1;
};

// What a file is checked against: the game's definition (classes, states,
// objects, doors, weapons, episodes), the map file's map count, and the
// shape of the level that the state section names (its difficulty, episode
// and map, read and checked first), false when there is no such level.
struct SavedGameLimits {
    const GameDefinition* game = nullptr;
    int mapCount = 0;
    std::function<bool(const SavedGame& state, LevelShape& shape)> shape;
};

// The bytes of a saved game of the world as it is.
std::vector<std::uint8_t> EncodeSavedGame(const World& world, const std::string& name,
                                          const std::vector<LevelStats>& levelStats,
                                          int mapCount, const SavedGameState& state);
// Reads and checks a whole file; throws DataError naming what is wrong and
// where. Nothing is allocated from a count before the count is checked.
SavedGame DecodeSavedGame(std::span<const std::uint8_t> bytes, const SavedGameLimits& limits);
// The byte length of a saved game.
std::size_t SavedGameSize(int cells, int doorEntries, int actorSlots, int mapCount);

// The slot's name from its file's first bytes: up to 32, cut at the first
// NUL, trimmed of spaces.
std::string SlotNameFromBytes(std::span<const std::uint8_t> bytes);

} // namespace velmora
