// What taking each kind of object does, on a small hand-built level with a
// hand-built object table: one object type (and object) per class.
#include "core/modGlobal.h"
#include "tests/world/WorldFixture.h"
#include "world/modPickups.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace velmora {
namespace {

// Logs the feedback calls so that a test can count them. GetBonus alone has a real effect: it
// passes the call to the free function, so an object reached by ControlMovement or CheckTile is
// truly applied. The velmora:: prefix is needed there, as the plain name would find this member
// and call itself without end.
class PickupServices : public test::RecordingServices {
  public:
    // As the program's services: the player's cell checks apply pick-ups.
    void GetBonus(World& world, int slot) override { velmora::GetBonus(world, slot); }
    void PlaySoundNumber(int sound) override { numbers.push_back(sound); }
    void StartBonusFlash() override { ++flashes; }
    void ShowPickupFace(int picture, int) override { faces.push_back(picture); }
    void FadeOutBlack() override { ++fadeOuts; }
    void FadeInDefault() override { ++fadeIns; }
    std::vector<int> numbers;
    std::vector<int> faces;
    int flashes = 0;
    int fadeOuts = 0;
    int fadeIns = 0;
};

// Indexed by object class and used as the amount of that class's type. The expected values in the
// tests follow from it: ammunition gives 8, first aid 25, treasure 500, and the last entry is the
// 3000 of the time freeze.
constexpr int kAmounts[ObjectClassLimit + 1] = {0, 0, 4,  25, 2, 500, 8, 3, 5, 0,
                                                0, 0, 0,  4,  0, 0,   7, 0, 3, 3000};

class PickupsTest : public ::testing::Test {
  protected:
    // Runs before each test and again for each row of the big table, so it first replaces game and
    // world. Without that the push_back calls would add a second set of types and definitions
    // behind the first. It does not clear services.
    void SetUp() override {
        game = GameDefinition{};
        world = World{};
        game.Amounts[amtMaxHealth] = 100;
        game.Amounts[amtMaxAmmo] = 99;
        game.Amounts[amtGibLimit] = 10;
        game.Amounts[amtMaxBolts] = 9;
        game.Amounts[amtMaxNukes] = 9;
        game.Amounts[amtMaxPotions] = 9;
        game.Amounts[amtMaxLives] = 9;
        // Type and definition share the index c, so a class number can be passed wherever a
        // definition index is wanted. The sound 40 + c differs for each class, which lets a test
        // tell from the sound which object was taken.
        for (int c = 0; c <= ObjectClassLimit; ++c) {
            game.ObjectTypes.push_back(ObjectType{c, kAmounts[c]});
            ObjectDef def;
            def.Sprite = 100 + c;
            def.MapCode = 1 + c;
            def.Type = c;
            def.PickupSound = 40 + c;
            // Treasure alone gets a face picture; -1 means none for the others.
            def.PickupFace = c == oc_treasure ? 7 : -1;
            game.ObjectDefs.push_back(def);
        }
        // Closing row of the table. Its map code -1 cannot match a real definition, as those start
        // at 1.
        ObjectDef end;
        end.MapCode = -1;
        end.Sprite = -1;
        game.ObjectDefs.push_back(end);
        for (int w = 0; w < 4; ++w)
            game.Weapons.push_back(WeaponDef{});
        world.definition = &game;
        world.services = &services;
        test::BuildLevel(world, {
                                    "#######",
                                    "#.....#",
                                    "#.....#",
                                    "#######",
                                });
        // Cell (1, 1), two cells west of the place where Put drops an object by default, so
        // nothing is touched until a test asks for it.
        test::PlacePlayer(world, 1.5f, 1.5f, 0);
        Player& p = world.player;
        // Health, ammunition and lives start below their limits, so a row with no preparation of
        // its own has room to gain.
        p.Health = 50;
        p.Ammo = 10;
        p.Lives = 2;
        p.CurrentWeapon = p.ChosenWeapon = p.BestWeapon = 1;
    }
    // Places an object of class c at (x, y) and returns its slot.
    int Put(int c, int x = 3, int y = 1) {
        SpawnStatic(world, x, y, c);
        // The new object is taken to be the last in the list, so this must be read right after the
        // spawn.
        return world.statics.StaticCount - 1;
    }
    // Puts the player in the middle of the cell and runs the cell check by hand, as no walking
    // step does it here.
    void PlacePlayerOn(int x, int y) {
        test::PlacePlayer(world, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0);
        CheckTile(world);
    }
    // A taken object keeps its slot and is marked by sprite -1, so slot numbers stay valid after a
    // pick-up.
    bool Taken(int slot) const { return world.statics.Objects[slot].Sprite == -1; }
    GameDefinition game;
    World world;
    PickupServices services;
};

// Calls GetBonus directly on one object per row. Being taken, the flash and the sound must go
// together: a refused object gives none of them, and neither do the end of the game and the exit
// gate, which change the play state but stay in place.
TEST_F(PickupsTest, EachClassAppliesItsEffectOrStaysWhenItsConditionFails) {
    struct Case {
        const char* name;
        int objectClass;
        std::function<void(World&)> before;
        bool taken;
        std::function<void(const World&)> check;
    };
    const auto none = [](World&) {};
    const Case cases[] = {
        {"low health refused above the gib limit", oc_lowhealth, none, false,
         [](const World& w) { EXPECT_EQ(w.player.Health, 50); }},
        {"low health taken at the limit", oc_lowhealth, [](World& w) { w.player.Health = 10; },
         true, [](const World& w) { EXPECT_EQ(w.player.Health, 14); }},
        {"first aid at full health stays", oc_health, [](World& w) { w.player.Health = 100; },
         false, [](const World& w) { EXPECT_EQ(w.player.Health, 100); }},
        {"first aid heals to the maximum", oc_health, [](World& w) { w.player.Health = 90; }, true,
         [](const World& w) { EXPECT_EQ(w.player.Health, 100); }},
        {"key", oc_key, none, true, [](const World& w) { EXPECT_EQ(w.player.Keys, 2u); }},
        {"treasure", oc_treasure, none, true,
         [](const World& w) {
             EXPECT_EQ(w.player.Score, 500);
             EXPECT_EQ(w.counters.TreasureFound, 1);
         }},
        {"ammunition refused at the maximum", oc_ammo, [](World& w) { w.player.Ammo = 99; }, false,
         [](const World& w) { EXPECT_EQ(w.player.Ammo, 99); }},
        {"ammunition capped", oc_ammo, [](World& w) { w.player.Ammo = 95; }, true,
         [](const World& w) { EXPECT_EQ(w.player.Ammo, 99); }},
        {"a better weapon goes to the hand", oc_weapon, none, true,
         [](const World& w) {
             // The weapon beats BestWeapon 1, so it is put in the hand. It also brings 6 rounds:
             // 10 + 6 = 16.
             EXPECT_EQ(w.player.CurrentWeapon, 2);
             EXPECT_EQ(w.player.BestWeapon, 2);
             EXPECT_EQ(w.player.Ammo, 16);
         }},
        {"a worse weapon gives only rounds", oc_weapon, [](World& w) { w.player.BestWeapon = 3; },
         true,
         [](const World& w) {
             // With BestWeapon 3 the hand keeps weapon 1, but the 6 rounds are still given, so the
             // object is used up.
             EXPECT_EQ(w.player.CurrentWeapon, 1);
             EXPECT_EQ(w.player.Ammo, 16);
         }},
        {"warp", oc_warp, none, true,
         [](const World& w) {
             EXPECT_EQ(w.playState, kWarped);
             EXPECT_EQ(w.player.CurrentMap, 4);
         }},
        {"extra life", oc_life, none, true,
         [](const World& w) {
             // One object changes four things: lives 2 to 3, health 50 to the full 100, ammunition
             // 10 + 25 = 35, and the treasure count.
             EXPECT_EQ(w.player.Lives, 3);
             EXPECT_EQ(w.player.Health, 100);
             EXPECT_EQ(w.player.Ammo, 35);
             EXPECT_EQ(w.counters.TreasureFound, 1);
         }},
        {"bolts refused at the maximum", oc_bolts, [](World& w) { w.player.Bolts = 9; }, false,
         [](const World& w) { EXPECT_EQ(w.player.Bolts, 9); }},
        {"bolt", oc_bolts, none, true, [](const World& w) { EXPECT_EQ(w.player.Bolts, 1); }},
        {"nuke", oc_nukes, none, true, [](const World& w) { EXPECT_EQ(w.player.Nukes, 1); }},
        {"potions refused at the maximum", oc_potion, [](World& w) { w.player.Potions = 9; },
         false, [](const World& w) { EXPECT_EQ(w.player.Potions, 9); }},
        {"scroll", oc_scroll, none, true, [](const World& w) { EXPECT_EQ(w.player.Scrolls, 8); }},
        {"end of the game stays", oc_endgame, none, false,
         [](const World& w) { EXPECT_EQ(w.playState, kVictorious); }},
        {"exit gate stays and ends the level", oc_exitgate, none, false,
         [](const World& w) {
             EXPECT_EQ(w.playState, kCompleted);
             // The gate's own cell is stored, here the default (3, 1) of Put, not the cell of the
             // player.
             EXPECT_EQ(w.player.ExitTile, w.map.Cell(3, 1));
         }},
        {"gem", oc_gem, none, true, [](const World& w) { EXPECT_EQ(w.player.Gems, 4u); }},
        {"time freeze", ObjectClassLimit, none, true,
         [](const World& w) { EXPECT_EQ(w.player.TimeFreeze, 3000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Clears the logs of the row before. Assigning to the member keeps its address, so the
        // pointer SetUp stored in world stays good.
        services = PickupServices{};
        // Runs after SetUp, which would overwrite it, and before the pick-up, whose condition
        // depends on it.
        c.before(world);
        const int slot = Put(c.objectClass);
        GetBonus(world, slot);
        EXPECT_EQ(Taken(slot), c.taken);
        EXPECT_EQ(services.flashes, c.taken ? 1 : 0);
        EXPECT_EQ(services.numbers, c.taken ? std::vector<int>{40 + c.objectClass} : std::vector<int>{});
        c.check(world);
    }
}

TEST_F(PickupsTest, TreasureCountsWhenPlacedAndWhenTakenWithItsFace) {
    Put(oc_treasure, 3, 1);
    Put(oc_life, 4, 1);
    Put(oc_ammo, 5, 1);
    // Treasure and extra life count toward the total when placed; ammunition does not.
    EXPECT_EQ(world.counters.TreasureTotal, 2);
    GetBonus(world, 0);
    EXPECT_EQ(services.faces, std::vector<int>{7});
}

TEST_F(PickupsTest, TwoObjectsInOneCellAreTakenInOneStep) {
    const int a = Put(oc_treasure, 2, 1);
    const int b = Put(oc_ammo, 2, 1);
    world.input.Forward = true;
    // Stops on the pass that enters column 2, so both objects must have been taken in that same
    // pass. The limit of 20 passes keeps a blocked player from looping for ever.
    for (int i = 0; i < 20 && world.player.camera.TileX < 2; ++i)
        ControlMovement(world, 14);
    ASSERT_EQ(world.player.camera.TileX, 2);
    EXPECT_TRUE(Taken(a));
    EXPECT_TRUE(Taken(b));
    // 10 + 8: the second object was applied, not just removed.
    EXPECT_EQ(world.player.Ammo, 18);
}

TEST_F(PickupsTest, AChestGivesEachItemFromZeroToSeven) {
    // The random sequence is started twice: once to work out the three gifts, once for the chest
    // to draw the same numbers. A fraction of 0.5 gives floor(4.0) = 4. Put also runs after the
    // second reset, so spawning must draw nothing or the results would shift.
    ResetRandom();
    std::vector<int> expected;
    for (int i = 0; i < 3; ++i)
        expected.push_back(static_cast<int>(std::floor(8.0 * RandomFraction())));
    ResetRandom();
    GetBonus(world, Put(oc_chest));
    // The order matters: first draw bolts, second nukes, third potions. At most 7 each, they stay
    // under the limit of 9.
    EXPECT_EQ((std::vector<int>{world.player.Bolts, world.player.Nukes, world.player.Potions}),
              expected);
}

TEST_F(PickupsTest, AWarpGateMovesToItsPartnerAndDoesNotWarpBack) {
    const int gate = Put(oc_warpgate, 2, 1);
    Put(oc_warpgate, 4, 2); // the same amount: the partner
    PlacePlayerOn(2, 1);
    EXPECT_EQ(world.player.camera.TileX, 4);
    EXPECT_EQ(world.player.camera.TileY, 2);
    EXPECT_EQ(services.fadeOuts, 1);
    EXPECT_EQ(services.fadeIns, 1);
    EXPECT_FALSE(Taken(gate));
    // Standing on the partner does not warp back; stepping off clears the lock.
    CheckTile(world);
    // A warp back would have made this 2 and returned the player to column 2.
    EXPECT_EQ(services.fadeOuts, 1);
    EXPECT_EQ(world.player.camera.TileX, 4);
    PlacePlayerOn(5, 2);
    EXPECT_FALSE(world.player.WarpLock);
}

} // namespace
} // namespace velmora
