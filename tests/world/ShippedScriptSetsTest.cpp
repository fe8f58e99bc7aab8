// The shipped scripts against the real data sets: whatever a map places, an
// actor drops or the player holds must exist in the set's files, and what
// the weapons fire must be on the set's maps to pick up.
#include "tests/world/RealLevel.h"

#include "data/modVGAGraph.h"
#include "data/modVSwap.h"
#include "script/ScriptDataLimits.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace velmora {
namespace {

// Cross-checks a script's definitions with the data files it is meant for. One parameterised test
// opens each set and works in three stages that must keep their order: the maps' info planes are
// scanned, which collects the actor classes placed and the object classes lying about; the actors'
// drops are checked and, for placed classes, added to that collection; the weapons come last,
// since ammunition is looked up in it. The sprite, picture and map loaders take no set as an
// argument, so the level has to be opened first.
struct ScriptSet {
    const char* folder;
    const char* script;
};

const ScriptSet kSets[] = {{"wolf3d-shareware-1.4", "WL1.zpk"}, {"sod-demo", "SDM.zpk"}};

// Info-plane codes that are not objects or actors: the player's starts,
// the patrol turn arrows, the push-wall marker and the victory cell.
bool IsMarkerCode(int v) {
    // The scan skips these codes before looking them up, so an object defined with one would go
    // unchecked.
    return (v >= 19 && v <= 22) || (v >= 90 && v <= 97) || v == kPushWallMarker ||
           v == kVictoryCell;
}

bool SpriteExists(const ScriptDataLimits& limits, int page) {
    // Pages run from the first up to, but not including, first plus count: with 100 and 50, page
    // 149 passes and 150 fails. A page in range must also load.
    if (page < limits.firstSpritePage || page >= limits.firstSpritePage + limits.spritePageCount)
        return false;
    IndexedPicture picture;
    return LoadSprite(page, picture);
}

bool PictureExists(const ScriptDataLimits& limits, int chunk) {
    if (chunk < limits.firstPictureChunk || chunk >= limits.firstPictureChunk + limits.pictureCount)
        return false;
    IndexedPicture picture;
    return LoadVGAGRAPHPicture(chunk, picture);
}

// The class a map code places at any difficulty, or -1.
int ClassPlacedBy(const GameDefinition& game, int v) {
    for (int c = FirstScriptClass; c < static_cast<int>(game.Classes.size()); ++c) {
        const ActorClass& actor = game.Classes[c];
        if (actor.IsProjectile)
            continue;
        // Zero or less means the class has no such code.
        if (actor.SpawnDead > 0 && v == actor.SpawnDead)
            return c;
        // A boss owns a single code, other actors four in a row: a SpawnStand of 200 claims 200 to
        // 203.
        const int span = actor.Boss ? 1 : 4;
        for (int d = 0; d < DifficultyCount; ++d) {
            for (int first : {actor.SpawnStand[d], actor.SpawnPatrol[d]}) {
                if (first > 0 && v >= first && v < first + span)
                    return c;
            }
        }
    }
    return -1;
}

// Why object type t cannot be picked up as its class says, or empty.
std::string PickupFault(const GameDefinition& game, int t) {
    // t is used as an index unchecked; the test asserts its range before each call.
    const ObjectType& type = game.ObjectTypes[t];
    const int amount = type.Amount;
    switch (type.Class) {
    case oc_lowhealth:
    case oc_health:
    case oc_ammo:
        return amount >= 1 ? "" : "heals or gives nothing";
    case oc_key:
        return amount >= 1 && amount <= 8 ? "" : "no key 1..8";
    case oc_treasure:
        return amount >= 1 ? "" : "is worth nothing";
    case oc_weapon:
        // Weapons are numbered from 1 here, so an amount equal to their count is still valid.
        return amount >= 1 && amount <= static_cast<int>(game.Weapons.size()) ? ""
                                                                              : "names no weapon";
    default:
        return type.Class >= 0 && type.Class <= ObjectClassLimit ? "" : "has no class";
    }
}

bool IsPickup(int objectClass) {
    return objectClass != oc_normal && objectClass != oc_solid;
}

// The first object definition of type t before the terminator, or -1.
int FirstObjectOfType(const GameDefinition& game, int t) {
    for (int k = 0; k < static_cast<int>(game.ObjectDefs.size()); ++k) {
        // Entries from the terminator on are ignored, even when one has the wanted type.
        if (game.ObjectDefs[k].MapCode == -1)
            break;
        if (game.ObjectDefs[k].Type == t)
            return k;
    }
    return -1;
}

std::vector<int> DropsOf(const ActorClass& actor) {
    std::vector<int> drops;
    // Type 0 is a valid drop; a negative value means none.
    for (int t : {actor.DropItem, actor.DropWeapon})
        if (t >= 0)
            drops.push_back(t);
    return drops;
}

class ShippedScriptSetTest : public ::testing::TestWithParam<ScriptSet> {};

TEST_P(ShippedScriptSetTest, ObjectsDropsAndWeaponsExistInTheSet) {
    VELMORA_REQUIRE_GAMEDATA(folder, GetParam().folder);
    test::RealLevel level;
    std::string error;
    ASSERT_TRUE(level.Open(folder, GetParam().script, 0, error)) << error;
    // With the fallback script the checks would say nothing about the shipped one.
    ASSERT_NE(level.scriptUsed, "minimal");
    const GameDefinition& game = level.game;
    const ScriptDataLimits limits = LoadedScriptDataLimits();
    ASSERT_FALSE(limits.egaDataSet);
    const int objectCount = static_cast<int>(game.ObjectDefs.size());
    const int typeCount = static_cast<int>(game.ObjectTypes.size());

    // Every map's info plane: objects exist and do what their class says;
    // note the classes placed and the object classes to be had.
    std::set<int> placedClasses;
    std::set<int> classesToPickUp;
    int mapsScanned = 0;
    for (const EpisodeDef& episode : game.Episodes) {
        for (int m = 0; m < static_cast<int>(episode.Maps.size()); ++m) {
            const int mapNumber = episode.FirstMap + m;
            LevelMap map;
            ASSERT_TRUE(LoadLevelMap(mapNumber, map)) << "map " << mapNumber;
            ++mapsScanned;
            const int plane = InfoPlaneIndex(false);
            for (int cell = 0; cell < map.CellCount(); ++cell) {
                const int v = map.PlaneValue(plane, cell);
                if (v <= 0 || IsMarkerCode(v))
                    continue;
                std::ostringstream where;
                where << "map " << mapNumber << " cell (" << cell % map.MapWidth << ", "
                      << cell / map.MapWidth << ") code " << v;
                // Objects are looked up before actors, so a code defined as both is checked as an
                // object and its class is not noted as placed.
                const int k = FindObjectDef(game, v);
                if (k < 0) {
                    const int c = ClassPlacedBy(game, v);
                    EXPECT_GE(c, 0) << where.str() << ": neither an object nor an actor";
                    if (c >= 0)
                        placedClasses.insert(c);
                    continue;
                }
                const ObjectDef& object = game.ObjectDefs[k];
                // With a count of 0 the object's one sprite is still checked; Sprite 50 with a
                // count of 3 checks pages 50 to 52.
                const int frames = std::max(1, object.FrameCount);
                for (int f = 0; f < frames; ++f)
                    EXPECT_TRUE(SpriteExists(limits, object.Sprite + f))
                        << where.str() << ": sprite page " << object.Sprite + f;
                // Fatal, because the type indexes ObjectTypes next.
                ASSERT_GE(object.Type, 0) << where.str();
                ASSERT_LT(object.Type, typeCount) << where.str();
                const int objectClass = game.ObjectTypes[object.Type].Class;
                EXPECT_EQ(PickupFault(game, object.Type), "") << where.str();
                if (object.PickupSound >= 0) {
                    EXPECT_TRUE(IsPickup(objectClass))
                        << where.str() << ": a pick-up sound on an object nobody takes";
                    EXPECT_LT(object.PickupSound, limits.soundCount) << where.str();
                }
                if (IsPickup(objectClass))
                    classesToPickUp.insert(objectClass);
            }
        }
    }
    // Without this a script with no episodes or maps would pass the scan unnoticed.
    EXPECT_GT(mapsScanned, 0);

    // Every actor class's drops: a type with an object whose sprite exists.
    for (int c = FirstScriptClass; c < static_cast<int>(game.Classes.size()); ++c) {
        // Classes that no map places are checked too, but their drops do not count as available
        // below.
        const ActorClass& actor = game.Classes[c];
        for (int t : DropsOf(actor)) {
            const std::string who = actor.Name + " drops type " + std::to_string(t);
            ASSERT_LT(t, typeCount) << who;
            // A drop is a type, but sprites belong to object definitions; the first definition of
            // the type supplies the one to check.
            const int k = FirstObjectOfType(game, t);
            ASSERT_GE(k, 0) << who << ": no object of that type";
            ASSERT_LT(k, objectCount);
            EXPECT_TRUE(SpriteExists(limits, game.ObjectDefs[k].Sprite)) << who;
            EXPECT_EQ(PickupFault(game, t), "") << who;
            EXPECT_TRUE(IsPickup(game.ObjectTypes[t].Class)) << who << ": cannot be taken";
            if (placedClasses.count(c))
                classesToPickUp.insert(game.ObjectTypes[t].Class);
        }
        // DropItem may be of any class that can be taken, DropWeapon must name a weapon. The loop
        // above has already asserted that the index is below typeCount.
        if (actor.DropWeapon >= 0) {
            EXPECT_EQ(game.ObjectTypes[actor.DropWeapon].Class, oc_weapon) << actor.Name;
        }
    }

    // Every weapon: its frames and picture exist; a gun's rounds lie on the
    // maps or come from the actors there.
    ASSERT_FALSE(game.Weapons.empty());
    for (const WeaponDef& weapon : game.Weapons) {
        EXPECT_TRUE(SpriteExists(limits, weapon.InitialFrame)) << weapon.Name << " at rest";
        bool firesRounds = false;
        for (const AttackInfo& attack : weapon.Attack) {
            // Attack frames are offsets from InitialFrame: 300 with frame 2 means page 302.
            EXPECT_TRUE(SpriteExists(limits, weapon.InitialFrame + attack.Frame))
                << weapon.Name << " attack frame " << attack.Frame;
            // One attack of these three kinds is enough; a weapon with none needs no ammunition on
            // the maps.
            firesRounds = firesRounds || attack.Kind == at_fireshot ||
                          attack.Kind == at_machinegunrepeat || attack.Kind == at_chaingunrepeat;
        }
        EXPECT_TRUE(PictureExists(limits, weapon.StatusBarPicture))
            << weapon.Name << " status-bar picture " << weapon.StatusBarPicture;
        EXPECT_LT(weapon.Sound, limits.digitisedSoundCount) << weapon.Name;
        if (firesRounds) {
            EXPECT_TRUE(classesToPickUp.count(oc_ammo))
                << weapon.Name << ": no ammunition to pick up on the set's maps";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RealSets, ShippedScriptSetTest, ::testing::ValuesIn(kSets),
                         [](const ::testing::TestParamInfo<ScriptSet>& set) {
                             // "WL1.zpk" becomes "WL1". The dot has to go, since test names allow
                             // no such character, and the first three characters must differ
                             // between sets.
                             return std::string(set.param.script).substr(0, 3);
                         });

} // namespace
} // namespace velmora
