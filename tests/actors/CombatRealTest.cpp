// The player's weapons and pick-ups on the shareware set through the real
// engine's play loop, headless (14 ms a pass), from a fixed point of the
// program's random sequence.
#include "actors/modActors.h"
#include "app/GameStateJson.h"
#include "core/modGlobal.h"
#include "tests/support/EngineHarness.h"
#include "world/Definitions.h"
#include "world/modPickups.h"
#include "world/modStaticObjects.h"
#include "world/modPlayer.h"

#include <gtest/gtest.h>
#include <memory>

namespace velmora {
namespace {

constexpr char kSet[] = "wolf3d-shareware-1.4";
constexpr int kSpace = 57; // Fire by default
constexpr int kKey1 = 2;
constexpr int kUp = 200;

// The harness starts with its default options. The random sequence is reset last, after the
// fade-in pass, so the rolls of each test begin at the same point whatever that pass drew.
std::unique_ptr<test::EngineHarness> StartFirstMap(const std::string& folder,
                                                   const std::string& script) {
    auto h = std::make_unique<test::EngineHarness>(folder, script);
    h->RunPasses(1); // the fade-in
    h->World().player.GodMode = true; // the guards shoot back
    ResetRandom();
    return h;
}

// The position and angle have to be written before SetCamera, which works from them. Moving the
// player here does not by itself pick anything up; StepOnto adds the cell check for that.
void Place(World& world, float x, float y, int angle) {
    Camera& c = world.player.camera;
    c.PosX = x;
    c.PosY = y;
    c.Angle = angle;
    SetCamera(world);
}

// The first live guard of the map in slot order.
int FirstGuard(const World& world) {
    // Actor slots run from 1 to Count() inclusive, which leaves 0 free to mean that no guard was
    // found.
    for (int s = 1; s <= world.actors.Count(); ++s) {
        const Actor& a = world.actors.Actors[s];
        if (world.definition->Classes[a.Class].Name == "Guard" && a.HitPoints > 0)
            return s;
    }
    return 0;
}

// Stands the player `cells` north of the actor, facing it (south).
void FaceFromNorth(World& world, int slot, float cells) {
    const Actor& a = world.actors.Actors[slot];
    // Y grows southwards, so subtracting goes north, and angle 270 looks south: with a guard at Y
    // 10.5 and 2 cells, the player stands at 8.5.
    Place(world, a.X, a.Y - cells, 270);
}

// A count rather than a yes or no, because a clip may fall on a cell that already holds something;
// the callers compare it with the count from before. Static slots start at 0, unlike actor slots,
// and a Sprite of -1 marks one that is gone.
int StaticsAt(const World& world, int x, int y) {
    int n = 0;
    for (int s = 0; s < world.statics.StaticCount; ++s) {
        const StaticObject& o = world.statics.Objects[s];
        n += o.Sprite != -1 && o.CellX == x && o.CellY == y ? 1 : 0;
    }
    return n;
}

TEST(ShareWareCombat, ThePistolKillsTheFirstGuardAndItsClipIsPickedUp) {
    VELMORA_REQUIRE_GAMEDATA(folder, kSet);
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    auto h = StartFirstMap(folder, script);
    World& world = h->World();
    const int guard = FirstGuard(world);
    ASSERT_NE(guard, 0);
    // The cell is noted before the fight and the clip is looked for there afterwards, so the test
    // relies on the guard dropping it in the cell where it first stood.
    const int gx = world.actors.Actors[guard].TileX;
    const int gy = world.actors.Actors[guard].TileY;
    FaceFromNorth(world, guard, 2.0f);
    ASSERT_EQ(world.player.CurrentWeapon, 1) << "the pistol in hand";
    const int ammoBefore = world.player.Ammo;
    const int staticsBefore = StaticsAt(world, gx, gy);
    int shots = 0;
    // Bounded by the ammunition, so a guard that will not die fails the expectations below instead
    // of looping for ever.
    while (world.counters.KillCount == 0 && shots < ammoBefore) {
        h->Tap(kSpace);
        // 40 passes of 14 ms are 560 ms. The attack must be over before the next tap, or that tap
        // fires nothing and the count of one round a shot goes wrong.
        h->RunPasses(40); // the four frames of the attack
        ++shots;
        // The guard may sidestep once it is hit. Following its X while keeping the player's own Y
        // holds the line of fire straight south.
        Place(world, world.actors.Actors[guard].X, world.player.camera.PosY, 270);
    }
    EXPECT_EQ(world.counters.KillCount, 1);
    EXPECT_LE(world.actors.Actors[guard].HitPoints, 0);
    EXPECT_EQ(world.player.Ammo, ammoBefore - shots) << "one round a shot";
    EXPECT_GT(world.player.Score, 0);
    ASSERT_EQ(StaticsAt(world, gx, gy), staticsBefore + 1) << "the guard's clip on the floor";

    // Walking over it: ammunition up, and never past the maximum.
    const int maxAmmo = Amount(world, amtMaxAmmo);
    // One round short of the maximum, so a clip worth more than one round would overshoot if the
    // total were not capped.
    world.player.Ammo = maxAmmo - 1;
    // The middle of the cell just north of the clip: for a clip in row 20 the player starts at Y
    // 19.5 and has to walk south into the cell.
    Place(world, static_cast<float>(gx) + 0.5f, static_cast<float>(gy) - 0.5f, 270);
    h->Press(kUp);
    h->RunUntil([&] { return StaticsAt(world, gx, gy) == staticsBefore; }, 100);
    h->Release(kUp);
    EXPECT_EQ(StaticsAt(world, gx, gy), staticsBefore);
    EXPECT_EQ(world.player.Ammo, maxAmmo);
}

TEST(ShareWareCombat, HeldFireRepeatsTheMachineGunUntilTheAmmunitionRunsOut) {
    VELMORA_REQUIRE_GAMEDATA(folder, kSet);
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    auto h = StartFirstMap(folder, script);
    World& world = h->World();
    // Giving the weapon also puts it in the player's hand, which the next line makes sure of
    // before the rounds are counted.
    GiveWeapon(world, 2);
    ASSERT_EQ(world.player.CurrentWeapon, 2);
    world.player.Ammo = 5;
    // Into a corner of the start room, away from every actor.
    Place(world, world.player.camera.PosX, world.player.camera.PosY, 180);
    // Pressed and not tapped: the key stays down over all five rounds, so the repeat comes from
    // the weapon and not from new presses.
    h->Press(kSpace);
    h->RunUntil([&] { return world.player.Ammo == 0; }, 200);
    EXPECT_EQ(world.player.Ammo, 0) << "one press, five rounds";
    EXPECT_EQ(world.player.PlayerState, kPlayerAttacking) << "held fire keeps the attack going";
    // The key has to come up before the wait, since held fire keeps the player in the attacking
    // state even with no rounds left.
    h->Release(kSpace);
    h->RunUntil([&] { return world.player.PlayerState == kPlayerNormal; }, 50);
    EXPECT_EQ(world.player.CurrentWeapon, 0) << "the knife once the rounds are gone";
    // The choice is stored apart from the weapon in hand: CurrentWeapon drops to the knife while
    // ChosenWeapon remembers the machine gun for when there are rounds again.
    EXPECT_EQ(world.player.ChosenWeapon, 2);
    // Selection keys do nothing without ammunition; ammunition brings the
    // chosen weapon back.
    h->Tap(kKey1 + 1);
    h->RunPasses(2);
    EXPECT_EQ(world.player.CurrentWeapon, 0);
    GiveAmmo(world, 4);
    EXPECT_EQ(world.player.CurrentWeapon, 2);
}

TEST(ShareWareCombat, TheKnifeReachesACellAndAHalf) {
    VELMORA_REQUIRE_GAMEDATA(folder, kSet);
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    struct Case {
        float cells;
        bool hits;
    };
    // The two distances lie on either side of 1.5 cells. Each case starts the map again, so a
    // guard hurt or woken in one does not affect the other.
    for (const Case c : {Case{1.6f, false}, Case{1.2f, true}}) {
        SCOPED_TRACE(c.cells);
        auto h = StartFirstMap(folder, script);
        World& world = h->World();
        const int guard = FirstGuard(world);
        h->Tap(kKey1);
        h->RunPasses(1);
        ASSERT_EQ(world.player.CurrentWeapon, 0);
        FaceFromNorth(world, guard, c.cells);
        const int hp = world.actors.Actors[guard].HitPoints;
        h->Tap(kSpace);
        h->RunPasses(2);
        // Proves that the knife was really swung; without it the 1.6 case would also pass if the
        // tap had been ignored.
        ASSERT_EQ(world.player.PlayerState, kPlayerAttacking);
        h->RunUntil([&] { return world.player.PlayerState == kPlayerNormal; }, 60);
        EXPECT_EQ(world.actors.Actors[guard].HitPoints < hp, c.hits);
    }
}

// The first static of the object class lying in the level, or -1.
int FirstOfClass(const World& world, int objectClass) {
    const GameDefinition& game = *world.definition;
    for (int s = 0; s < world.statics.StaticCount; ++s) {
        const StaticObject& o = world.statics.Objects[s];
        // An object reaches its class in two steps, from its definition to the type and from the
        // type to the class. The sprite test comes first, so a slot whose static is gone is not
        // looked up.
        if (o.Sprite != -1 && game.ObjectTypes[game.ObjectDefs[o.ObjectIndex].Type].Class == objectClass)
            return s;
    }
    return -1;
}

// Stands the player in the static's cell (the cell check after a step).
void StepOnto(test::EngineHarness& h, int slot) {
    World& world = h.World();
    const StaticObject& o = world.statics.Objects[slot];
    Place(world, o.X, o.Y, 0);
    // Place puts the player in the cell without a step, so the check that picks things up is
    // called by hand.
    CheckTile(world);
    h.RunPasses(1);
}

TEST(ShareWareCombat, FirstAidTreasureAndAnExtraLifeOnTheFirstMap) {
    VELMORA_REQUIRE_GAMEDATA(folder, kSet);
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    auto h = StartFirstMap(folder, script);
    World& world = h->World();
    Player& player = world.player;

    const int aid = FirstOfClass(world, oc_health);
    ASSERT_GE(aid, 0);
    // At full health the first aid has to be refused. The same object is then still there for the
    // second try at 50.
    player.Health = Amount(world, amtMaxHealth);
    StepOnto(*h, aid);
    EXPECT_NE(world.statics.Objects[aid].Sprite, -1) << "first aid at full health stays";
    player.Health = 50;
    StepOnto(*h, aid);
    EXPECT_EQ(world.statics.Objects[aid].Sprite, -1);
    // Just more than before, as the amount healed is set by the script.
    EXPECT_GT(player.Health, 50);

    const int treasure = FirstOfClass(world, oc_treasure);
    ASSERT_GE(treasure, 0);
    const int score = player.Score;
    const int found = world.counters.TreasureFound;
    EXPECT_GT(world.counters.TreasureTotal, 0);
    StepOnto(*h, treasure);
    EXPECT_EQ(world.counters.TreasureFound, found + 1);
    EXPECT_GT(player.Score, score);
    EXPECT_EQ(GameStateJson(world)["treasure"], found + 1);

    // The shipped script's extra life, dropped where the player stands.
    const int lives = player.Lives;
    // There is no break in the loop, so if several types are extra lives the last one is used.
    int lifeType = -1;
    for (int t = 0; t < static_cast<int>(world.definition->ObjectTypes.size()); ++t)
        if (world.definition->ObjectTypes[t].Class == oc_life)
            lifeType = t;
    ASSERT_GE(lifeType, 0);
    PlaceItemType(world, lifeType, player.camera.TileX, player.camera.TileY);
    // The player is already standing in the cell and takes no step, so the pick-up has to be asked
    // for.
    CheckTile(world);
    EXPECT_EQ(player.Lives, lives + 1);
    // An extra life also fills the health up to the maximum.
    EXPECT_EQ(player.Health, Amount(world, amtMaxHealth));
}

TEST(ShareWareCombat, TheExitElevatorEndsTheLevelWithItsCountsInTheState) {
    VELMORA_REQUIRE_GAMEDATA(folder, kSet);
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    auto h = StartFirstMap(folder, script);
    World& world = h->World();
    const LevelMap& map = world.map;
    // A floor cell west of an elevator switch: stand there facing east.
    int sx = -1;
    int sy = -1;
    // Cells are numbered row by row: in a map 64 wide, cell 130 is x 2, y 2. The scan ends at the
    // first match, when sx is no longer negative.
    for (int cell = 0; cell < map.CellCount() && sx < 0; ++cell) {
        const int x = cell % map.MapWidth;
        // With x above 0 the cell before it is the western neighbour; at x 0 it would be the last
        // cell of the row above. A Blocker of 0 means the player can stand there.
        if (map.TileCode[cell] == kElevatorSwitch && x > 0 && map.Blocker[cell - 1] == 0) {
            sx = x;
            sy = cell / map.MapWidth;
        }
    }
    ASSERT_GE(sx, 0);
    StepOnto(*h, FirstOfClass(world, oc_treasure)); // something to count
    // Half a cell west of the switch's edge is the middle of the neighbouring cell: for a switch
    // at x 10 the player stands at 9.5, and angle 0 looks east at it.
    Place(world, static_cast<float>(sx) - 0.5f, static_cast<float>(sy) + 0.5f, 0);
    constexpr int kUse = 29; // LControl by default
    h->Tap(kUse);
    h->RunPasses(5);
    EXPECT_EQ(world.playState, kCompleted);
    const auto state = GameStateJson(world);
    EXPECT_EQ(state["level_done"], true);
    // Exactly the one treasure stepped on above; the move to the elevator is a jump, so nothing is
    // collected on the way.
    EXPECT_EQ(state["treasure"], 1);
    EXPECT_EQ(state["treasure_total"], world.counters.TreasureTotal);
    EXPECT_EQ(state["kill_total"], world.counters.KillTotal);
    EXPECT_EQ(state["kills"], 0);
}

} // namespace
} // namespace velmora
