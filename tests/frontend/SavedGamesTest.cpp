/*
 * Checks the saved-game file byte by byte on the small fixture level, with no real game data. Each
 * fixture test starts with a fresh world, an empty temporary save folder and a recording message
 * box, saves through SaveGame and reads the slot's file back as a string. Worlds are compared by
 * encoding them again, so a load that misses a stored field shows as a different image. The
 * offsets used to damage a good file hold for this level's size, actor count and door count only,
 * and must change along with the fixture or the format.
 */
#include "core/Services.h"
#include "data/ByteReader.h"
#include "frontend/modSavedGames.h"
#include "tests/frontend/SavedGameFixture.h"
#include "tests/support/TestSupport.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora {
namespace {

using test::ReadFile;
using test::WriteFile;

// Turns encoded bytes into the same type ReadFile gives, so that images can be compared and
// searched as strings.
std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

class SavedGamesTest : public ::testing::Test {
  protected:
    // The save folder, hooks and slot list are shared by the whole process, so each test sets them
    // anew. The scan comes last because it reads the folder chosen above it.
    void SetUp() override {
        game_ = test::SavedGameFixtureGame();
        test::BuildSavedGameFixtureWorld(world_, game_, services_);
        SetSaveGameFolder(dir_.Path().string(), "wl1", 100);
        SaveHooks() = SaveGameHooks{};
        ScanSaveSlots();
    }

    // The world's whole saved image: equal images, equal saved state.
    std::string Image(const World& world) {
        // The name, level statistics and face frame are fixed here, so two images differ only by
        // what the worlds themselves hold.
        return Text(EncodeSavedGame(world, "x", {}, 100, SavedGameState{world.oldScore, 0}));
    }

    std::string SlotFile(int slot) { return ReadFile(SaveGameFileName(slot)); }

    test::TempDir dir_;
    RecordingMessageBox box_;
    NullFolderOpener folders_;
    FakeClock clock_{0, 0};
    // Holds pointers to the three members above, so it must be declared after them: it is then
    // built last and destroyed first.
    ScopedServices services{PlatformServices{&clock_, &box_, &folders_}};
    GameDefinition game_;
    test::SavedGameFixtureServices services_;
    World world_;
};

TEST_F(SavedGamesTest, FileOfTheSizeExampleHasItsLengthAndLoadsBackToTheSameWorld) {
    ASSERT_EQ(world_.map.CellCount(), 64 * 64);
    ASSERT_EQ(world_.doors.Doors.size(), 2u);
    ASSERT_EQ(world_.actors.Actors.size(), 3u);
    CreateLevelStats(100);
    LevelStatsTable()[0] = LevelStats{40, 50, 60, 120, true};
    SetSaveSlotName(2, "In the cellar");
    ASSERT_TRUE(SaveGame(world_, 2));
    const std::string saved = SlotFile(2);
    // The sum of the parts: 32 name + 183 state + 1800 statistics + 32768 grids + 10200 areas + 4
    // actor count + 243 actors + 60 player block + 11200 statics + 52 doors + 28 push wall =
    // 56570.
    EXPECT_EQ(saved.size(), 56570u);
    EXPECT_EQ(saved.substr(0, 32), "In the cellar                   ");
    EXPECT_EQ(SaveSlots()[2].Name, "In the cellar");
    EXPECT_TRUE(SaveSlots()[2].Exists);

    const std::string before = Image(world_);
    // A copy spoilt in the player, counters, doors, actors, statics and old score. Whatever the
    // load failed to restore would stay spoilt and change the image.
    World changed = world_;
    changed.player.Health = 3;
    changed.player.camera.PosX = 30.5f;
    changed.counters = LevelCounters{};
    changed.doors.Doors[1].Position = 0;
    changed.actors.Actors.resize(1);
    changed.statics.Objects[5].Sprite = -1;
    changed.oldScore = 0;
    // Emptied so that the 100 entries found after the load can only have come from the file.
    ClearLevelStats();
    ASSERT_TRUE(LoadGame(changed, 2)) << LastSaveGameError();
    EXPECT_TRUE(changed.loadedGame);
    ASSERT_EQ(LevelStatsTable().size(), 100u);
    EXPECT_TRUE(LevelStatsTable()[0] == (LevelStats{40, 50, 60, 120, true}));
    // Holds although actor 1's ViewDistance is not fully restored: the encoder stores just its
    // first byte, and so drops the same part both times.
    EXPECT_EQ(Image(changed), before);
    // Counts, totals and time are the file's, not a fresh set-up's.
    EXPECT_EQ(changed.counters.KillCount, 1);
    EXPECT_EQ(changed.counters.KillTotal, 2);
    EXPECT_EQ(changed.counters.TreasureFound, 1);
    EXPECT_EQ(changed.counters.TreasureTotal, 1);
    EXPECT_EQ(changed.counters.SecretTotal, 1);
    EXPECT_EQ(changed.counters.LevelTime, 12345);
    EXPECT_EQ(changed.oldScore, 900);
    // The camera is derived again from the position and angle.
    EXPECT_EQ(changed.player.camera.TileX, 5);
    EXPECT_EQ(changed.player.camera.TileY, 6);
    // The record's tail past the stored bytes stays 0 but for its first byte.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(changed.actors.Actors[1].ViewDistance),
              std::bit_cast<std::uint32_t>(3.0f) & 0xFF);
    EXPECT_EQ(SlotFile(2), saved);
}

// A round trip would still pass if encoder and decoder shared the same wrong layout, so this test
// reads the raw bytes at offsets worked out by hand.
TEST_F(SavedGamesTest, FieldsSitAtTheirOffsets) {
    const std::vector<std::uint8_t> b =
        EncodeSavedGame(world_, "n", {{50, 60, 70, 80, true}}, 100, SavedGameState{900, 2});
    // The cast to signed lets stored negative values, such as the -1 of a free static object,
    // compare as such.
    auto at = [&b](std::size_t offset) { return static_cast<std::int32_t>(LongAt(b, offset)); };
    const std::size_t state = 32;
    EXPECT_EQ(at(state + 8), 0);       // CurrentMap
    EXPECT_EQ(at(state + 12), 900);    // OldScore
    EXPECT_EQ(at(state + 28), 57);     // Health
    EXPECT_EQ(at(state + 124), 2);     // FaceFrame
    EXPECT_EQ(at(state + 148), 1);     // TreasureFound
    EXPECT_EQ(at(state + 164), 12345); // LevelTime
    EXPECT_EQ(std::bit_cast<float>(LongAt(b, state + 168)), 4.5f);
    const std::size_t stats = state + 183;
    EXPECT_EQ(at(stats + 12), 80);
    // An entry is four 32-bit numbers and a 16-bit Boolean, 18 bytes in all, with True stored as
    // all bits set.
    EXPECT_EQ(WordAt(b, stats + 16), 0xFFFF); // done, a 16-bit True
    // Only one entry was passed in for 100 maps; the second must be written as zeros, not left
    // out.
    EXPECT_EQ(WordAt(b, stats + 18 + 16), 0);
    const std::size_t grids = stats + 18 * 100;
    // Cell 650. Each of the 4096 cells takes 8 bytes over three grids: 2 for TileCode, 2 for the
    // blocker and 4 for TileKind, each grid stored whole before the next.
    const int doorCell = 10 + 10 * 64;
    EXPECT_EQ(WordAt(b, grids + 2 * doorCell), 1);             // TileCode: door 1
    EXPECT_EQ(LongAt(b, grids + 4 * 4096 + 4 * doorCell), 1u); // TileKind: door
    const std::size_t areas = grids + 8 * 4096;
    EXPECT_EQ(b[areas + 1], 1); // link 0-1
    const std::size_t actors = areas + 10000 + 200;
    EXPECT_EQ(at(actors), 3);
    // Skips the 4-byte count and the 81-byte record of the unused entry 0.
    const std::size_t actor1 = actors + 4 + 81;
    EXPECT_EQ(at(actor1 + 8), test::kFixtureActorClass);
    EXPECT_EQ(b[actor1 + 20], kActorShootable | kActorAttackMode);
    EXPECT_EQ(at(actor1 + 44), 9); // TileX
    const std::size_t player = actors + 4 + 3 * 81;
    EXPECT_EQ(at(player + 8), 135); // Angle
    EXPECT_EQ(std::bit_cast<float>(LongAt(b, player + 12)), 5.25f);
    const std::size_t statics = player + 44 + 16;
    EXPECT_EQ(at(statics + 5 * 28 + 16), 3); // Sprite of the dropped item
    EXPECT_EQ(at(statics + 6 * 28 + 16), -1);
    const std::size_t door1 = statics + 400 * 28 + 26;
    EXPECT_EQ(at(door1), 10);
    EXPECT_EQ(WordAt(b, door1 + 8), 0xFFFF); // a vertical door
    EXPECT_EQ(at(door1 + 12), kDoorOpening);
    EXPECT_EQ(at(door1 + 20), 30000);
    // After door 1's 26 bytes only the 28-byte push wall record remains, so nothing may follow it.
    EXPECT_EQ(door1 + 26 + 28, b.size());
}

TEST_F(SavedGamesTest, SlotNamesComeFromTheFilesFirstBytes) {
    const std::string folder = dir_.Path().string();
    // The name field is exactly 32 bytes: 10 characters and 22 blanks here, so the text after it
    // must not reach the name. Blanks at both ends are trimmed.
    WriteFile(SaveGameFileName(0), "  Castle  " + std::string(22, ' ') + "rest of the file");
    WriteFile(SaveGameFileName(1), "abc"); // shorter than the name field
    // The length 5 is given because the zero byte would otherwise end the literal; the name must
    // stop at that byte.
    WriteFile(SaveGameFileName(2), std::string("ab\0cd", 5));
    // A file of no bytes counts as an empty slot, just like slot 4, which has no file.
    WriteFile(SaveGameFileName(3), "");
    ScanSaveSlots();
    const struct {
        int slot;
        bool exists;
        const char* name;
    } cases[] = {
        {0, true, "Castle"},        {1, true, "abc"},           {2, true, "ab"},
        {3, false, kEmptySlotName}, {4, false, kEmptySlotName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(SaveSlots()[c.slot].Exists, c.exists);
        EXPECT_EQ(SaveSlots()[c.slot].Name, c.name);
    }
    // Only the path is formed, with the extension in capitals; the folder need not exist.
    SetSaveGameFolder("/games/w", "wl6", 60);
    EXPECT_EQ(SaveGameFileName(3), "/games/w/SAVEGAM3.WL6");
}

TEST_F(SavedGamesTest, SavingOverASlotReplacesItWhole) {
    // Longer than the 56570 bytes of a save, so writing over it without cutting it would leave a
    // tail of the old file behind.
    WriteFile(SaveGameFileName(4), std::string(80000, 'z'));
    ScanSaveSlots();
    ASSERT_TRUE(SaveGame(world_, 4));
    EXPECT_EQ(SlotFile(4).size(), 56570u);
    // An existing slot keeps its name when none was typed.
    EXPECT_EQ(SlotFile(4).substr(0, 32), std::string(32, 'z'));
}

TEST_F(SavedGamesTest, FailedSaveSaysSoAndKeepsTheOldSlot) {
    ASSERT_TRUE(SaveGame(world_, 1));
    const std::string old = SlotFile(1);
    // Makes the new save differ from the old one, so the comparison below can tell which of them
    // is in the slot.
    world_.player.Health = 5;
    {
        // A save needs 56570 bytes, so the write breaks off partway. The limit ends with the
        // block.
        test::FileSizeLimit full(1000);
        EXPECT_FALSE(SaveGame(world_, 1));
    }
    EXPECT_NE(box_.lastText.find("could not be saved in slot 1 (SAVEGAM1.WL1)"), std::string::npos)
        << box_.lastText;
    EXPECT_EQ(SlotFile(1), old);
    // One entry in the folder means the failed save left no partial file beside the slot.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// One way to spoil a good file: a label for the trace, an edit made in place on the file's bytes,
// and a part of the message the load must then show.
struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
    const char* message;
};

// Offsets in the fixture's file.
constexpr std::size_t kState = 32;
// With 64 x 64 cells, 3 actor entries and 2 door entries the parts start at 215, 2015, 34783,
// 44983, 44987, 45230, 45290, 56490 and 56542.
constexpr std::size_t kStats = kState + 183;
constexpr std::size_t kGrids = kStats + 1800;
constexpr std::size_t kAreas = kGrids + 8 * 4096;
constexpr std::size_t kActorCount = kAreas + 10200;
constexpr std::size_t kActors = kActorCount + 4;
constexpr std::size_t kPlayer = kActors + 3 * 81;
constexpr std::size_t kStatics = kPlayer + 60;
constexpr std::size_t kDoors = kStatics + 11200;
constexpr std::size_t kPushWall = kDoors + 52;

// Writes the low byte first, as the file stores its numbers: 0x7FFFFFFF becomes FF FF FF 7F.
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::vector<Damage> DamageCases() {
    std::vector<Damage> cases;
    // Cuts at the borders between parts and inside some of them. The expected message depends on
    // how much is left: less than the 215 bytes of name and state, less than everything before the
    // doors, or only the doors and push wall incomplete.
    for (const std::size_t end :
         {std::size_t{0}, std::size_t{31}, std::size_t{32}, kStats, kGrids, kGrids + 8192,
          kGrids + 16384, kAreas, kAreas + 10000, kActorCount, kActors, kPlayer, kPlayer + 44,
          kStatics, kDoors, kPushWall, kPushWall + 27})
        cases.push_back({"cut", [end](std::string& b) { b.resize(end); },
                         end < kStats    ? "too short"
                         : end >= kDoors ? "does not match the file's length"
                                         : "bytes, too few for a saved game of this map"});
    // Every byte of each count, flipped.
    const struct {
        const char* name;
        std::size_t at;
        const char* message;
    } counts[] = {
        {"actor count", kActorCount, "does not match the file's length"},
        {"secrets found", kState + 140, "do not fit"},
        {"secret total", kState + 144, "secret total"},
        {"treasure found", kState + 148, "do not fit"},
        {"treasure total", kState + 152, "treasure total"},
        {"kills", kState + 156, "do not fit"},
        {"kill total", kState + 160, "kill total"},
    };
    // Flipping any one byte takes a count out of range. The kill count of 1 becomes 254 by its
    // lowest byte, above the total of 2, and negative by its highest. The offset is captured by
    // value, as the edit runs after the loop has ended.
    for (const auto& c : counts)
        for (std::size_t i = 0; i < 4; ++i)
            cases.push_back({c.name,
                             [at = c.at + i](std::string& b) { b[at] = static_cast<char>(~b[at]); },
                             c.message});
    // At 81 bytes a record this count overflows 32-bit arithmetic, so the length check must not be
    // fooled by a wrapped product.
    cases.push_back({"huge actor count", [](std::string& b) { Put32(b, kActorCount, 0x7FFFFFFF); },
                     "actor count 2147483647"});
    cases.push_back(
        {"one actor more", [](std::string& b) { Put32(b, kActorCount, 4); }, "actor count 4"});
    // Map number 1 has 1024 cells, so its grids take 8192 bytes where this file has 32768.
    cases.push_back({"foreign map", [](std::string& b) { Put32(b, kState + 8, 1); },
                     "does not match the file's length of 56570 bytes for this map"});
    cases.push_back(
        {"no such map", [](std::string& b) { Put32(b, kState + 8, 2); }, "map 2 is outside 0..1"});
    // Removes the whole entry of door 1, leaving the file 26 bytes short of the two entries the
    // map needs.
    cases.push_back({"door count", [](std::string& b) { b.erase(kDoors + 26, 26); },
                     "does not match the file's length"});
    // 64 is the first column past the right edge of a map 64 cells wide.
    cases.push_back({"player outside", [](std::string& b) { Put32(b, kPlayer + 20, 64); },
                     "the player is outside the map"});
    cases.push_back({"actor class", [](std::string& b) { Put32(b, kActors + 81 + 8, 5); },
                     "actor class 5 is outside 0..4"});
    cases.push_back({"actor state", [](std::string& b) { Put32(b, kActors + 81 + 12, 4); },
                     "actor state 4 is beyond the 4 of its slot"});
    cases.push_back({"actor cell", [](std::string& b) { Put32(b, kActors + 81 + 48, 99); },
                     "actor cell 9,99 is outside the map"});
    cases.push_back({"blocker of no actor",
                     [](std::string& b) {
                         // The bytes F0 FF are the 16-bit number -16, and a negative blocker names
                         // an actor's slot. The level's last slot is 2.
                         b[kGrids + 8192 + 2 * 77] = static_cast<char>(0xF0);
                         b[kGrids + 8192 + 2 * 77 + 1] = static_cast<char>(0xFF);
                     },
                     "blocked by actor 16 of 2"});
    cases.push_back({"door cell", [](std::string& b) { Put32(b, kDoors + 26, 70); },
                     "door cell 70,10 is outside the map"});
    cases.push_back(
        {"tile kind", [](std::string& b) { Put32(b, kGrids + 16384, 9); }, "tile kind 9"});
    // Offset 24 is the object's definition index; the fixture game has just two definitions.
    cases.push_back({"object", [](std::string& b) { Put32(b, kStatics + 5 * 28 + 24, 7); },
                     "an object outside the map or of no definition"});
    cases.push_back({"Boolean",
                     [](std::string& b) {
                         // The 16-bit value 1 is neither 0 nor 0xFFFF, the two forms a stored
                         // Boolean may take.
                         b[kAreas + 10000] = 1;
                         b[kAreas + 10001] = 0;
                     },
                     "area flag 1 is not a Boolean"});
    cases.push_back({"push wall", [](std::string& b) { Put32(b, kPushWall + 16, 4); },
                     "push wall direction 4"});
    // These bits are a NaN. Every ordered comparison with it is false, so a range check that only
    // looks for values too small or too large would let it through.
    cases.push_back({"not a number", [](std::string& b) { Put32(b, kPlayer + 12, 0x7FC00000); },
                     "player x is not a usable number"});
    return cases;
}

TEST_F(SavedGamesTest, DamagedFilesAreRefusedNamingTheSlotAndChangeNothing) {
    ASSERT_TRUE(SaveGame(world_, 7));
    const std::string good = SlotFile(7);
    ASSERT_EQ(good.size(), kPushWall + 28);
    const std::string live = Image(world_);
    // Each case starts again from the good file. The load has to check everything before it
    // touches the world, since the live image must come out unchanged whichever part is bad.
    for (const Damage& d : DamageCases()) {
        std::string bad = good;
        d.apply(bad);
        SCOPED_TRACE(std::string(d.what) + ", " + std::to_string(bad.size()) + " bytes");
        // Guards against an edit that changes nothing, which would make the refusal below
        // meaningless.
        ASSERT_NE(bad, good);
        WriteFile(SaveGameFileName(7), bad);
        // Without this, the message of an earlier case could satisfy the checks of this one.
        box_.lastText.clear();
        EXPECT_FALSE(LoadGame(world_, 7));
        EXPECT_NE(box_.lastText.find("The saved game in slot 7 (SAVEGAM7.WL1) cannot be loaded"),
                  std::string::npos)
            << box_.lastText;
        EXPECT_NE(box_.lastText.find(d.message), std::string::npos) << box_.lastText;
        EXPECT_EQ(SlotFile(7), bad);
        EXPECT_EQ(Image(world_), live);
        EXPECT_FALSE(world_.loadedGame);
    }
    WriteFile(SaveGameFileName(7), good);
    // The undamaged bytes still load, so the refusals came from the damage and not from something
    // the failed loads left behind.
    EXPECT_TRUE(LoadGame(world_, 7)) << LastSaveGameError();
}

TEST_F(SavedGamesTest, MissingSlotIsRefused) {
    EXPECT_FALSE(LoadGame(world_, 9));
    EXPECT_NE(box_.lastText.find("slot 9 (SAVEGAM9.WL1)"), std::string::npos);
    EXPECT_FALSE(world_.loadedGame);
}

TEST_F(SavedGamesTest, SaveKilledAtAnyMomentLeavesTheOldSlotOrTheNewWhole) {
    // Kept because the load at the end overwrites world_, which may have to be compared with its
    // first state.
    const World original = world_;
    World other = world_;
    other.player.Health = 11;
    // One more actor entry makes this world's file 81 bytes longer, so the two saves differ in
    // length as well as content.
    other.actors.Actors.push_back(Actor{}); // a removed actor's slot
    other.actors.Actors.back().Active = -1;
    ASSERT_TRUE(SaveGame(world_, 0));
    const std::string first = SlotFile(0);
    ASSERT_TRUE(SaveGame(other, 0));
    const std::string second = SlotFile(0);
    ASSERT_NE(first.size(), second.size());
    std::mt19937 random(19);
    int replaced = 0;
    std::string last = second;
    for (int run = 0; run < 200; ++run) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves the two worlds in turn and never leaves this loop, so it cannot
            // return into the test framework. SIGKILL gives it no chance to tidy up.
            for (int n = 0;; ++n)
                SaveGame(n % 2 == 0 ? world_ : other, 0);
        }
        ::usleep(std::uniform_int_distribution<int>(0, 3000)(random));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it has ended before the slot is read, and leaves no
        // zombie process.
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = SlotFile(0);
        ASSERT_TRUE(now == first || now == second)
            << "run " << run << ": " << now.size() << " bytes";
        // Counts the runs that changed the slot. Were it to stay 0, the children might have been
        // killed before they saved anything, and the test would prove nothing.
        replaced += now != last;
        last = now;
    }
    EXPECT_GT(replaced, 0);
    // A kill in mid-save may leave a partial file; after the scan the folder must hold the slot's
    // file alone.
    ScanSaveSlots();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_TRUE(LoadGame(world_, 0)) << LastSaveGameError();
    EXPECT_EQ(Image(world_), Image(last == first ? original : other));
}

} // namespace
} // namespace velmora
