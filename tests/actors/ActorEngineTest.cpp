// The actor engine on small hand-built levels: the state machine's timing,
// spawns, damage and death, and the actors the shareware set does not have
// (ghosts, bouncers, morphing and dormant actors, the victory run).
#include "tests/actors/ActorFixture.h"
#include "world/modStaticObjects.h"

#include <cmath>

namespace velmora {
namespace {

using test::ActorLevel;
using test::FixtureScript;
using test::Script;

// The common opponent of these tests, with 25 hit points at every difficulty. It sets neither
// patrolspeed nor chasespeed, so the speed checks below see the defaults. Its clip and gun are
// names that kArsenal defines, and the 20 tics of its first s_path state are the upper bound in
// the patrol test.
const std::string kGuard = Script({"actor Guard",
                                   "spawnstand gd_baby 108",
                                   "spawnpatrol gd_baby 112",
                                   "spawndead 124",
                                   "hitpoints 25 25 25 25",
                                   "reactiontime 64",
                                   "dropitem clip",
                                   "dropweapon gun",
                                   "addsound as_sight 1",
                                   "addsound as_shoot 2",
                                   "addsound as_death 3",
                                   "addstate s_stand 0 true 0 T_Stand",
                                   "addstate s_path 8 true 20 T_Path",
                                   "addstate s_path 8 true 5",
                                   "addstate s_pain 16 false 10",
                                   "addstate s_shoot 17 false 20",
                                   "addstate s_shoot 18 false 20 A_Shoot",
                                   "addstate s_shoot 19 false 20",
                                   "addstate s_chase 8 true 10 T_Chase",
                                   "addstate s_chase 8 true 3",
                                   "addstate s_die 20 false 15 A_DeathScream",
                                   "addstate s_die 21 false 15",
                                   "addstate s_dead 22 false 0",
                                   "end"});

// No routines: only the state machine's timing moves it.
const std::string kClock = Script(
    {"actor Clock", "spawnstand gd_baby 140", "addstate s_stand 0 false 7",
     "addstate s_pain 1 false 10", "addstate s_shoot 2 false 5", "addstate s_shoot 3 false 6",
     "addstate s_bite 4 false 9", "addstate s_tired 5 false 11", "addstate s_chase 6 false 20",
     "addstate s_chase 7 false 30", "addstate s_die 8 false 12", "addstate s_dead 9 false 0",
     "end"});

// The weapons and object types the drops need: the gun is weapon 2.
const std::string kArsenal =
    Script({"weapon Knife", "initialframe 90", "attackinfo 1 6 at_none", "end", "weapon Pistol",
            "initialframe 91", "attackinfo 1 6 at_none", "end", "weapon Gun", "initialframe 92",
            "attackinfo 1 6 at_none", "end", "objects", "addtype clip oc_ammo 8",
            "addtype gun oc_weapon 3", "addobject 49 40 clip", "addobject 50 41 gun", "end"});

// Walls around a floor of 7 by 4 cells, x from 1 to 7 and y from 1 to 4. The centre of cell (2, 2)
// is the position (2.5, 2.5).
const std::vector<std::string> kRoom = {
    "#########", "#.......#", "#.......#", "#.......#", "#.......#", "#########",
};

// Puts kArsenal first, so that the weapons and object types are defined before an actor block
// names them as drops.
std::string WithArsenal(const std::vector<std::string>& blocks) {
    std::vector<std::string> all{kArsenal};
    all.insert(all.end(), blocks.begin(), blocks.end());
    return FixtureScript(all);
}

// Runs the actor in 1 ms passes until done() holds; returns the passes.
template <typename Done> int MsUntil(ActorLevel& level, int slot, Done done, int limit = 20000) {
    // The condition is asked before each pass, so one that already holds gives 0. A state that
    // does not end gives limit, which makes the test's comparison fail instead of hanging it. Only
    // the actor in slot is advanced.
    int ms = 0;
    while (!done() && ms < limit) {
        DoActor(level.world, slot, 1);
        ++ms;
    }
    return ms;
}

// Passes are whole milliseconds while Duration is a float, so the expected times are rounded
// through here.
int Ms(float duration) {
    return RoundEven(duration);
}

// Clock has no routines, so nothing but elapsed time can change its state. Each entry list must
// last exactly the sum of its durations. The first chase state, entered when that list runs out,
// must last twice its own, and the second chase state once.
TEST(ActorStateMachine, AStateReachedInsideTheAdvanceLastsTwiceItsDuration) {
    struct Case {
        int entry;
        const char* name;
    };
    for (const Case c : {Case{s_stand, "stand"}, Case{s_pain, "pain"}, Case{s_shoot, "shoot"},
                         Case{s_bite, "bite"}, Case{s_tired, "tired"}}) {
        SCOPED_TRACE(c.name);
        ActorLevel level(WithArsenal({kClock}), kRoom);
        const int slot = SpawnStand(level.world, level.Class("Clock"), 2, 2, 0);
        // This enters the list directly and not from inside an advance, so the entry state is not
        // doubled.
        SetState(level.world, slot, c.entry);
        // Rounded state by state and not as one sum, because each state has its own whole
        // time-out: the shoot list is Ms of 5 tics plus Ms of 6 tics.
        int entryMs = 0;
        for (const ActorState& s : level.game.Classes[level.Class("Clock")].States[c.entry])
            entryMs += Ms(s.Duration);
        const int inEntry = MsUntil(level, slot, [&] { return level.A(slot).Slot == s_chase; });
        EXPECT_EQ(inEntry, entryMs);
        const float chase = level.game.Classes[level.Class("Clock")].States[s_chase][0].Duration;
        const int inFirstChase =
            MsUntil(level, slot, [&] { return level.A(slot).StateIndex == 1; });
        // The float duration and its rounded time-out are added before the last rounding. A
        // duration of 100.3 would give 100.3 + 100 = 200.3, so 200 passes.
        EXPECT_EQ(inFirstChase, RoundEven(chase + static_cast<float>(Ms(chase))));
        // Rounding is off by at most half a millisecond and counts twice here, hence the tolerance
        // of 1.
        EXPECT_NEAR(inFirstChase, 2.0f * chase, 1.0f);
        // The second chase state, reached by the plain advance, lasts once.
        const int inSecond = MsUntil(level, slot, [&] { return level.A(slot).StateIndex == 0; });
        // The chase list starts again at index 0 after its last state, so the wait above ended
        // just when the second state ran out.
        EXPECT_EQ(inSecond,
                  Ms(level.game.Classes[level.Class("Clock")].States[s_chase][1].Duration));
    }
}

// The three shoot states last 2 tics each, so one pass of 200 ms goes through all of them. Each
// plays a sound of its own, and the recorded order shows that no action was skipped or run out of
// turn.
TEST(ActorStateMachine, OneLongPassRunsEveryExpiredStatesActionInOrder) {
    const std::string chorus =
        Script({"actor Chorus", "spawnstand gd_baby 140", "addsound as_slurpie 11",
                "addsound as_breath 12", "addsound as_death 13", "addstate s_stand 0 false 0",
                "addstate s_shoot 1 false 2 A_Slurpie", "addstate s_shoot 2 false 2 A_Breathing",
                "addstate s_shoot 3 false 2 A_DeathScream", "addstate s_chase 4 false 50",
                "addstate s_die 5 false 1", "addstate s_dead 6 false 0", "end"});
    ActorLevel level(WithArsenal({chorus}), kRoom);
    const int slot = SpawnStand(level.world, level.Class("Chorus"), 2, 2, 0);
    SetState(level.world, slot, s_shoot);
    DoActor(level.world, slot, 200);
    EXPECT_EQ(level.services.sounds, (std::vector<int>{11, 12, 13}));
    EXPECT_EQ(level.A(slot).Slot, s_chase);
    // The chase state replaced what was left of the 200 ms, and doubled.
    const float chase = level.game.Classes[level.Class("Chorus")].States[s_chase][0].Duration;
    // Had the rest of the 200 ms been taken off the new state, TicCount would be below the doubled
    // chase time.
    EXPECT_EQ(level.A(slot).TicCount, RoundEven(chase + static_cast<float>(Ms(chase))));
}

// The first time-out of a patrol varies from spawn to spawn, so that guards do not walk in step. A
// duration of 0 means that the state does not run out, and it gets no varied start.
TEST(ActorStateMachine, PatrolsStartOutOfStepAndZeroDurationsStay) {
    const std::string walker =
        Script({"actor Walker", "spawnpatrol gd_baby 150", "spawnstand gd_baby 154",
                "addstate s_stand 0 false 0", "addstate s_path 1 false 0 T_Path",
                "addstate s_shoot 2 false 5", "addstate s_chase 3 false 5",
                "addstate s_die 4 false 5", "addstate s_dead 5 false 0", "end"});
    ActorLevel level(WithArsenal({kGuard, walker}), kRoom);
    std::set<int> firstTimeOuts;
    // Forty guards share six cells, which does not matter because only the fresh time-out of each
    // is read.
    for (int i = 0; i < 40; ++i) {
        const int slot = SpawnPatrol(level.world, level.Class("Guard"), 1 + i % 6, 2, 0);
        const int t = level.A(slot).TicCount;
        EXPECT_GE(t, 1);
        // The 20 is the duration in tics of Guard's first s_path state and must change with it.
        EXPECT_LE(t, Ms(20 * MillisecondsPerTic));
        firstTimeOuts.insert(t);
    }
    // The exact spread is left open; more than ten different values out of forty rule out a fixed
    // start.
    EXPECT_GT(firstTimeOuts.size(), 10u);
    const int walker1 = SpawnPatrol(level.world, level.Class("Walker"), 3, 3, 8);
    EXPECT_EQ(level.A(walker1).TicCount, 0);
    const int stander = SpawnStand(level.world, level.Class("Walker"), 5, 3, 0);
    // Ten seconds in all, during which the zero duration must not once be taken as expired.
    for (int i = 0; i < 100; ++i)
        DoActor(level.world, stander, 100);
    EXPECT_EQ(level.A(stander).Slot, s_stand);
    EXPECT_EQ(level.A(stander).StateIndex, 0);
}

// Both runs are alike except for playingPasses, so subtracting one from the other cancels the
// normal dying time and leaves only the wait for the scream.
TEST(ActorStateMachine, FinishDeathScreamHoldsTheDyingStatesWhileTheScreamPlays) {
    const std::string screamer =
        Script({"actor Screamer", "spawnstand gd_baby 140", "finishdeathscream",
                "addsound as_death 9", "addstate s_stand 0 false 0", "addstate s_shoot 1 false 5",
                "addstate s_chase 2 false 5", "addstate s_die 3 false 5 A_DeathScream",
                "addstate s_die 4 false 5", "addstate s_dead 5 false 0", "end"});
    int dying[2] = {0, 0};
    for (int playing = 0; playing < 2; ++playing) {
        ActorLevel level(WithArsenal({screamer}), kRoom);
        const int slot = SpawnStand(level.world, level.Class("Screamer"), 2, 2, 0);
        KillActor(level.world, slot);
        // This is 0 in the first run, which must not wait at all, and 3 in the second, which must
        // repeat one dying state three times.
        level.services.playingPasses = playing * 3;
        dying[playing] = MsUntil(level, slot, [&] { return level.A(slot).Slot == s_dead; });
    }
    // The second state (not the scream's) runs three more times.
    EXPECT_EQ(dying[1] - dying[0], 3 * Ms(5 * MillisecondsPerTic));
}

// Three kinds of spawn share one level: the standing and the patrolling guard count towards
// KillTotal, the dead one does not.
TEST(ActorSpawns, DifficultyHitPointsKillTotalAndBlocker) {
    ActorLevel level(WithArsenal({kGuard}), kRoom);
    // The script gives 25 at every difficulty, which would hide a wrong index. With these values
    // and Difficulty 2, a result of 7 shows that the third entry was used.
    level.game.Classes[level.Class("Guard")].HitPoints = {5, 6, 7, 8};
    level.world.player.Difficulty = 2;
    const int stand = SpawnStand(level.world, level.Class("Guard"), 2, 2, 4);
    const int patrol = SpawnPatrol(level.world, level.Class("Guard"), 4, 3, 6);
    const int dead = SpawnDead(level.world, level.Class("Guard"), 6, 1);
    const LevelMap& map = level.world.map;
    EXPECT_EQ(level.A(stand).HitPoints, 7);
    EXPECT_EQ(level.world.counters.KillTotal, 2);
    // An actor marks its cell with its negated slot number.
    EXPECT_EQ(map.Blocker[map.Cell(2, 2)], -stand);
    // The patrol walks into the next cell southwards from the start.
    EXPECT_EQ(level.A(patrol).TileY, 4);
    // TileY is the cell being walked to and Y the place where the actor still is: it stands at the
    // centre of row 3 and has claimed row 4.
    EXPECT_FLOAT_EQ(level.A(patrol).Y, 3.5f);
    EXPECT_EQ(map.Blocker[map.Cell(4, 4)], -patrol);
    // Speeds are written in 65536ths; 512 is what a patrol gets without a patrolspeed line.
    EXPECT_FLOAT_EQ(level.A(patrol).Speed, 512.0f / 65536.0f);
    EXPECT_EQ(level.A(dead).Slot, s_dead);
    // Compared as a whole and not bit by bit, so a dead spawn may carry no other flag, such as
    // kActorShootable.
    EXPECT_EQ(level.A(dead).Flags, kActorNonMark);
    EXPECT_EQ(map.Blocker[map.Cell(6, 1)], -dead);
    // Spawns in a loaded game must leave the total alone, so one more guard keeps it at 2.
    level.world.loadedGame = true;
    SpawnStand(level.world, level.Class("Guard"), 6, 3, 0);
    EXPECT_EQ(level.world.counters.KillTotal, 2);
}

// An actor on an ambush cell is marked, and the cell's code gives way to the area of a neighbour.
// A cell with no such neighbour keeps the ambush code.
TEST(ActorSpawns, AnAmbushCellTakesTheFirstNeighbourAreaAndMarksTheActor) {
    ActorLevel level(WithArsenal({kGuard}), {
                                                "#######",
                                                "#.#####",
                                                "#c.####",
                                                "#######",
                                            });
    LevelMap& map = level.world.map;
    // (1, 2): east floor of area 0, north area 0, west wall; (1, 1) has
    // only walls and the ambush cell below it.
    map.SetPlaneValue(0, map.Cell(1, 2), kAmbushCode);
    map.SetPlaneValue(0, map.Cell(1, 1), kAmbushCode);
    map.SetPlaneValue(0, map.Cell(1, 0), 1);
    // At this spawn only the cell to the east offers an area: the one to the north holds the
    // ambush code itself, and west and south are walls.
    const int a = SpawnStand(level.world, level.Class("Guard"), 1, 2, 0);
    EXPECT_EQ(map.Plane0At(1, 2), kFirstAreaCode);
    EXPECT_TRUE(level.A(a).Flags & kActorAmbush);
    EXPECT_TRUE(level.A(a).Flags & kActorShootable);
    EXPECT_EQ(level.A(a).Area, 0);
    // The first spawn turned (1, 2) into floor. It has to become a wall, or (1, 1) would find an
    // area to the south.
    map.SetPlaneValue(0, map.Cell(1, 2), 1);
    SpawnStand(level.world, level.Class("Guard"), 1, 1, 2);
    EXPECT_EQ(map.Plane0At(1, 1), kAmbushCode);
}

// The first hit finds the guard unaware, so 7 counts as 14 and 25 drops to 11. That hit also sets
// kActorAttackMode, so the second 7 counts once and leaves 4.
TEST(ActorDamage, DoubleBeforeNoticingThenPainAndDeathWithDrops) {
    ActorLevel level(WithArsenal({kGuard}), kRoom);
    const int guard = SpawnStand(level.world, level.Class("Guard"), 3, 2, 0);
    DamageActor(level.world, guard, 7);
    EXPECT_EQ(level.A(guard).HitPoints, 11);
    EXPECT_EQ(level.A(guard).Slot, s_pain);
    EXPECT_TRUE(level.A(guard).Flags & kActorAttackMode);
    EXPECT_EQ(level.services.sounds, std::vector<int>{1}); // the sight sound
    DamageActor(level.world, guard, 7);
    EXPECT_EQ(level.A(guard).HitPoints, 4);
}

// The gun is weapon 2, so the switch lies between 1 and 2: below it the gun is dropped, with
// sprite 41, and from there on the clip, with sprite 40.
TEST(ActorDamage, AGunIsDroppedOnlyWhileThePlayerLacksIt) {
    struct Case {
        int bestWeapon;
        int droppedSprite;
    };
    for (const Case c : {Case{0, 41}, Case{1, 41}, Case{2, 40}, Case{3, 40}}) {
        SCOPED_TRACE(c.bestWeapon);
        ActorLevel level(WithArsenal({kGuard}), kRoom);
        level.world.player.BestWeapon = c.bestWeapon;
        const int guard = SpawnStand(level.world, level.Class("Guard"), 3, 2, 0);
        level.A(guard).X = 4.2f; // killed while walking into the next cell
        KillActor(level.world, guard);
        const StaticObject& drop = level.world.statics.Objects[0];
        // Guard has both a dropitem and a dropweapon, but only one object may appear.
        EXPECT_EQ(level.world.statics.StaticCount, 1);
        EXPECT_EQ(drop.Sprite, test::kFirstSprite + c.droppedSprite);
        // The drop lies in the cell that X points to, 4, and not in cell 3 where the guard was
        // spawned.
        EXPECT_EQ(drop.CellX, 4);
        EXPECT_EQ(drop.Flags, kStaticPickup);
        EXPECT_EQ(level.world.counters.KillCount, 1);
        EXPECT_EQ(level.world.player.Score, 100);
        // The mask leaves the other flags open: the body must have lost kActorShootable and gained
        // kActorNonMark.
        EXPECT_EQ(level.A(guard).Flags & (kActorShootable | kActorNonMark), kActorNonMark);
    }
}

// The morph is a second actor and not a change to the first, which keeps its slot and ends in
// s_dead.
TEST(ActorMorph, TheDyingClassIsReplacedByItsMorphClassWhenItsDyingStatesEnd) {
    const std::string morpher = Script(
        {"actor Morpher", "spawnstand gd_baby 232", "morphactor Guard", "hitpoints 3 3 3 3",
         "addstate s_stand 0 false 0", "addstate s_shoot 1 false 5", "addstate s_chase 2 false 5",
         "addstate s_die 3 false 5", "addstate s_dead 4 false 0", "end"});
    ActorLevel level(WithArsenal({kGuard, morpher}), kRoom);
    level.Player(6.5f, 3.5f);
    const int slot = SpawnStand(level.world, level.Class("Morpher"), 2, 2, 0);
    // Turned after the spawn, so that the direction checked on the morph has to come from the
    // dying actor.
    level.A(slot).Dir = kDirSouth;
    DamageActor(level.world, slot, 100);
    // Still one actor: the Guard must not appear at the moment of the kill but only once the s_die
    // state is over.
    EXPECT_EQ(level.world.actors.Count(), 1);
    MsUntil(level, slot, [&] { return level.A(slot).Slot == s_dead; });
    ASSERT_EQ(level.world.actors.Count(), 2);
    const Actor& morph = level.A(2);
    EXPECT_EQ(morph.Class, level.Class("Guard"));
    EXPECT_EQ(morph.Slot, s_chase);
    // The hit points come from Guard's own script and not from the 3 of the class that died.
    EXPECT_EQ(morph.HitPoints, 25);
    EXPECT_EQ(morph.TileX, 2);
    EXPECT_EQ(morph.Dir, kDirSouth);
    EXPECT_TRUE(morph.Flags & kActorShootable);
    // 1536 is the chase speed of a class without a chasespeed line.
    EXPECT_FLOAT_EQ(morph.Speed, 1536.0f / 65536.0f);
    // The Morpher and the Guard it turned into are both counted.
    EXPECT_EQ(level.world.counters.KillTotal, 2);
}

// Has a chase list and nothing else, so there is no stand list to wait in and no dying state to be
// shot into.
const std::string kGhost =
    Script({"actor Ghost", "ghost", "spawnstand gd_baby 224", "chasespeed 2000",
            "addstate s_chase 30 false 10 T_Chase", "end"});

TEST(ActorGhost, ChasesAtOnceUncountedAndHurtsOnContact) {
    ActorLevel level(WithArsenal({kGhost}), kRoom);
    level.Player(6.5f, 2.5f);
    const int ghost = SpawnStand(level.world, level.Class("Ghost"), 2, 2, 0);
    // Without a stand list the spawn goes straight into the chase.
    EXPECT_EQ(level.A(ghost).Slot, s_chase);
    EXPECT_EQ(level.A(ghost).Flags, kActorAmbush); // no dying states: not shootable
    EXPECT_EQ(level.world.counters.KillTotal, 0);
    // The cell stays unmarked, unlike the cell of a standing guard.
    EXPECT_EQ(level.world.map.Blocker[level.world.map.Cell(2, 2)], 0);
    // 43 ms are three whole tics: six points each pass of contact.
    ASSERT_TRUE(level.RunUntil([&] { return level.world.player.Health < 100; }, 43, 500));
    // RunUntil stops at the first pass that hurts, so the loss is that of a single pass: 3 tics at
    // 2 points each, 100 - 6 = 94.
    EXPECT_EQ(level.world.player.Health, 94);
    EXPECT_LE(std::fabs(level.A(ghost).X - 6.5f), 1.0f);
    EXPECT_EQ(level.world.player.LastAttacker, ghost);
}

const std::string kBouncer =
    Script({"actor Bouncer", "bouncer", "spawnpatrol gd_baby 228", "patrolspeed 3000",
            "addstate s_path 31 false 10 T_BouncePath", "end"});

// The corridor is one cell high with floor from x = 1 to 8, so the bouncer has to pass the player
// at 5.5 whenever it crosses from end to end.
TEST(ActorBouncer, TurnsAtWallsAndHitsOncePerContact) {
    ActorLevel level(WithArsenal({kBouncer}), {"##########", "#........#", "##########"});
    level.Player(5.5f, 1.5f);
    const int b = SpawnPatrol(level.world, level.Class("Bouncer"), 1, 1, kDirEast);
    EXPECT_FALSE(level.A(b).Flags & kActorShootable);
    // Counted although it cannot be shot, unlike the ghost.
    EXPECT_EQ(level.world.counters.KillTotal, 1);
    // A patrolling guard claims the cell it walks to; a bouncer must leave it free.
    EXPECT_EQ(level.world.map.Blocker[level.world.map.Cell(2, 1)], 0);
    std::vector<int> hits;
    std::set<int> dirs;
    int last = 100;
    int contacts = 0; // passes that brought the bouncer within reach
    bool inReach = false;
    for (int pass = 0; pass < 400; ++pass) {
        DoActors(level.world, 14);
        dirs.insert(level.A(b).Dir);
        const bool reach = std::fabs(level.A(b).X - 5.5f) <= 1.0f;
        // Counts the change from out of reach to within reach, not the passes spent there.
        contacts += reach && !inReach ? 1 : 0;
        inReach = reach;
        if (level.world.player.Health != last) {
            // Kept as the loss of each pass, so that two hits in one pass would show up as 50.
            hits.push_back(last - level.world.player.Health);
            last = level.world.player.Health;
        }
    }
    EXPECT_TRUE(dirs.count(kDirEast) && dirs.count(kDirWest));
    // At least two hits are needed to show that a later contact hurts again.
    ASSERT_GE(hits.size(), 2u);
    for (const int h : hits)
        EXPECT_EQ(h, 25);
    // One hit per contact, however many passes each contact lasts.
    EXPECT_EQ(static_cast<int>(hits.size()), contacts);
}

TEST(ActorDormant, WakesWhenThePlaceIsFreeIntoTheStandListsNextState) {
    // The number of stand states decides where the actor wakes: with two it goes on at index 1,
    // with one there is no next state and it starts to chase.
    auto sleeper = [](const std::string& name, int standStates) {
        std::vector<std::string> lines = {"actor " + name,
                                          "spawndead 236",
                                          "addstate s_dead 40 false 10 A_Dormant",
                                          "addstate s_shoot 1 false 5",
                                          "addstate s_chase 2 false 5",
                                          "addstate s_die 3 false 5"};
        lines.push_back("addstate s_stand 41 false 10");
        if (standStates == 2)
            lines.push_back("addstate s_stand 42 false 0");
        lines.push_back("end");
        return Script(lines);
    };
    ActorLevel level(WithArsenal({kGuard, sleeper("Sleeper", 2), sleeper("Short", 1)}), kRoom);
    const int slot = SpawnDead(level.world, level.Class("Sleeper"), 2, 2);
    // The player standing on it keeps it asleep.
    level.Player(2.9f, 2.5f);
    // A pass of 150 ms is longer than the 10 tics of the dormant state, about 143 ms, so the actor
    // gets a chance to wake in each pass and must stay asleep every time.
    for (int i = 0; i < 10; ++i)
        DoActor(level.world, slot, 150);
    EXPECT_EQ(level.A(slot).Slot, s_dead);
    // So does a shootable actor in the way.
    level.Player(7.5f, 4.5f);
    const int guard = SpawnStand(level.world, level.Class("Guard"), 2, 2, 0);
    for (int i = 0; i < 10; ++i)
        DoActor(level.world, slot, 150);
    EXPECT_EQ(level.A(slot).Slot, s_dead);
    // Takes the guard away by hand: it is no longer shootable and its mark is off the map, so the
    // very next pass must wake the sleeper.
    level.A(guard).Flags = 0;
    level.world.map.Blocker[level.world.map.Cell(2, 2)] = 0;
    DoActor(level.world, slot, 150);
    EXPECT_EQ(level.A(slot).Slot, s_stand);
    // State 0 of the stand list is passed over.
    EXPECT_EQ(level.A(slot).StateIndex, 1);
    EXPECT_EQ(level.A(slot).Dir, kDirNone);
    // It wakes as an actor that can be shot and is still in ambush.
    EXPECT_EQ(level.A(slot).Flags & (kActorAmbush | kActorShootable),
              kActorAmbush | kActorShootable);

    // Cell (6, 1) is empty and the player stands three rows away, so the first pass already wakes
    // this one.
    const int other = SpawnDead(level.world, level.Class("Short"), 6, 1);
    DoActor(level.world, other, 150);
    EXPECT_EQ(level.A(other).Slot, s_chase);
}

TEST(ActorVictoryRun, RunsFiveCellsNorthJumpsAndEndsTheGameWon) {
    // The state lines of a bjrun block have no true or false column, unlike those of an actor
    // block.
    const std::string run =
        Script({"bjrun", "addstate s_bjrun 50 10 T_BJRun", "addstate s_bjrun 51 10 T_BJRun",
                "addstate s_bjjump 52 14 T_BJJump", "addstate s_bjjump 53 14 A_BJYell",
                "addstate s_bjjump 54 14", "end"});
    ActorLevel level(WithArsenal({run}), {
                                             "###",
                                             "#.#",
                                             "#.#",
                                             "#.#",
                                             "#.#",
                                             "#.#",
                                             "#.#",
                                             "#.#",
                                             "#.#",
                                             "###",
                                         });
    level.Player(1.5f, 8.5f, 90);
    const int slot = SpawnVictoryRun(level.world);
    level.world.counters.VictoryActive = true;
    // The runner is no opponent and must not raise the number of kills to be made.
    EXPECT_EQ(level.world.counters.KillTotal, 0);
    // The player backs away northwards, turned to watch the run.
    auto pass = [&] {
        VictorySpin(level.world, 14);
        DoActors(level.world, 14);
    };
    // A thousand passes of 14 ms allow 14 seconds; a run that never reaches the jump then fails at
    // the check below instead of hanging the test.
    for (int i = 0; i < 1000 && level.A(slot).Slot != s_bjjump; ++i)
        pass();
    ASSERT_EQ(level.A(slot).Slot, s_bjjump);
    // The jump has to begin exactly at the centre of row 4, without running past it.
    EXPECT_FLOAT_EQ(level.A(slot).Y, 4.5f);
    for (int i = 0; i < 1000 && level.world.playState != kVictorious; ++i)
        pass();
    EXPECT_EQ(level.world.playState, kVictorious);
    EXPECT_LT(level.A(slot).Y, 4.5f); // the jump moves on slowly
}

} // namespace
} // namespace velmora
