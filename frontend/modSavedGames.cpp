/*
 * Turns the state of a game in play into a fixed sequence of bytes and back, and keeps the table
 * of save slots. EncodeSavedGame and DecodeSavedGame go through the same fields in the same order,
 * so a change to a write function needs the same change in its read function and in the size
 * constants behind SavedGameSize. Decoding fills a separate SavedGame and throws on the first
 * value that does not fit; LoadGame turns that into a message and restores the world. The folder,
 * extension and map count must be set before slots are scanned, saved or loaded.
 */
#include "frontend/modSavedGames.h"

#include "core/FileWrite.h"
#include "core/Services.h"
#include "core/modGlobal.h"
#include "data/ByteReader.h"
#include "data/ByteWriter.h"
#include "render/modStatusBar.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>

namespace velmora {

namespace {

// The slots hold names trimmed for display, the fields the padded form that goes into the file. An
// empty field means that the slot has been given no name, which is not the same as a field of
// spaces.
struct SavedGamesState {
    std::string folder;
    std::string extension;
    // The number of level records in a file. It shifts everything behind them, so a file must be
    // loaded with the count it was saved with.
    int mapCount = 0;
    std::array<SaveSlot, kSaveSlotCount> slots;
    // The 32-character field each slot saves under.
    std::array<std::string, kSaveSlotCount> fields;
    SaveGameHooks hooks;
    // Cleared at the start of each save or load and filled by Tell, so it speaks of the last
    // attempt.
    std::string lastError;
};

SavedGamesState saves;

// One byte for each ordered pair of areas.
constexpr std::size_t kAreaLinkBytes = kAreaCount * kAreaCount;
// Two bytes an area, the width in which WriteBool stores a flag.
constexpr std::size_t kAreaByPlayerBytes = kAreaCount * 2;

bool ValidSlot(int slot) {
    return slot >= 0 && slot < kSaveSlotCount;
}

// Removes spaces, and no other white space, from both ends. A text of spaces alone becomes empty.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Cuts or pads to the full width, so "E1" gets 30 spaces behind it. Applying it to a finished
// field changes nothing.
std::string NameField(const std::string& name) {
    std::string field = name.substr(0, kSaveNameLength);
    field.resize(kSaveNameLength, ' ');
    return field;
}

// ---- writing ----------------------------------------------------------

void WriteBool(ByteWriter& out, bool value) {
    // True is all 16 bits set; ReadBool refuses anything but this and 0.
    out.U16(value ? 0xFFFF : 0);
}

// The order of these writes is the file format, and ReadState repeats it. Together they must come
// to kSavedStateBytes, or the actor count will not be where DecodeSavedGame looks for it. The old
// score and face frame come in by state, as they are not part of the player.
void WriteState(ByteWriter& out, const World& world, const SavedGameState& state) {
    const Player& p = world.player;
    const LevelCounters& c = world.counters;
    for (const std::int32_t v : {p.Difficulty, p.CurrentEpisode, p.CurrentMap, state.OldScore,
                                 p.Score, p.NextExtraLife, p.Lives, p.Health, p.Ammo})
        out.S32(v);
    out.U32(p.Keys);
    out.U32(p.Gems);
    out.S32(p.ChargeStart);
    for (const std::int32_t count : p.KeyCounts)
        out.S32(count);
    out.S32(p.Bolts);
    out.S32(p.Nukes);
    out.S32(p.Potions);
    out.U8(p.Scrolls);
    // Fills the single byte of Scrolls up to four; the reader skips the same three.
    out.Zeros(3);
    out.S32(p.BoltBurstTime);
    out.S32(p.BoltBurst);
    out.S32(p.TimeFreeze);
    out.S32(p.BestWeapon);
    out.U32(p.OwnedWeapons);
    out.S32(p.ChosenWeapon);
    out.S32(p.CurrentWeapon);
    out.S32(state.FaceFrame);
    out.S32(p.AttackFrame);
    out.S32(p.AttackTime);
    out.S32(p.WeaponFrame);
    for (const int v : {c.SecretsFound, c.SecretTotal, c.TreasureFound, c.TreasureTotal,
                        c.KillCount, c.KillTotal, c.LevelTime})
        out.S32(v);
    out.F32(c.DeathCamX);
    out.F32(c.DeathCamY);
    out.Zeros(4);
    WriteBool(out, c.VictoryActive);
    out.Zeros(1);
}

// One record of kSavedActorBytes for each slot, active or not, so that the slot numbers in Blocker
// still hold after loading. The unused members are carried along unchanged.
void WriteActor(ByteWriter& out, const Actor& a) {
    for (const std::int32_t v : {a.Active, a.TicCount, a.Class, a.StateIndex, a.Slot})
        out.S32(v);
    out.U8(a.Flags);
    for (const std::uint8_t b : a.Unused1)
        out.U8(b);
    out.F32(a.Distance);
    out.S32(a.Unused2);
    out.S32(a.Dir);
    out.F32(a.X);
    out.F32(a.Y);
    for (const std::int32_t v : {a.TileX, a.TileY, a.Area, a.HitPoints})
        out.S32(v);
    out.F32(a.Speed);
    for (const std::int32_t v : {a.Angle, a.Temp, a.Reaction})
        out.S32(v);
    // The member is 0 or -1, and the cast makes -1 into 0xFFFF, the true value that ReadBool
    // expects.
    out.U16(static_cast<std::uint16_t>(a.NoClip));
    out.U16(static_cast<std::uint16_t>(a.PlayerOwned));
    // The record's last field is cut after its first byte.
    out.U8(std::bit_cast<std::uint32_t>(a.ViewDistance) & 0xFF);
}

// Takes members of the camera and of the player in turn; the order is fixed by the file and not by
// either type.
void WritePlayer(ByteWriter& out, const Player& p) {
    const Camera& c = p.camera;
    out.F32(c.DirX);
    out.F32(c.DirY);
    out.S32(c.Angle);
    out.F32(c.PosX);
    out.F32(c.PosY);
    for (const std::int32_t v :
         {c.TileX, c.TileY, p.ExitTile, p.PlayerArea, p.VictoryTargetY, p.PlayerState})
        out.S32(v);
    out.F32(c.PlaneX);
    out.F32(c.PlaneY);
    out.F32(p.LookX);
    out.F32(p.LookY);
}

// Seven values of four bytes, 28 in all, which kSavedStaticBytes has to match.
void WriteStatic(ByteWriter& out, const StaticObject& s) {
    out.F32(s.X);
    out.F32(s.Y);
    for (const int v : {s.CellX, s.CellY, s.Sprite, s.Flags, s.ObjectIndex})
        out.S32(v);
}

// Comes to 26 bytes: the flag with its two filler bytes takes four, and the definition is cut to
// 16 bits at the end.
void WriteDoor(ByteWriter& out, const Door& d) {
    out.S32(d.X);
    out.S32(d.Y);
    WriteBool(out, d.Vertical);
    out.Zeros(2);
    out.S32(d.State);
    out.S32(d.OpenTime);
    out.S32(d.Position);
    out.U16(static_cast<std::uint32_t>(d.Definition) & 0xFFFF);
}

// Seven values of four bytes, written even when no wall is moving, so the file's tail has a fixed
// length.
void WritePushWall(ByteWriter& out, const PushWallState& w) {
    for (const int v : {w.Tics, w.Amount, w.X, w.Y, w.Direction, w.CellsMoved, w.MaxCells})
        out.S32(v);
}

// ---- reading ----------------------------------------------------------

[[noreturn]] void Refuse(const ByteReader& in, const std::string& what) {
    // Names the reader's present position, which lies just behind the last value read. The checks
    // that should point at the value itself note its offset beforehand.
    throw DataError(what + " at offset " + std::to_string(in.Position()));
}

// Both bounds are allowed values. The offset is taken before reading, so the message points at the
// start of the value.
std::int32_t ReadInRange(ByteReader& in, const char* what, std::int32_t low, std::int32_t high) {
    const std::size_t at = in.Position();
    const std::int32_t v = in.S32();
    if (v < low || v > high)
        throw DataError(std::string(what) + " " + std::to_string(v) + " is outside " +
                        std::to_string(low) + ".." + std::to_string(high) + " at offset " +
                        std::to_string(at));
    return v;
}

// Strict on purpose of position: a value such as 1 shows that the bytes are not a flag, and the
// file is refused.
bool ReadBool(ByteReader& in, const char* what) {
    const std::size_t at = in.Position();
    const std::uint16_t v = in.U16();
    if (v != 0 && v != 0xFFFF)
        throw DataError(std::string(what) + " " + std::to_string(v) +
                        " is not a Boolean at offset " + std::to_string(at));
    return v != 0;
}

// Refuses NaN, the infinities and anything beyond a million either way, so the loaded game does
// its arithmetic on finite numbers.
float ReadFloat(ByteReader& in, const char* what) {
    const std::size_t at = in.Position();
    const float v = in.F32();
    if (!std::isfinite(v) || std::fabs(v) > 1.0e6f)
        throw DataError(std::string(what) + " is not a usable number at offset " +
                        std::to_string(at));
    return v;
}

// Demands 0 <= found <= total, so 5 found of 3 is refused. The caller passes the offset because
// both values have been read by then.
void CheckCount(const char* found, int foundValue, const char* total, int totalValue,
                std::size_t at) {
    if (totalValue < 0 || foundValue < 0 || foundValue > totalValue)
        throw DataError(std::string(found) + " " + std::to_string(foundValue) + " and " + total +
                        " " + std::to_string(totalValue) + " do not fit at offset " +
                        std::to_string(at));
}

// The highest weapon index: 4 for a game with five weapons. Without a definition a wide limit
// stands in for it.
int WeaponLimit(const SavedGameLimits& limits) {
    return limits.game ? static_cast<int>(limits.game->Weapons.size()) - 1 : 0x7FFF;
}

// Reads what WriteState wrote. The order also serves the checks, as the episode has to be known
// good before it selects the list that limits the map.
void ReadState(ByteReader& in, SavedGame& g, const SavedGameLimits& limits) {
    Player& p = g.player;
    LevelCounters& c = g.counters;
    p.Difficulty = ReadInRange(in, "difficulty", 0, DifficultyCount - 1);
    // Without a definition only episode 0 is accepted.
    const int episodes = limits.game ? static_cast<int>(limits.game->Episodes.size()) : 1;
    p.CurrentEpisode = ReadInRange(in, "episode", 0, episodes - 1);
    // Indexing by the episode is sound here because the line above has checked it against the same
    // list.
    const int maps = limits.game
                         ? static_cast<int>(limits.game->Episodes[p.CurrentEpisode].Maps.size())
                         : 0x7FFF;
    p.CurrentMap = ReadInRange(in, "map", 0, maps - 1);
    g.state.OldScore = in.S32();
    p.Score = in.S32();
    p.NextExtraLife = in.S32();
    p.Lives = in.S32();
    p.Health = in.S32();
    p.Ammo = in.S32();
    p.Keys = in.U32();
    p.Gems = in.U32();
    p.ChargeStart = in.S32();
    for (std::int32_t& count : p.KeyCounts)
        count = in.S32();
    p.Bolts = in.S32();
    p.Nukes = in.S32();
    p.Potions = in.S32();
    p.Scrolls = in.U8();
    in.Skip(3);
    p.BoltBurstTime = in.S32();
    p.BoltBurst = in.S32();
    p.TimeFreeze = ReadInRange(in, "time freeze", 0, 0x7FFFFFFF);
    const int weapons = WeaponLimit(limits);
    // The lower bound of -1 lets a value through that names no weapon; the same holds for the
    // chosen and the current one.
    p.BestWeapon = ReadInRange(in, "best weapon", -1, weapons);
    p.OwnedWeapons = in.U32();
    p.ChosenWeapon = ReadInRange(in, "chosen weapon", -1, weapons);
    p.CurrentWeapon = ReadInRange(in, "current weapon", -1, weapons);
    g.state.FaceFrame = ReadInRange(in, "face frame", 0, 2);
    p.AttackFrame = ReadInRange(in, "attack frame", 0, 0x7FFF);
    p.AttackTime = in.S32();
    p.WeaponFrame = in.S32();
    // The six counts are three pairs of four-byte values, so the pairs begin 0, 8 and 16 bytes
    // after this offset.
    const std::size_t countsAt = in.Position();
    c.SecretsFound = in.S32();
    c.SecretTotal = in.S32();
    c.TreasureFound = in.S32();
    c.TreasureTotal = in.S32();
    c.KillCount = in.S32();
    c.KillTotal = in.S32();
    CheckCount("secrets found", c.SecretsFound, "secret total", c.SecretTotal, countsAt);
    CheckCount("treasure found", c.TreasureFound, "treasure total", c.TreasureTotal, countsAt + 8);
    CheckCount("kills", c.KillCount, "kill total", c.KillTotal, countsAt + 16);
    c.LevelTime = ReadInRange(in, "level time", 0, 0x7FFFFFFF);
    c.DeathCamX = ReadFloat(in, "death cam x");
    c.DeathCamY = ReadFloat(in, "death cam y");
    in.Skip(4);
    c.VictoryActive = ReadBool(in, "victory flag");
    in.Skip(1);
}

// Each record takes 18 bytes, four numbers and a two-byte flag. The caller has matched the file's
// length before this sizes the table.
void ReadLevelStats(ByteReader& in, SavedGame& g, int mapCount) {
    g.levelStats.resize(static_cast<std::size_t>(mapCount));
    for (LevelStats& r : g.levelStats) {
        r.KillRatio = in.S32();
        r.SecretRatio = in.S32();
        r.TreasureRatio = in.S32();
        r.Time = in.S32();
        r.Done = ReadBool(in, "level done flag");
    }
}

// The grids lie one after another and not cell by cell. A cell costs 2 + 2 + 4 = 8 bytes over the
// three of them.
void ReadGrids(ByteReader& in, SavedGame& g, const LevelShape& shape) {
    const std::size_t cells = static_cast<std::size_t>(shape.width) * shape.height;
    g.TileCode.resize(cells);
    g.Blocker.resize(cells);
    g.TileKind.resize(cells);
    for (std::int16_t& v : g.TileCode)
        v = in.S16();
    for (std::int16_t& v : g.Blocker)
        v = in.S16();
    for (std::size_t cell = 0; cell < cells; ++cell) {
        g.TileKind[cell] = ReadInRange(in, "tile kind", kTilePlain, kTileMovingPushWall);
        // On a door cell the tile code is an index into the door table, where entry 0 is no door.
        // With doorEntries 4 the codes 1 to 3 pass. This needs TileCode complete, so it sits in
        // the loop over the kinds.
        if (g.TileKind[cell] == kTileDoor &&
            (g.TileCode[cell] < 1 || g.TileCode[cell] >= shape.doorEntries))
            Refuse(in, "door cell " + std::to_string(cell) + " names door " +
                           std::to_string(g.TileCode[cell]) + " of " +
                           std::to_string(shape.doorEntries - 1));
    }
    const auto links = in.Bytes(kAreaLinkBytes);
    std::copy(links.begin(), links.end(), g.areas.AreaLinks.begin());
    for (bool& reached : g.areas.AreaByPlayer)
        reached = ReadBool(in, "area flag");
}

bool InMap(const LevelShape& shape, int x, int y) {
    return x >= 0 && y >= 0 && x < shape.width && y < shape.height;
}

// Checks the values that later serve as indices (class, slot, state, cell) before the record is
// accepted; plain quantities such as hit points are taken as they are.
void ReadActor(ByteReader& in, Actor& a, const SavedGameLimits& limits, const LevelShape& shape) {
    a.Active = ReadInRange(in, "actor activity", -1, 1);
    a.TicCount = in.S32();
    const int classes = limits.game ? static_cast<int>(limits.game->Classes.size()) : 0x7FFF;
    // An empty class table still admits class 0. The state check below is then skipped, as there
    // is no class to look into.
    a.Class = ReadInRange(in, "actor class", 0, std::max(classes - 1, 0));
    // Kept for the message: the state can be checked only once the slot behind it in the file has
    // been read.
    const std::size_t stateAt = in.Position();
    a.StateIndex = in.S32();
    a.Slot = ReadInRange(in, "actor state slot", 0, StateSlotCount - 1);
    if (limits.game && a.Class < classes) {
        const int states = static_cast<int>(
            limits.game->Classes[static_cast<std::size_t>(a.Class)].States[a.Slot].size());
        // A slot without states still accepts index 0, the value an actor has there when nothing
        // is to be shown or run.
        if (a.StateIndex < 0 || a.StateIndex >= std::max(states, 1))
            throw DataError("actor state " + std::to_string(a.StateIndex) + " is beyond the " +
                            std::to_string(states) + " of its slot at offset " +
                            std::to_string(stateAt));
    }
    a.Flags = in.U8();
    for (std::uint8_t& b : a.Unused1)
        b = in.U8();
    a.Distance = ReadFloat(in, "actor distance");
    a.Unused2 = in.S32();
    a.Dir = ReadInRange(in, "actor direction", kDirEast, kDirNone);
    a.X = ReadFloat(in, "actor x");
    a.Y = ReadFloat(in, "actor y");
    const std::size_t cellAt = in.Position();
    a.TileX = in.S32();
    a.TileY = in.S32();
    // Only an actor with activity 1 must stand on a map cell; the cells of the others may hold
    // anything.
    if (a.Active == 1 && !InMap(shape, a.TileX, a.TileY))
        throw DataError("actor cell " + std::to_string(a.TileX) + "," + std::to_string(a.TileY) +
                        " is outside the map at offset " + std::to_string(cellAt));
    a.Area = in.S32();
    a.HitPoints = in.S32();
    a.Speed = ReadFloat(in, "actor speed");
    a.Angle = in.S32();
    a.Temp = in.S32();
    a.Reaction = in.S32();
    // Turns the flag back into the 0 or -1 that the member holds.
    a.NoClip = ReadBool(in, "actor no-clip flag") ? -1 : 0;
    a.PlayerOwned = ReadBool(in, "actor owner flag") ? -1 : 0;
    // Rebuilds the float from its lowest byte with all other bits zero. The value is not the one
    // from before saving, but saving again writes the same byte.
    a.ViewDistance = std::bit_cast<float>(static_cast<std::uint32_t>(in.U8()));
}

// Reads the order of WritePlayer into the same SavedGame whose player ReadState has begun to fill.
void ReadPlayer(ByteReader& in, SavedGame& g, const LevelShape& shape) {
    Player& p = g.player;
    Camera& c = p.camera;
    c.DirX = ReadFloat(in, "player direction x");
    c.DirY = ReadFloat(in, "player direction y");
    c.Angle = ReadInRange(in, "player angle", 0, 359);
    const std::size_t posAt = in.Position();
    c.PosX = ReadFloat(in, "player x");
    c.PosY = ReadFloat(in, "player y");
    c.TileX = in.S32();
    c.TileY = in.S32();
    // The cell and the exact position are tested separately, since they are stored separately. The
    // upper bounds are exclusive: on a map 64 wide, 63.9 passes and 64.0 does not.
    if (!InMap(shape, c.TileX, c.TileY) || c.PosX < 0.0f || c.PosY < 0.0f ||
        c.PosX >= static_cast<float>(shape.width) || c.PosY >= static_cast<float>(shape.height))
        throw DataError("the player is outside the map at offset " + std::to_string(posAt));
    p.ExitTile = in.S32();
    p.PlayerArea = in.S32();
    p.VictoryTargetY = in.S32();
    p.PlayerState = ReadInRange(in, "player state", kPlayerNormal, kPlayerDeathCam);
    c.PlaneX = ReadFloat(in, "view plane x");
    c.PlaneY = ReadFloat(in, "view plane y");
    p.LookX = ReadFloat(in, "look x");
    p.LookY = ReadFloat(in, "look y");
}

void ReadStatic(ByteReader& in, StaticObject& s, const SavedGameLimits& limits,
                const LevelShape& shape) {
    s.X = ReadFloat(in, "object x");
    s.Y = ReadFloat(in, "object y");
    const std::size_t at = in.Position();
    s.CellX = in.S32();
    s.CellY = in.S32();
    s.Sprite = ReadInRange(in, "object sprite", -1, 0x7FFF);
    s.Flags = in.S32();
    const int objects = limits.game ? static_cast<int>(limits.game->ObjectDefs.size()) : 0x7FFF;
    s.ObjectIndex = in.S32();
    // A negative sprite marks an entry that shows nothing, and its cell and definition are then
    // not looked at. Any other entry needs both.
    if (s.Sprite >= 0 &&
        (!InMap(shape, s.CellX, s.CellY) || s.ObjectIndex < 0 || s.ObjectIndex >= objects))
        throw DataError("an object outside the map or of no definition at offset " +
                        std::to_string(at));
}

// Entry 0 of the table is in the file but is no door. With isDoor false its cell and definition
// are not checked, though its flag, state and position still are.
void ReadDoor(ByteReader& in, Door& d, bool isDoor, const SavedGameLimits& limits,
              const LevelShape& shape) {
    const std::size_t at = in.Position();
    d.X = in.S32();
    d.Y = in.S32();
    if (isDoor && !InMap(shape, d.X, d.Y))
        throw DataError("door cell " + std::to_string(d.X) + "," + std::to_string(d.Y) +
                        " is outside the map at offset " + std::to_string(at));
    d.Vertical = ReadBool(in, "door direction");
    in.Skip(2);
    d.State = ReadInRange(in, "door state", kDoorOpen, kDoorClosing);
    d.OpenTime = in.S32();
    d.Position = ReadInRange(in, "door position", 0, kDoorFullyOpen);
    // Without a definition the limit lies one above the largest 16-bit value, so every stored
    // number passes.
    const int definitions = limits.game ? static_cast<int>(limits.game->DoorDefs.size()) : 0x10000;
    const std::size_t definitionAt = in.Position();
    d.Definition = in.U16();
    if (isDoor && d.Definition >= definitions)
        throw DataError("door definition " + std::to_string(d.Definition) +
                        " does not exist at offset " + std::to_string(definitionAt));
}

void ReadPushWall(ByteReader& in, PushWallState& w, const LevelShape& shape) {
    w.Tics = ReadInRange(in, "push wall time", 0, 0x7FFFFFFF);
    w.Amount = ReadInRange(in, "push wall amount", 0, 63);
    const std::size_t at = in.Position();
    w.X = in.S32();
    w.Y = in.S32();
    w.Direction = ReadInRange(in, "push wall direction", 0, 3);
    // Zero tics mean that no wall is moving, and the cell then has no meaning. The direction and
    // the counts are checked in either case.
    if (w.Tics != 0 && !InMap(shape, w.X, w.Y))
        throw DataError("the moving push wall is outside the map at offset " + std::to_string(at));
    w.CellsMoved = ReadInRange(in, "push wall cells moved", 0, 0x7FFF);
    w.MaxCells = ReadInRange(in, "push wall distance", 0, 0x7FFF);
}

// Every Blocker entry naming an actor names a slot that the file holds.
void CheckActorBlockers(const SavedGame& g) {
    // A negative entry is an actor's slot with its sign changed: -3 names slot 3, which needs at
    // least four slots. Slot 0 cannot be named this way, since 0 has no sign.
    const int slots = static_cast<int>(g.actors.size());
    for (std::size_t cell = 0; cell < g.Blocker.size(); ++cell) {
        const int v = g.Blocker[cell];
        if (v < 0 && -v >= slots)
            throw DataError("cell " + std::to_string(cell) + " is blocked by actor " +
                            std::to_string(-v) + " of " + std::to_string(slots - 1));
    }
}

} // namespace

// ---- format -------------------------------------------------------------

std::size_t SavedGameSize(int cells, int doorEntries, int actorSlots, int mapCount) {
    // Two 2-byte grids and one 4-byte grid make the 8 bytes a cell, so a map of 64 by 64 takes
    // 32768; the lone 4 is the actor count. The terms stand in file order, which DecodeSavedGame
    // relies on when it works back to that count.
    return kSaveNameLength + kSavedStateBytes + kLevelStatsBytes * mapCount + 8u * cells +
           kAreaLinkBytes + kAreaByPlayerBytes + 4 + kSavedActorBytes * actorSlots +
           kSavedPlayerBytes + kSavedViewBytes + kSavedStaticBytes * kMaxStatics +
           kSavedDoorBytes * doorEntries + kSavedPushWallBytes;
}

// Lays down the name, state, level records, grids, areas, actors, player, statics, doors and push
// wall. DecodeSavedGame must read them in exactly this order.
std::vector<std::uint8_t> EncodeSavedGame(const World& world, const std::string& name,
                                          const std::vector<LevelStats>& levelStats,
                                          int mapCount, const SavedGameState& state) {
    ByteWriter out;
    out.Text(NameField(name));
    WriteState(out, world, state);
    for (int m = 0; m < mapCount; ++m) {
        // Maps without a record get a cleared one, so the file holds mapCount records however long
        // the table is.
        const LevelStats r = m < static_cast<int>(levelStats.size())
                                 ? levelStats[static_cast<std::size_t>(m)]
                                 : LevelStats{};
        for (const std::int32_t v : {r.KillRatio, r.SecretRatio, r.TreasureRatio, r.Time})
            out.S32(v);
        WriteBool(out, r.Done);
    }
    const LevelMap& map = world.map;
    const std::size_t cells = static_cast<std::size_t>(std::max(map.CellCount(), 0));
    auto cellOf = [cells](const auto& grid, std::size_t i) {
        // A grid whose size does not match the map is written as zeros, which keeps the file at
        // the length that SavedGameSize gives.
        return grid.size() == cells ? grid[i] : 0;
    };
    for (std::size_t i = 0; i < cells; ++i)
        out.U16(static_cast<std::uint16_t>(cellOf(map.TileCode, i)));
    for (std::size_t i = 0; i < cells; ++i)
        out.U16(static_cast<std::uint16_t>(cellOf(map.Blocker, i)));
    for (std::size_t i = 0; i < cells; ++i)
        out.S32(cellOf(map.TileKind, i));
    out.Bytes(world.areas.AreaLinks);
    for (const bool reached : world.areas.AreaByPlayer)
        WriteBool(out, reached);
    // Stands directly before the actor records. It is the one length in the file that the level
    // itself does not determine.
    out.U32(static_cast<std::uint32_t>(world.actors.Actors.size()));
    for (const Actor& a : world.actors.Actors)
        WriteActor(out, a);
    WritePlayer(out, world.player);
    for (const StaticObject& s : world.statics.Objects)
        WriteStatic(out, s);
    for (const Door& d : world.doors.Doors)
        WriteDoor(out, d);
    WritePushWall(out, world.pushWall);
    return out.Take();
}

// Works in stages: the fixed head gives episode and map, limits.shape turns these into the level's
// dimensions, the dimensions give the expected length, and only then is the rest read. Anything
// that does not fit throws a DataError, and the caller gets no partly filled record.
SavedGame DecodeSavedGame(std::span<const std::uint8_t> bytes, const SavedGameLimits& limits) {
    ByteReader in(bytes);
    SavedGame g;
    // Enough for the name and the state, the part that can be read before the level is known.
    if (bytes.size() < kSaveNameLength + kSavedStateBytes)
        throw DataError("the file is too short (" + std::to_string(bytes.size()) +
                        " bytes) for a saved game");
    g.Name = in.Text(kSaveNameLength);
    ReadState(in, g, limits);
    LevelShape shape;
    // The callback sees g with its head filled in and may do real work; LoadGame sets up the whole
    // level in it. At least one door entry is required, because entry 0 is there even on a map
    // without doors.
    if (!limits.shape || !limits.shape(g, shape) || shape.width <= 0 || shape.height <= 0 ||
        shape.doorEntries < 1)
        throw DataError("episode " + std::to_string(g.player.CurrentEpisode + 1) + " map " +
                        std::to_string(g.player.CurrentMap + 1) + " cannot be set up");
    // The length follows from the level and the actor count: check both
    // before reading anything sized by them.
    const std::size_t withoutActors =
        SavedGameSize(shape.width * shape.height, shape.doorEntries, 0, limits.mapCount);
    // Works back from the end of a file without actors: past the push wall, doors, statics, view
    // and player, and then past the count's own 4 bytes. Nothing after the actors can shift it, as
    // the count stands before them.
    const std::size_t countAt = withoutActors - kSavedPlayerBytes - kSavedViewBytes -
                                kSavedStaticBytes * kMaxStatics -
                                kSavedDoorBytes * shape.doorEntries - kSavedPushWallBytes - 4;
    // Asks for room for one actor at least, which also guarantees that the count below lies inside
    // the file.
    if (bytes.size() < withoutActors + kSavedActorBytes)
        throw DataError("the file has " + std::to_string(bytes.size()) +
                        " bytes, too few for a saved game of this map");
    const std::uint32_t actorSlots = LongAt(bytes, countAt);
    // The count must give the file's length exactly. Were the rest 1000 bytes and a record 100, a
    // file of 1300 bytes would allow 3 and nothing else. The division comes first so that a huge
    // count is turned away before it is multiplied or used to size the vector.
    if (actorSlots < 1 || actorSlots > (bytes.size() - withoutActors) / kSavedActorBytes ||
        withoutActors + std::size_t{actorSlots} * kSavedActorBytes != bytes.size())
        throw DataError("the actor count " + std::to_string(actorSlots) + " at offset " +
                        std::to_string(countAt) + " does not match the file's length of " +
                        std::to_string(bytes.size()) + " bytes for this map");
    ReadLevelStats(in, g, limits.mapCount);
    ReadGrids(in, g, shape);
    // The actor count, already read through LongAt.
    in.Skip(4);
    g.actors.resize(actorSlots);
    for (Actor& a : g.actors)
        ReadActor(in, a, limits, shape);
    ReadPlayer(in, g, shape);
    for (StaticObject& s : g.statics)
        ReadStatic(in, s, limits, shape);
    g.doors.resize(static_cast<std::size_t>(shape.doorEntries));
    for (std::size_t d = 0; d < g.doors.size(); ++d)
        ReadDoor(in, g.doors[d], d > 0, limits, shape);
    ReadPushWall(in, g.pushWall, shape);
    // Comes last because it compares the Blocker grid with the number of actors, and both have to
    // be loaded.
    CheckActorBlockers(g);
    return g;
}

// Ends at a zero byte, after 32 characters or with the data, whichever comes first, and then drops
// the padding.
std::string SlotNameFromBytes(std::span<const std::uint8_t> bytes) {
    std::string name;
    for (std::size_t i = 0; i < bytes.size() && i < kSaveNameLength && bytes[i] != 0; ++i)
        name += static_cast<char>(bytes[i]);
    return Trim(name);
}

// ---- slots --------------------------------------------------------------

SaveGameHooks& SaveHooks() {
    return saves.hooks;
}
const std::array<SaveSlot, kSaveSlotCount>& SaveSlots() {
    return saves.slots;
}
const std::string& LastSaveGameError() {
    return saves.lastError;
}

// Only stores the settings. The slot table still describes the former folder until ScanSaveSlots
// runs.
void SetSaveGameFolder(const std::string& folder, const std::string& extension, int mapCount) {
    saves.folder = folder;
    saves.extension = extension;
    // The parameter is an unsigned char because toupper is undefined for negative values, which a
    // plain char may have.
    std::transform(saves.extension.begin(), saves.extension.end(), saves.extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    saves.mapCount = std::max(mapCount, 0);
}

// With the folder "saves", slot 3 and the extension "ABC" this gives "saves/SAVEGAM3.ABC".
std::string SaveGameFileName(int slot) {
    return saves.folder + "/SAVEGAM" + std::to_string(slot) + "." + saves.extension;
}

// Rebuilds the table from the disk and so drops names set by SetSaveSlotName that were not saved.
// A slot without a file keeps an empty field.
void ScanSaveSlots() {
    for (int slot = 0; slot < kSaveSlotCount; ++slot) {
        SaveSlot& s = saves.slots[static_cast<std::size_t>(slot)];
        const std::string path = SaveGameFileName(slot);
        // Saves killed half-way leave only their temporary files behind.
        RemoveStaleTempFiles(path);
        s.Exists = FileHasData(path);
        s.Name = kEmptySlotName;
        saves.fields[static_cast<std::size_t>(slot)].clear();
        if (!s.Exists)
            continue;
        try {
            DataFile file(path);
            // Reads the name alone and not the whole game; a file shorter than the name gives what
            // it has.
            const auto head = file.Read(0, std::min<std::int64_t>(file.Size(), kSaveNameLength));
            s.Name = SlotNameFromBytes(head);
        } catch (const DataError&) {
            // The slot still counts as existing, only without a name, so a file that cannot be
            // read is not shown as an empty slot.
            s.Name.clear();
        }
        saves.fields[static_cast<std::size_t>(slot)] = NameField(s.Name);
    }
}

// Prepares the name for the next SaveGame. The displayed name in the slot table changes only when
// that save succeeds. A slot out of range is ignored.
void SetSaveSlotName(int slot, const std::string& name) {
    if (ValidSlot(slot))
        saves.fields[static_cast<std::size_t>(slot)] = NameField(name);
}

namespace {

// The one place where failures are reported: it keeps the text for LastSaveGameError, logs it and
// shows it to the player.
void Tell(const std::string& title, const std::string& text) {
    saves.lastError = text;
    WriteDebugLog(title + ": " + text);
    Services().messages->ShowMessage(title, text, MessageIcon::Warning);
}

std::string SlotText(int slot) {
    return "slot " + std::to_string(slot) + " (" + FileNameFromPath(SaveGameFileName(slot), true) +
           ")";
}

// The parts of the loaded record that saved games hold, over the set-up
// player.
void ApplyPlayer(Player& to, const Player& from) {
    // Copied member by member because the player also holds things that are not in the file, and
    // these keep the values of the level's set-up. A newly saved member has to be added here as
    // well as to the write and read functions.
    to.Difficulty = from.Difficulty;
    to.CurrentEpisode = from.CurrentEpisode;
    to.CurrentMap = from.CurrentMap;
    to.Score = from.Score;
    to.NextExtraLife = from.NextExtraLife;
    to.Lives = from.Lives;
    to.Health = from.Health;
    to.Ammo = from.Ammo;
    to.Keys = from.Keys;
    to.Gems = from.Gems;
    to.ChargeStart = from.ChargeStart;
    to.KeyCounts = from.KeyCounts;
    to.Bolts = from.Bolts;
    to.Nukes = from.Nukes;
    to.Potions = from.Potions;
    to.Scrolls = from.Scrolls;
    to.BoltBurstTime = from.BoltBurstTime;
    to.BoltBurst = from.BoltBurst;
    to.TimeFreeze = from.TimeFreeze;
    to.BestWeapon = from.BestWeapon;
    to.OwnedWeapons = from.OwnedWeapons;
    to.ChosenWeapon = from.ChosenWeapon;
    to.CurrentWeapon = from.CurrentWeapon;
    to.AttackFrame = from.AttackFrame;
    to.AttackTime = from.AttackTime;
    to.WeaponFrame = from.WeaponFrame;
    to.camera = from.camera;
    to.ExitTile = from.ExitTile;
    to.PlayerArea = from.PlayerArea;
    to.VictoryTargetY = from.VictoryTargetY;
    to.PlayerState = from.PlayerState;
    to.LookX = from.LookX;
    to.LookY = from.LookY;
    // Fractions of a turn are not saved.
    to.TurnCarry = 0.0f;
    to.SpinCarry = 0.0f;
}

// The totals the file claims against those a set-up of its map counts:
// secrets and treasure are the map's; kills grow only with actors added
// during play (morphs, the victory run), each in a slot of its own.
void CheckTotals(const SavedGame& g, const LevelCounters& fresh, int freshSlots) {
    // The fresh counters come from the set-up that LoadGame ran for this same map and difficulty,
    // so the secret and treasure totals have to agree exactly.
    const LevelCounters& c = g.counters;
    if (c.SecretTotal != fresh.SecretTotal)
        throw DataError("secret total " + std::to_string(c.SecretTotal) + " is not the map's " +
                        std::to_string(fresh.SecretTotal));
    if (c.TreasureTotal != fresh.TreasureTotal)
        throw DataError("treasure total " + std::to_string(c.TreasureTotal) + " is not the map's " +
                        std::to_string(fresh.TreasureTotal));
    // The number of slots beyond the set-up's. With 20 kills and 30 slots at the start, a file of
    // 32 actors may claim 20 to 22 kills in total.
    const int added = static_cast<int>(g.actors.size()) - freshSlots;
    if (c.KillTotal < fresh.KillTotal || c.KillTotal - fresh.KillTotal > std::max(added, 0))
        throw DataError("kill total " + std::to_string(c.KillTotal) + " does not fit the map's " +
                        std::to_string(fresh.KillTotal) + " and " +
                        std::to_string(std::max(added, 0)) + " actors added");
}

} // namespace

// Returns true only when the file is written. A slot out of range returns false without a message;
// a failed write is told to the player.
bool SaveGame(World& world, int slot) {
    saves.lastError.clear();
    if (!ValidSlot(slot))
        return false;
    const std::size_t index = static_cast<std::size_t>(slot);
    std::string field = saves.fields[index];
    // No name was given: an existing game keeps its name, and a new one gets a field of spaces.
    if (field.empty())
        field = NameField(saves.slots[index].Exists ? saves.slots[index].Name : "");
    const std::vector<LevelStats>& stats = LevelStatsTable();
    SavedGameState state;
    state.OldScore = world.oldScore;
    state.FaceFrame = StatusBar().FaceFrame;
    const std::vector<std::uint8_t> bytes =
        EncodeSavedGame(world, field, stats, saves.mapCount, state);
    const std::string path = SaveGameFileName(slot);
    // An empty text means success. The slot table is changed only after it, so after a failure the
    // table still matches the old file.
    const std::string failure = WriteWholeFileAtomically(path, bytes);
    if (!failure.empty()) {
        Tell("Save Game", "The game could not be saved in " + SlotText(slot) + ": " + failure +
                              ". The slot keeps its old contents.");
        return false;
    }
    saves.fields[index] = field;
    saves.slots[index].Exists = true;
    saves.slots[index].Name = Trim(field);
    return true;
}

// Sets up the saved map in the world, decodes and checks the file against it, and then replaces
// the level's contents with the saved ones. Returns true with the world ready to play, or false
// with the world as it was.
bool LoadGame(World& world, int slot) {
    saves.lastError.clear();
    if (!ValidSlot(slot))
        return false;
    const std::string path = SaveGameFileName(slot);
    // The level is set up in the world itself (the actor engine and the
    // view keep its address), and the world is put back whole when the file
    // is refused.
    World backup = world;
    // Filled by the shape callback while the level is newly set up, and compared with the file's
    // totals once decoding is done.
    LevelCounters freshCounters;
    int freshSlots = 0;
    SavedGame g;
    try {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
        SavedGameLimits limits;
        limits.game = world.definition;
        limits.mapCount = saves.mapCount;
        // Set up as a new level, so that the totals are the map's; the
        // saved counters replace them afterwards.
        limits.shape = [&](const SavedGame& header, LevelShape& shape) {
            world.player.Difficulty = header.player.Difficulty;
            world.player.CurrentEpisode = header.player.CurrentEpisode;
            world.player.CurrentMap = header.player.CurrentMap;
            world.loadedGame = false;
            if (!SetupGameLevel(world))
                return false;
            freshCounters = world.counters;
            freshSlots = static_cast<int>(world.actors.Actors.size());
            shape.width = world.map.MapWidth;
            shape.height = world.map.MapHeight;
            shape.doorEntries = static_cast<int>(world.doors.Doors.size());
            // The decoded grids are sized by width and height, so a level whose own grid has
            // another size is refused.
            return static_cast<int>(world.map.TileCode.size()) == world.map.CellCount();
        };
        // The callback runs in the middle of this call, so the world may already hold the other
        // level when a later check throws. The handler below therefore always restores it.
        g = DecodeSavedGame(bytes, limits);
        CheckTotals(g, freshCounters, freshSlots);
    } catch (const std::exception& error) {
        // Catches every standard exception, so a failed read or allocation also ends here. The
        // world is whole again before the message is shown.
        world = std::move(backup);
        Tell("Load Game", "The saved game in " + SlotText(slot) +
                              " cannot be loaded: " + DescribeDataError(error) + ".");
        if (saves.hooks.afterLoad)
            saves.hooks.afterLoad(); // a set-up may have drawn the other level's status
        return false;
    }
    // All the checks have passed by here; the rest only moves the decoded parts over the fresh
    // level.
    world.loadedGame = true;
    world.counters = g.counters;
    ApplyPlayer(world.player, g.player);
    world.oldScore = g.state.OldScore;
    // The large tables are moved and not copied, so g no longer holds them after this block.
    world.map.TileCode = std::move(g.TileCode);
    world.map.Blocker = std::move(g.Blocker);
    world.map.TileKind = std::move(g.TileKind);
    world.areas = g.areas;
    world.actors.Actors = std::move(g.actors);
    world.statics.Objects = g.statics;
    world.doors.Doors = std::move(g.doors);
    world.pushWall = g.pushWall;
    // Nothing of the input or the last pass carries into the loaded game.
    world.input = PlayerInput{};
    world.player.MadeNoise = false;
    world.player.LastAttacker = -1;
    world.player.LastSpeed = 0.0f;
    world.onWarpGate = false;
    // Has to follow ApplyPlayer, which puts the saved camera into the world.
    SetCamera(world);
    StatusBar().FaceFrame = g.state.FaceFrame;
    LevelStatsTable() = std::move(g.levelStats);
    // Runs last, so that the hook finds the world, the face frame and the level records all in
    // their loaded state.
    if (saves.hooks.afterLoad)
        saves.hooks.afterLoad();
    return true;
}

} // namespace velmora
