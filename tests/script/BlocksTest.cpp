// The block parsers and the validation, on small scripts.
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Puts a valid gameinfo block in front, so that the check for required pictures passes and a
// script fails for the reason under test. The block is five lines long, which the line numbers
// expected below rely on.
std::string WithPrelude(const std::vector<std::string>& lines) { return MinimalGameInfo() + Script(lines); }

// The rows of a table: a script after the prelude and the first error.
struct ErrorCase {
    // Serves as the printed value and, through CaseName, as the test's name, so it must stay
    // unique within its table even after punctuation has become underscores.
    const char* what;
    std::vector<std::string> lines;
    std::string message;
    int line; // 1-based within `lines`; 0 for an error without a line
};

// GoogleTest finds this overload by argument-dependent lookup and prints the description in place
// of the struct's raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

// Test names may hold letters, digits and underscores, so everything else is replaced: "par time
// 1:60" becomes par_time_1_60. The cast matters because isalnum is undefined for negative char
// values.
std::string CaseName(const ::testing::TestParamInfo<ErrorCase>& param) {
    std::string name;
    for (const char c : std::string(param.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// One fixture shared by three tables. The prefix of each instantiation keeps their test names
// apart, so the same description may appear in two tables.
class BlockErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(BlockErrors, ReportsTheFirstErrorAndStops) {
    const ErrorCase& c = GetParam();
    ParseOutcome r;
    Parse(r, WithPrelude(c.lines));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.Error(), c.message);
    EXPECT_EQ(r.ErrorLine() + 1, c.line == 0 ? 0 : c.line + 5);
}

// A complete actor class that passes every end-of-block check.
const std::vector<std::string> kGuard = {
    "actor Guard", "spawnstand gd_baby 108", "spawnpatrol gd_baby 112", "addstate s_stand 50 true 0 T_Stand",
    "addstate s_path 58 true 20 T_Path", "addstate s_shoot 96 false 20 A_Shoot", "addstate s_chase 58 true 10 A_Step",
    "addstate s_die 90 false 15 A_DeathScream", "addstate s_dead 95 false 0", "end"};

// Takes the first list by value, so shared lists such as kGuard stay unchanged and calls can be
// nested to add several parts.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    GameWide, BlockErrors,
    ::testing::Values(
        ErrorCase{"picture role checked first", {"gameinfo", "setpicture 45 100", "end"}, "Number too large.", 2},
        ErrorCase{"picture out of range", {"gameinfo", "setpicture pt_title 133", "end"}, "Number too large.", 2},
        ErrorCase{"extra points above 500", {"gameinfo", "setamount amtExtraPoints 20000", "end"}, "Number too large.", 2},
        ErrorCase{"readthis twice", {"gameinfo", "setreadthis 140", "setreadthis 141", "end"}, "ReadThis chunk number is already defined.", 3},
        ErrorCase{"palette below extra chunks", {"gameinfo", "setpalette pal_title 132", "end"}, "Number too small.", 2},
        ErrorCase{"font out of range", {"gameinfo", "setfont ft_menu 3", "end"}, "Number too large.", 2},
        ErrorCase{"sound out of range", {"gameinfo", "setsound st_yeah 87", "end"}, "Number too large.", 2},
        ErrorCase{"episode without name", {"episode 0"}, "The episode must have a name.", 1},
        ErrorCase{"episode first map", {"episode 20 \"E\"", "end"}, "Number too large.", 1},
        ErrorCase{"map beyond ten", {"episode 0 E", "mapceiling 11 @10", "end"}, "Number too large.", 2},
        ErrorCase{"map zero", {"episode 0 E", "mapmusic 0 3", "end"}, "Number too small.", 2},
        ErrorCase{"map after nummaps 1", {"episode 0 E", "nummaps 1", "mapexit 1 2", "end"}, "Number too large.", 3},
        ErrorCase{"episode maps past the map file", {"episode 11 E", "end"}, "The episode's maps run past the map file.", 1},
        ErrorCase{"episode maps past the map file after nummaps", {"episode 18 E", "nummaps 3"}, "The episode's maps run past the map file.", 1},
        ErrorCase{"nummaps below a map exit", {"episode 0 E", "mapexit 1 10", "nummaps 3", "end"}, "Map 1's exit leads past the episode's maps.", 3},
        ErrorCase{"nummaps below a map's own exit", {"episode 0 E", "mapexit 2 4", "nummaps 2", "end"}, "Map 2's exit leads past the episode's maps.", 3},
        ErrorCase{"nummaps below a secret exit", {"episode 0 E", "mapsecret 2 5", "nummaps 4", "end"}, "Map 2's secret exit leads past the episode's maps.", 3},
        ErrorCase{"nummaps drops the start map", {"episode 0 E", "startmap 10", "nummaps 3", "end"}, "Number too small.", 3},
        ErrorCase{"par time 1:60", {"episode 0 E", "mappartime 1 1:60", "end"}, "Invalid par time.", 2},
        ErrorCase{"par time 1:5", {"episode 0 E", "mappartime 1 1:5", "end"}, "Invalid par time.", 2},
        ErrorCase{"par time 100:00", {"episode 0 E", "mappartime 1 100:00", "end"}, "Invalid par time.", 2},
        ErrorCase{"end screen palette", {"episode 0 E", "addendscreen 10 132", "end"}, "Not a valid palette chunk.", 2},
        ErrorCase{"victory time", {"episode 0 E", "addvictoryscreen 10 351", "end"}, "Number too large.", 2},
        ErrorCase{"flatcolors ceiling", {"episode 0 E", "flatcolors 1 @10", "end"}, "Expecting a color", 2},
        ErrorCase{"empty gamepal", {"gamepal", "end"}, "GamePal block needs 256 colors.", 2},
        ErrorCase{"gamepal 257 lines", Join(Join({"gamepal"}, std::vector<std::string>(257, "1 2 3")), {"end"}), "GamePal block needs 256 colors.", 258},
        ErrorCase{"gamepal bad blue", {"gamepal", "1 2 3 4", "end"}, "Expecting a number", 2},
        ErrorCase{"gamepal at end of file", {"gamepal", "1 2 3"}, "GamePal block needs 256 colors.", 0},
        ErrorCase{"digimap line with two numbers", {"digimap", "3 4", "end"}, "Expecting a number", 2},
        ErrorCase{"digimap sound", {"digimap", "87", "end"}, "Number too large.", 2}),
    CaseName);

// Checks made on a command report that command's line; checks for missing states wait for the
// block to close and report the end line, or no line when the file ends first. Missing states are
// reported in the order attack, chase, dying, dead, so each of those cases supplies what the
// earlier checks want. Class and item references look back only, hence the failure for a
// projectile defined later. Ghosts and bouncers still need a projectile class for A_Throw. T_BJRun
// is too large for an actor and T_Chase too small for bjrun, since the two blocks accept different
// routine ranges.
INSTANTIATE_TEST_SUITE_P(
    Classes, BlockErrors,
    ::testing::Values(
        ErrorCase{"actor without name", {"actor"}, "The guard class must have a name.", 1},
        ErrorCase{"projectile without name", {"projectile", "end"}, "The projectile must have a name.", 1},
        ErrorCase{"hitpoints three values", {"actor A", "hitpoints 1 2 3", "end"}, "Expecting a number", 2},
        ErrorCase{"addstate deathcam slot", {"actor A", "addstate s_deathcam 50 true 0", "end"}, "Number too large.", 2},
        ErrorCase{"rotate 1", {"actor A", "addstate s_stand 50 1 0", "end"}, "Number too large.", 2},
        ErrorCase{"sprite out of range", {"actor A", "addstate s_stand 100 0 0", "end"}, "Number too large.", 2},
        ErrorCase{"routine of bjrun in actor", {"actor A", "addstate s_stand 50 0 0 T_BJRun", "end"}, "Number too large.", 2},
        ErrorCase{"deathcam before boss", {"actor A", "deathcam", "boss", "end"}, "Cannot use DeathCam command without first using Boss command.", 2},
        ErrorCase{"unknown projectile class", {"actor A", "projectileclass Rocket", "end"}, "Unknown class.", 2},
        ErrorCase{"projectile defined later", {"actor A", "projectileclass Rocket", "end", "projectile Rocket", "end"}, "Unknown class.", 2},
        ErrorCase{"unknown morph class", {"actor A", "morphactor Nobody", "end"}, "Unknown actor class.", 2},
        ErrorCase{"throw without projectile, ghost", {"actor A", "ghost", "addstate s_shoot 50 0 10 A_Throw", "end"}, "Actor class needs a projectile class.", 4},
        ErrorCase{"throw without projectile, bouncer", {"actor A", "bouncer", "addstate s_shoot 50 0 10 A_Throw"}, "Actor class needs a projectile class.", 0},
        ErrorCase{"stand spawn without stand", {"actor A", "spawnstand 0 108", "end"}, "Actor class needs a stand state.", 3},
        ErrorCase{"bouncer patrol spawn", {"actor A", "bouncer", "spawnpatrol 0 112", "end"}, "Actor class needs a patrol state.", 4},
        ErrorCase{"no attack", {"actor A", "addstate s_chase 50 0 10", "end"}, "Actor class needs an attack state.", 3},
        ErrorCase{"no chase", {"actor A", "addstate s_bite 50 0 10 A_Bite", "end"}, "Actor class needs a chase state.", 3},
        ErrorCase{"no dying", {"actor A", "addstate s_shoot 50 0 10", "addstate s_chase 50 0 10", "end"}, "Actor class needs a dying state.", 4},
        ErrorCase{"no dead", {"actor A", "addstate s_shoot 50 0 10", "addstate s_chase 50 0 10", "addstate s_die 50 0 10"}, "Actor class needs a dead state.", 0},
        ErrorCase{"drop item before types", {"actor A", "dropitem 0", "end"}, "Number too large.", 2},
        ErrorCase{"actor sound slot 7", {"actor A", "addsound ps_fire 3", "end"}, "Number too large.", 2},
        ErrorCase{"projectile slot", {"projectile P", "addstate s_stand 50 0 0", "end"}, "Number too small.", 2},
        ErrorCase{"projectile base damage", {"projectile P", "setdamage 10 101", "end"}, "Number too large.", 2},
        ErrorCase{"bjrun without jump", {"bjrun", "addstate s_bjrun 50 10 T_BJRun", "end"}, "BJRun needs a jump state.", 3},
        ErrorCase{"bjrun without run", {"bjrun", "addstate s_bjjump 50 10"}, "BJRun needs a run state.", 0},
        ErrorCase{"bjrun routine", {"bjrun", "addstate s_bjrun 50 10 T_Chase", "end"}, "Number too small.", 2},
        ErrorCase{"bjrun command", {"bjrun", "speed 100", "end"}, "Unknown command", 2}),
    CaseName);

// Several limits here depend on what the script has already defined: a weapon pickup needs an
// earlier weapon, an object needs an earlier type, and ammo is measured against the maximum in
// force, so amtMaxAmmo 0 rejects a clip of 8. Animation and explosion frames come in pairs, one
// texture for each wall direction: a single texture counts as missing values, three as an unpaired
// side. The weapon checks for a frame and for attacks run when the block closes, by its end line
// or by the end of the file.
INSTANTIATE_TEST_SUITE_P(
    World, BlockErrors,
    ::testing::Values(
        ErrorCase{"addtype name taken", {"objects", "addtype clip oc_ammo 8", "addtype clip oc_ammo 4", "end"}, "Variable has already been defined!", 3},
        ErrorCase{"health above max", {"objects", "addtype medkit oc_health 150", "end"}, "Number too large.", 2},
        ErrorCase{"weapon before weapons", {"objects", "addtype gun oc_weapon 1", "end"}, "Number too large.", 2},
        ErrorCase{"class 20", {"objects", "addtype x 20", "end"}, "Number too large.", 2},
        ErrorCase{"key 9", {"objects", "addtype x oc_key 9", "end"}, "Number too large.", 2},
        ErrorCase{"warp beyond maps", {"objects", "addtype x oc_warp 21", "end"}, "Number too large.", 2},
        ErrorCase{"ammo with a maximum of 0", {"gameinfo", "setamount amtMaxAmmo 0", "end", "objects", "addtype clip oc_ammo 8", "end"}, "Number too large.", 5},
        ErrorCase{"object of no type", {"objects", "addobject 23 5 0", "end"}, "Number too large.", 2},
        ErrorCase{"undefined object", {"objects", "setsound 30 3", "end"}, "Undefined object code.", 2},
        ErrorCase{"object frame count", {"objects", "addtype t oc_normal", "addobject 30 5 t", "animate 30 17 1", "end"}, "Number too large.", 4},
        ErrorCase{"animate missing", {"walls", "addwall 5 8", "animate 5 300 10", "end"}, "Missing values for command.", 3},
        ErrorCase{"animate unpaired", {"walls", "addwall 5 8", "animate 5 300 10 11 12", "end"}, "Need a wall description for each side.", 3},
        ErrorCase{"animate undefined", {"walls", "animate 77 300 10 11", "end"}, "Undefined wall code.", 2},
        ErrorCase{"animate fast", {"walls", "addwall 5 8", "animate 5 50 10 11", "end"}, "Number too small.", 3},
        ErrorCase{"explosion missing", {"walls", "explosion 300 10", "end"}, "Missing values for command.", 2},
        ErrorCase{"explosion unpaired", {"walls", "explosion 300 10 11 12", "end"}, "Need a wall description for each side.", 2},
        ErrorCase{"texture out of range", {"walls", "addwall 5 64", "end"}, "Number too large.", 2},
        ErrorCase{"wall flags 8", {"walls", "addwall 5 8 9 8", "end"}, "Number too large.", 2},
        ErrorCase{"door kind 5 one texture", {"walls", "adddoor 90 56 57 58 59 5 40", "end"}, "Expecting a number", 2},
        ErrorCase{"door kind 7", {"walls", "adddoor 90 56 57 58 59 7", "end"}, "Number too large.", 2},
        ErrorCase{"weapon without name", {"weapon", "end"}, "The weapon must have a name.", 1},
        ErrorCase{"weapon without frame", {"weapon Knife", "attackinfo 1 3", "end"}, "Weapon needs an initial frame.", 3},
        ErrorCase{"weapon without attacks", {"weapon Knife", "initialframe 20"}, "Weapon has no attackinfo.", 0},
        ErrorCase{"weapon digitised sound", {"weapon Knife", "setsound 40", "end"}, "Number too large.", 2},
        ErrorCase{"weapon attack frame", {"weapon Knife", "attackinfo 21 3", "end"}, "Number too large.", 2},
        ErrorCase{"weapon projectile", {"weapon Gun", "fullprojectileclass Fire", "end"}, "Unknown class.", 2}),
    CaseName);

TEST(GameInfo, SetsRolesAmountsAndFlags) {
    ParseOutcome r;
    // The repeated gameinfo line stands inside the open block and must be accepted. The four
    // window pictures are needed because setreadthis makes them required; without them validation
    // would fail for pt_topwindowpic.
    Parse(r, WithPrelude({"gameinfo", "gameinfo", "setpicture pt_title 87", "setpicture pt_title 88",
                          "setpicture pt_deathcam 5", "setpalette pal_credits 140", "setsound st_yeah 86",
                          "setsong mt_menu 26", "setcolor ct_border @2a", "setfont ft_menu 1",
                          "setamount amtMaxAmmo 200", "setdifficulty gd_easy 40", "setdifficulty 2 41 \"Bring it\"",
                          "setreadthis 141", "setpicture pt_topwindowpic 20", "setpicture pt_leftwindowpic 21",
                          "setpicture pt_rightwindowpic 22", "setpicture pt_bottominfopic 23", "end"}));
    ASSERT_TRUE(r.ok) << r.Error();
    const GameDefinition& g = r.game;
    EXPECT_EQ(g.PictureRoles[pt_title], 88); // the last setting wins
    EXPECT_EQ(g.PictureRoles[pt_deathcam], 5 + 64); // a sprite is stored as its page
    EXPECT_EQ(g.PaletteRoles[pal_credits], 140);
    EXPECT_EQ(g.SoundRoles[st_yeah], 86);
    EXPECT_EQ(g.MusicRoles[mt_menu], 26);
    // The @ prefix marks a hexadecimal number, so @2a is 42.
    EXPECT_EQ(g.ColorRoles[ct_border], 0x2a);
    EXPECT_EQ(g.FontRoles[ft_menu], 1);
    EXPECT_EQ(g.Amounts[amtMaxAmmo], 200);
    EXPECT_EQ(g.Difficulties[gd_easy].Picture, 40);
    EXPECT_EQ(g.Difficulties[gd_easy].Name, "Don't hurt me."); // a missing name keeps the default
    // The script wrote this difficulty as 2, so a plain number works in place of the name
    // gd_medium.
    EXPECT_EQ(g.Difficulties[gd_medium].Name, "Bring it");
    EXPECT_EQ(g.ReadThisChunk, 141);
    // Nothing but setreadthis in this script calls for the end art.
    EXPECT_TRUE(g.EndArtUsed);
    // No line of this block sets the flag, so a further gameinfo block must leave it as it was.
    EXPECT_TRUE(g.NoIntermission);
}

TEST(Episode, MapsDefaultsAndSettings) {
    ParseOutcome r;
    // Scripts count maps from 1 within their episode, while the definition counts from 0, so
    // nearly every map number below is one less than in the script. The window pictures come first
    // because the end art commands make them required. The last episode has no end line, to show
    // that the end of the file closes it.
    Parse(r, WithPrelude({"gameinfo", "setpicture pt_topwindowpic 20", "setpicture pt_leftwindowpic 21",
                          "setpicture pt_rightwindowpic 22", "setpicture pt_bottominfopic 23", "end",
                          "episode 2 \"Escape from Wolfenstein\"", "menupic 20", "startmap 3", "mapceiling 1 @1d",
                          "mapfloor 1 @19", "flatcolors 2 @01 @02", "mapexit 9 10", "mapdefeatedtext 10 \"Boss\"",
                          "mapsecret 1 10", "mapsecret 2 9", "mappartime 1 1:30", "mappartime 2 01:30",
                          "mapmusic 3 4", "mapdoneendart 4 141", "mapstartendart 4 142", "mapareanames 5 143",
                          "addvictoryscreen 30 100", "addendscreen 31 -1", "addendscreen 32 144 \"The end\"", "end",
                          "episode 0 Second", "nummaps 12", "mapceiling 12 @10", "end", "episode 0 Third",
                          "nummaps 3"}));
    ASSERT_TRUE(r.ok) << r.Error();
    ASSERT_EQ(r.game.Episodes.size(), 3u);
    const EpisodeDef& e = r.game.Episodes[0];
    EXPECT_EQ(e.Name, "Escape from Wolfenstein");
    EXPECT_EQ(e.FirstMap, 2);
    EXPECT_EQ(e.MenuPicture, 20);
    // "startmap 3" becomes index 2, relative to the episode and not to the map file.
    EXPECT_EQ(e.StartMap, 2);
    ASSERT_EQ(e.Maps.size(), 10u);
    EXPECT_EQ(e.Maps[0].CeilingColor, 0x1d);
    // flatcolors takes the floor first and the ceiling second: @01 is the floor and @02 the
    // ceiling.
    EXPECT_EQ(e.Maps[1].FloorColor, 1);
    EXPECT_EQ(e.Maps[1].CeilingColor, 2);
    // Map 6 is given no colours, so 29 and 25 are the VGA defaults. An EGA data set has other
    // defaults, checked further down.
    EXPECT_EQ(e.Maps[5].CeilingColor, 29);
    EXPECT_EQ(e.Maps[5].FloorColor, 25);
    // Without a mapexit a map leads to the one after it: index 5 goes to 6.
    EXPECT_EQ(e.Maps[5].NextMap, 6);
    EXPECT_EQ(e.Maps[8].NextMap, 9);
    EXPECT_EQ(e.Maps[0].SecretNextMap, 9);
    EXPECT_EQ(e.Maps[9].CompletedText, "Boss"); // a text given before the secret exit stays
    // "mapsecret 2 9" gives its target, map 9, this default text. Map 10 is also a secret target
    // but had its own text already. The doubled backslash means the stored text holds a backslash
    // and an n, not a line break.
    EXPECT_EQ(e.Maps[8].CompletedText, "secret floor\\n completed!");
    // A valid par time is kept as written, so 1:30 and 01:30 remain different strings.
    EXPECT_EQ(e.Maps[0].ParTime, "1:30");
    EXPECT_EQ(e.Maps[1].ParTime, "01:30");
    EXPECT_EQ(e.Maps[2].ParTime, "??:??");
    EXPECT_EQ(e.Maps[2].Music, 4);
    EXPECT_EQ(e.Maps[3].DoneText, 141);
    EXPECT_EQ(e.Maps[3].StartText, 142);
    EXPECT_EQ(e.Maps[4].AreaNames, 143);
    ASSERT_EQ(e.VictoryScreens.size(), 1u);
    EXPECT_EQ(e.VictoryScreens[0].DisplayTime, 100);
    ASSERT_EQ(e.EndScreens.size(), 2u);
    // A palette of -1 is accepted and kept, while 132 is refused in the error table as no palette
    // chunk.
    EXPECT_EQ(e.EndScreens[0].Palette, -1);
    EXPECT_EQ(e.EndScreens[1].Text, "The end");
    EXPECT_EQ(r.game.Episodes[1].Maps.size(), 12u);
    EXPECT_EQ(r.game.Episodes[1].Maps[11].CeilingColor, 0x10);
    // The last map's default exit is one past the end: index 11 leads to 12 although the episode
    // has twelve maps.
    EXPECT_EQ(r.game.Episodes[1].Maps[11].NextMap, 12);
    EXPECT_EQ(r.game.Episodes[2].Maps.size(), 3u); // closed by the end of the file
    EXPECT_TRUE(r.game.EndArtUsed);
}

TEST(Episode, MapsMayEndAtTheMapFilesEndAndKeepExitsInside) {
    // 20 maps in the file: maps 10..19 are the last ten. Exits into the kept
    // maps, and the last map's own default, survive a lower nummaps.
    ParseOutcome r;
    // "mapexit 3 4" stores index 3, which is what map 3 gets by default, so nummaps 3 lets it
    // pass. In the error table "mapexit 2 4" with nummaps 2 fails, since map 2's default would be
    // map 3. Starting at 10 with ten maps just fits, where 11 is refused.
    Parse(r, WithPrelude({"episode 10 Last", "mapexit 1 2", "mapsecret 2 3", "mapexit 3 4", "nummaps 3", "end"}));
    ASSERT_TRUE(r.ok) << r.Error();
    const EpisodeDef& e = r.game.Episodes.at(0);
    ASSERT_EQ(e.Maps.size(), 3u);
    EXPECT_EQ(e.Maps[1].SecretNextMap, 2);
    EXPECT_EQ(e.Maps[2].NextMap, 3);
}

TEST(GamePal, ColoursAndCounts) {
    std::vector<std::string> lines = {"gamepal"};
    // The red value follows the index and green and blue stay fixed, so a single entry shows both
    // the order of the entries and the order of the bytes.
    for (int i = 0; i < 256; ++i) lines.push_back(std::to_string(i) + " 2 3");
    lines.push_back("end");
    ParseOutcome r;
    Parse(r, WithPrelude(lines));
    ASSERT_TRUE(r.ok) << r.Error();
    EXPECT_TRUE(r.game.GamePalDefined);
    // Red sits in the lowest byte: 255 2 3 gives FF, then 02 above it, then 03, with the top byte
    // left at zero.
    EXPECT_EQ(r.game.GamePalette[255], 0x000302FFu);

    ParseOutcome twice;
    Parse(twice, WithPrelude(Join(lines, {"gamepal", "end"})));
    EXPECT_EQ(twice.Error(), "Only one GamePal block allowed.");
    EXPECT_EQ(twice.ErrorLine(), 5 + 258);

    // An EGA data set takes exactly 16 colours.
    std::vector<std::string> ega = {"gameinfo", "nointermission", "setpicture pt_statusbar 10",
                                    "setpicture pt_tile8 65", "end", "gamepal"};
    for (int i = 0; i < 16; ++i) ega.push_back("1 2 3");
    ParseOutcome sixteen;
    // EGA scripts bring their own gameinfo block instead of the prelude, because their tile
    // picture is chunk 65, within the EGA limits.
    Parse(sixteen, Script(Join(ega, {"end"})), EgaLimits());
    EXPECT_TRUE(sixteen.ok) << sixteen.Error();
    ParseOutcome seventeen;
    Parse(seventeen, Script(Join(ega, {"1 2 3", "end"})), EgaLimits());
    EXPECT_EQ(seventeen.Error(), "GamePal block needs 16 colors.");
    // More than 256 lines stop the block at once, with the data set's message.
    ParseOutcome tooMany;
    // The 16 colours already in the list and 241 more make 257, one above the fixed ceiling.
    Parse(tooMany, Script(Join(Join(ega, std::vector<std::string>(241, "1 2 3")), {"end"})), EgaLimits());
    EXPECT_EQ(tooMany.Error(), "GamePal block needs 16 colors.");
    EXPECT_EQ(tooMany.ErrorLine(), 5 + 257);
}

TEST(DigiMap, OneSoundPerLine) {
    ParseOutcome r;
    // The blank line is skipped, and the second digimap header, inside the block that is still
    // open, neither fails nor clears the sounds read so far.
    Parse(r, WithPrelude({"digimap", "21", "", "digimap", "41", "end"}));
    ASSERT_TRUE(r.ok) << r.Error();
    EXPECT_EQ(r.game.DigiMap, (std::vector<int>{21, 41}));
}

TEST(Actor, StatesRoutinesAndFields) {
    ParseOutcome r;
    // The clip type and the Rocket class come before Hans because dropitem and projectileclass
    // look up names already defined.
    Parse(r, WithPrelude(Join({"objects", "addtype clip oc_ammo 4", "end", "projectile Rocket", "speed 900",
                               "setdamage 20 5", "addstate s_projectile 10 false 3", "addstate s_boom 11 0 0", "end"},
                              {"actor Hans", "boss", "deathcam", "spawnstand gd_hard 214", "hitpoints 850 950 1050 1200",
                               "patrolspeed SPDPATROL3", "chasespeed 2000", "points 5000", "reactiontime 3",
                               "startdir South", "dropitem clip", "addsound as_sight 71", "addsound as_sight 72",
                               "addsound as_death 50", "projectileclass Rocket", "cannotopendoors", "hides",
                               "goodshot", "finishdeathscream", "addstate s_stand 50 true 0 T_Stand",
                               "addstate s_chase 50 true 10 A_Step", "addstate s_chase 51 true 10 T_Chase",
                               "addstate s_shoot 52 false 30 A_Throw", "addstate s_shoot 53 false 10",
                               "addstate s_die 54 false 15 A_DeathScream", "addstate s_dead 55 false 0", "end"})));
    ASSERT_TRUE(r.ok) << r.Error();
    // Three classes exist before the script adds any, so the first one defined here has index 3.
    // The class numbers in the tests below rest on that.
    ASSERT_EQ(r.game.Classes.size(), 5u);
    const ActorClass& rocket = r.game.Classes[3];
    EXPECT_TRUE(rocket.IsProjectile);
    EXPECT_EQ(rocket.Speed, 900);
    EXPECT_EQ(rocket.DamageRandom, 20);
    EXPECT_EQ(rocket.DamageBase, 5);
    // No command sets a death face or mentions doors, so these two lines pin a projectile's
    // defaults.
    EXPECT_EQ(rocket.DeathFace, -1);
    EXPECT_FALSE(rocket.CanOpenDoors);
    ASSERT_EQ(rocket.States[s_projectile].size(), 1u);
    // The script names no routine for the flying state; both routines are filled in for it. The
    // s_boom state gets no such default for Think.
    EXPECT_EQ(rocket.States[s_projectile][0].Think, T_ProjectileFlight);
    EXPECT_EQ(rocket.States[s_projectile][0].Action, A_ProjectileSmoke);
    EXPECT_EQ(rocket.States[s_boom][0].Think, r_none);
    EXPECT_EQ(rocket.States[s_boom][0].Duration, 0.0f);

    const ActorClass& hans = r.game.Classes[4];
    EXPECT_EQ(hans.Name, "Hans");
    // Class lookup ignores case.
    EXPECT_EQ(FindClass(r.game, "HANS"), 4);
    EXPECT_TRUE(hans.Boss);
    // One entry per difficulty. "spawnstand gd_hard 214" fills the last one and leaves the others
    // at 0, meaning no map code was given for them.
    EXPECT_EQ(hans.SpawnStand, (std::array<int, 4>{0, 0, 0, 214}));
    EXPECT_EQ(hans.HitPoints, (std::array<int, 4>{850, 950, 1050, 1200}));
    // The speed was written as the name SPDPATROL3, which stands for 1536.
    EXPECT_EQ(hans.Speed, 1536);
    EXPECT_EQ(hans.ChaseSpeed, 2000);
    EXPECT_EQ(hans.Points, 5000);
    EXPECT_EQ(hans.ReactionTime, 3);
    // Directions are stored as numbers, and South is 6.
    EXPECT_EQ(hans.StartDir, 6);
    // This is an index into the object types, so 0 means the clip, the first type added.
    EXPECT_EQ(hans.DropItem, 0);
    // A repeated addsound for the same slot adds another sound instead of replacing the first.
    EXPECT_EQ(hans.Sounds[as_sight], (std::vector<int>{71, 72}));
    EXPECT_EQ(hans.Sounds[as_death], (std::vector<int>{50}));
    EXPECT_EQ(hans.ProjectileClass, 3);
    EXPECT_FALSE(hans.CanOpenDoors);
    EXPECT_TRUE(hans.Hides && hans.GoodShot && hans.FinishDeathScream);
    EXPECT_TRUE(hans.HasShootAttack);
    EXPECT_FALSE(hans.HasBiteAttack);

    const ActorState& stand = hans.States[s_stand][0];
    EXPECT_EQ(stand.Sprite, 50 + 64);
    EXPECT_TRUE(stand.Rotate);
    EXPECT_EQ(stand.Think, T_Stand);
    // A script line names one routine. Here it is an action, so it goes to Action and Think is
    // filled with T_Chase for a chase state. The next state names T_Chase itself and gets no
    // action.
    const ActorState& step = hans.States[s_chase][0];
    EXPECT_EQ(step.Think, T_Chase);
    EXPECT_EQ(step.Action, A_Step);
    // Durations are written in tics of 1/70 second and kept in milliseconds: 10 * 1000 / 70 is
    // 142.857.
    EXPECT_FLOAT_EQ(step.Duration, 142.857147f);
    EXPECT_EQ(hans.States[s_chase][1].Think, T_Chase);
    EXPECT_EQ(hans.States[s_chase][1].Action, r_none);
    EXPECT_EQ(hans.States[s_shoot][0].Action, A_Throw);
    // A shooting state with an action gets no Think routine, unlike a chasing one.
    EXPECT_EQ(hans.States[s_shoot][0].Think, r_none);
    // The death cam copies the first stand picture for 10 tics.
    ASSERT_EQ(hans.States[s_deathcam].size(), 1u);
    EXPECT_EQ(hans.States[s_deathcam][0].Sprite, 50 + 64);
    EXPECT_TRUE(hans.States[s_deathcam][0].Rotate);
    EXPECT_FLOAT_EQ(hans.States[s_deathcam][0].Duration, 142.857147f);
    EXPECT_EQ(hans.States[s_deathcam][0].Think, r_none);
}

TEST(Actor, ExemptionsAndWarnings) {
    ParseOutcome r;
    // Ghosty has a patrol spawn but no patrol state, and neither it nor Dog has attack, chase,
    // dying or dead states. Ordinary actors would fail for these; ghosts and bouncers are let
    // through, though a bouncer still needs its patrol state. The last actor differs from Guard in
    // case alone, which makes it a duplicate.
    Parse(r, WithPrelude(Join(Join(kGuard, {"actor Ghosty", "ghost", "spawnpatrol 0 112", "addstate s_stand 50 0 0", "end",
                                            "actor Dog", "bouncer", "addstate s_path 60 true 20 T_BouncePath", "end",
                                            "actor guard", "ghost", "projectileclass Ghosty", "end"}),
                              {"weapon Pistol", "initialframe 20", "projectileclass Dog", "attackinfo 1 6 at_fireshot",
                               "end"})));
    ASSERT_TRUE(r.ok) << r.Error();
    ASSERT_EQ(r.game.Classes.size(), 7u);
    // The duplicate is added; lookups keep finding the first class.
    EXPECT_EQ(r.game.Classes[6].Name, "guard");
    // Guard, Ghosty, Dog and the duplicate take indices 3 to 6, so finding 3 means the first
    // definition won.
    EXPECT_EQ(FindClass(r.game, "Guard"), 3);
    EXPECT_EQ(r.game.Classes[6].ProjectileClass, 4); // kept despite the warning
    std::vector<std::string> warnings;
    for (const ScriptMessage& m : r.messages)
        if (m.kind == ScriptMessage::Kind::Warning) warnings.push_back(m.text);
    // The duplicate name comes first, then the reference from that class to Ghosty, then the one
    // from Pistol to Dog. The warnings keep the order of the script, and parsing still succeeds.
    EXPECT_EQ(warnings, (std::vector<std::string>{"Duplicate class name.", "Class is not a projectile.",
                                                  "Class is not a projectile."}));
    // Each of the three warnings also opened a message box.
    EXPECT_EQ(r.box.count, 3);
    EXPECT_EQ(r.game.Weapons[0].ProjectileClass, 5);
}

TEST(Actor, BiteSetsTheBiteAttack) {
    ParseOutcome r;
    // The morphactor line stands inside Dog's own block, so a class must be findable by name
    // before its block ends. The name is in lower case and quoted, which must make no difference.
    Parse(r, WithPrelude({"actor Dog", "addstate s_bite 50 0 10 A_Bite", "addstate s_chase 50 0 10 A_Step",
                          "addstate s_die 50 0 10", "addstate s_dead 50 0 0", "morphactor \"dog\"", "end"}));
    ASSERT_TRUE(r.ok) << r.Error(); // a class may morph into itself
    EXPECT_EQ(r.game.Classes.at(3).MorphClass, 3);
    ParseOutcome ok;
    // The same class again, now as the target of another one. Ghost has no end line, so its morph
    // reference must hold when the end of the file closes the block.
    Parse(ok, WithPrelude({"actor Dog", "addstate s_bite 50 0 10 A_Bite", "addstate s_chase 50 0 10 A_Step",
                           "addstate s_die 50 0 10", "addstate s_dead 50 0 0", "end", "actor Ghost", "ghost",
                           "morphactor dog"}));
    ASSERT_TRUE(ok.ok) << ok.Error();
    EXPECT_TRUE(ok.game.Classes[3].HasBiteAttack);
    EXPECT_FALSE(ok.game.Classes[3].HasShootAttack);
    EXPECT_EQ(ok.game.Classes[4].MorphClass, 3);
}

TEST(Actor, ClassNamesResolveAsOtherNames) {
    // Quoted, or through a variable, as the class's own name was read.
    ParseOutcome r;
    // The variable fire stands for a name with a space in it, which has to work both where the
    // class is defined and where a weapon refers to it. With three classes already present, the
    // new ones are Rocket Shot 3, the fire projectile 4, Mutant Dog 5 and Ghost 6.
    Parse(r, WithPrelude({"var fire \"Flame Thrower\"", "projectile \"Rocket Shot\"", "end", "projectile fire",
                          "end", "actor \"Mutant Dog\"", "ghost", "projectileclass \"Rocket Shot\"", "end",
                          "actor Ghost", "ghost", "morphactor \"Mutant Dog\"", "end", "weapon Gun",
                          "initialframe 20", "attackinfo 1 3", "projectileclass fire",
                          "fullprojectileclass \"Rocket Shot\"", "end"}));
    ASSERT_TRUE(r.ok) << r.Error();
    EXPECT_EQ(r.game.Classes.at(5).ProjectileClass, 3);
    EXPECT_EQ(r.game.Classes.at(6).MorphClass, 5);
    EXPECT_EQ(r.game.Weapons.at(0).ProjectileClass, 4);
    EXPECT_EQ(r.game.Weapons.at(0).FullProjectileClass, 3);
    ParseOutcome open;
    Parse(open, WithPrelude({"actor A", "morphactor \"", "end"}));
    // The message quotes the text from the unclosed quote onwards, which here is the quote mark
    // alone.
    EXPECT_EQ(open.Error(), "Open quoted text: \"");
}

TEST(BJRun, LastJumpStateEndsTheRun) {
    ParseOutcome r;
    Parse(r, WithPrelude({"bjrun", "addstate s_bjrun 10 12 T_BJRun", "addstate s_bjrun 11 12 T_BJRun",
                          "addstate s_bjjump 12 14 T_BJJump", "addstate s_bjjump 13 14 A_BJYell", "end"}));
    ASSERT_TRUE(r.ok) << r.Error();
    // The bjrun block fills a class that has a fixed index, so it is reached by that index and not
    // by a name.
    const ActorClass& run = r.game.Classes[BJRunClass];
    ASSERT_EQ(run.States[s_bjrun].size(), 2u);
    EXPECT_EQ(run.States[s_bjrun][0].Think, T_BJRun);
    // State lines in this block have no rotate value: after the slot come sprite, tics and
    // routine.
    EXPECT_FALSE(run.States[s_bjrun][0].Rotate);
    ASSERT_EQ(run.States[s_bjjump].size(), 2u);
    // The last jump state asked for A_BJYell, but its action is replaced by A_BJDone. Its Think
    // routine is filled in, as the script named an action only.
    EXPECT_EQ(run.States[s_bjjump][1].Think, T_BJJump);
    EXPECT_EQ(run.States[s_bjjump][1].Action, A_BJDone);
    EXPECT_EQ(run.States[s_bjjump][0].Action, r_none);
}

TEST(Objects, TypesObjectsAndPickups) {
    ParseOutcome r;
    // The order matters. The health maximum is raised to 200 before a medkit of 150 is added,
    // which the default maximum would refuse, and Knife is defined before the pickup that gives
    // weapon 1.
    Parse(r, WithPrelude({"gameinfo", "setamount amtMaxHealth 200", "end", "weapon Knife", "initialframe 20",
                          "attackinfo 1 3 at_knife", "end", "objects", "addtype lamp oc_normal",
                          "addtype medkit oc_health 150", "addtype knife oc_weapon 1", "addtype cross oc_treasure 100",
                          "addobject 30 5 medkit", "addobject 31 6 cross", "setsound 31 35", "setface 31 40",
                          "animate 31 4 2", "setface 30 41", "end"}));
    ASSERT_TRUE(r.ok) << r.Error();
    const GameDefinition& g = r.game;
    ASSERT_EQ(g.ObjectTypes.size(), 4u);
    EXPECT_EQ(g.ObjectTypes[1].Class, oc_health);
    EXPECT_EQ(g.ObjectTypes[1].Amount, 150);
    // A type declared without an amount gets 0.
    EXPECT_EQ(g.ObjectTypes[0].Amount, 0);
    EXPECT_EQ(g.ObjectTypes[2].Amount, 1);
    // Two addobject lines give three definitions. The third is not written by the script and
    // carries the map code -1.
    ASSERT_EQ(g.ObjectDefs.size(), 3u);
    EXPECT_EQ(g.ObjectDefs[0].Sprite, 5 + 64);
    EXPECT_EQ(g.ObjectDefs[0].Type, 1);
    // An object without a name of its own is called NEW.
    EXPECT_EQ(g.ObjectDefs[0].Name, "NEW");
    EXPECT_EQ(g.ObjectDefs[1].PickupSound, 35);
    EXPECT_EQ(g.ObjectDefs[1].PickupFace, 40);
    EXPECT_EQ(g.ObjectDefs[1].FrameCount, 4);
    EXPECT_EQ(g.ObjectDefs[1].AnimationSpeed, 2);
    EXPECT_EQ(g.ObjectDefs[0].PickupFace, 41); // set after the warning
    EXPECT_EQ(g.ObjectDefs[2].MapCode, -1);
    EXPECT_EQ(FindObjectDef(g, 31), 1);
    // Object 31 had its sound set before its face, so the one message comes from object 30, which
    // has no sound.
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "Cannot set the pickup face for an object with no pick up sound.");
    EXPECT_EQ(r.messages[0].kind, ScriptMessage::Kind::Warning);
}

TEST(Walls, CodesFitTheSixteenBitGrids) {
    // Above 32767 a code would read as an actor in the grids and let the player through.
    const struct {
        const char* code;
        std::string error;
    } cases[] = {{"32767", ""}, {"32768", "Number too large."}, {"65535", "Number too large."}};
    // The last accepted code is the largest signed 16-bit value. As signed 16-bit numbers, 32768
    // would turn into -32768 and 65535 into -1.
    for (const auto& c : cases) {
        ParseOutcome r;
        Parse(r, WithPrelude({"walls", std::string("addwall ") + c.code + " 8", "end"}));
        EXPECT_EQ(r.Error(), c.error) << c.code;
        EXPECT_EQ(r.ok, c.error.empty()) << c.code;
    }
}

TEST(Walls, WallsAnimationsExplosionAndDoors) {
    ParseOutcome r;
    // The addwall values are the code, the north-south texture, then optionally the east-west
    // texture, the flags and a key. Each form appears once, and the second explosion follows the
    // first to show which one counts.
    Parse(r, WithPrelude({"walls", "addwall 5 8", "addwall 6 8 20", "addwall 7 8 9 wf_key 3", "addwall 8 8 9 2 3",
                          "animate 5 300 10 11", "explosion 200 40 41 42 43", "explosion 250 44 45",
                          "adddoor 90 56 57 58 59", "adddoor 92 60 61 58 59 dr_lock1",
                          "adddoor 94 56 57 58 59 dr_nwonly 40 41", "adddoor 96 56 57 58 59 dr_seonly 42 43", "end"}));
    ASSERT_TRUE(r.ok) << r.Error();
    const GameDefinition& g = r.game;
    ASSERT_EQ(g.WallDefs.size(), 6u);
    // With one texture given, the east-west side takes the next one: 8 gives 9. The animate line
    // then adds its pair, 10 to the north-south frames and 11 to the east-west frames.
    EXPECT_EQ(g.WallDefs[0].NorthSouthFrames, (std::vector<int>{8, 10}));
    EXPECT_EQ(g.WallDefs[0].EastWestFrames, (std::vector<int>{9, 11}));
    EXPECT_EQ(g.WallDefs[0].FrameTime, 300);
    EXPECT_EQ(g.WallDefs[1].EastWestFrames, (std::vector<int>{20}));
    // A wall without an animate line keeps a frame time of 0.
    EXPECT_EQ(g.WallDefs[1].FrameTime, 0);
    EXPECT_EQ(g.WallDefs[2].Flags, wf_key);
    EXPECT_EQ(g.WallDefs[2].Key, 3);
    EXPECT_EQ(g.WallDefs[3].Flags, 2); // no name, still accepted
    EXPECT_EQ(g.WallDefs[3].Key, 0);   // a key only for wf_key walls
    EXPECT_EQ(g.WallDefs[4].Code, ExplosionWallCode);
    // The frames alternate between the sides: of 40 41 42 43 the north-south side gets 40 and 42.
    EXPECT_EQ(g.WallDefs[4].NorthSouthFrames, (std::vector<int>{40, 42}));
    // ExplosionWall is an index into WallDefs. Both explosions keep an entry there, at 4 and 5,
    // after the four walls.
    EXPECT_EQ(g.ExplosionWall, 5); // the second explosion replaces the first
    EXPECT_EQ(FindWallDef(g, 6), 1);
    ASSERT_EQ(g.DoorDefs.size(), 4u);
    // The four textures of a plain door are the horizontal door, the vertical door and the two
    // side pictures. Each door picture serves both of its faces unless a one-sided kind changes
    // that.
    EXPECT_EQ(g.DoorDefs[0].HorizontalNorth, 56);
    EXPECT_EQ(g.DoorDefs[0].HorizontalSouth, 56);
    EXPECT_EQ(g.DoorDefs[0].VerticalWest, 57);
    EXPECT_EQ(g.DoorDefs[0].VerticalEast, 57);
    EXPECT_EQ(g.DoorDefs[0].SideNorthSouth, 58);
    EXPECT_EQ(g.DoorDefs[0].SideEastWest, 59);
    EXPECT_EQ(g.DoorDefs[1].Kind, dr_lock1);
    // The two extra textures replace one face in each direction: HorizontalNorth and VerticalEast
    // for dr_nwonly, HorizontalSouth and VerticalWest for dr_seonly. The opposite faces keep 56
    // and 57.
    EXPECT_EQ(g.DoorDefs[2].HorizontalNorth, 40);
    EXPECT_EQ(g.DoorDefs[2].HorizontalSouth, 56);
    EXPECT_EQ(g.DoorDefs[2].VerticalEast, 41);
    EXPECT_EQ(g.DoorDefs[3].HorizontalSouth, 42);
    EXPECT_EQ(g.DoorDefs[3].VerticalWest, 43);
    EXPECT_EQ(g.DoorDefs[3].VerticalEast, 57);
}

TEST(Weapon, AttackFramesInMilliseconds) {
    ParseOutcome r;
    Parse(r, WithPrelude({"weapon \"Machine gun\"", "statusbarpic 90", "initialframe 30", "setsound 4", "startweapon",
                          "attackinfo 1 6", "attackinfo 2 7 at_machinegunrepeat", "attackinfo 3 1", "end"}));
    ASSERT_TRUE(r.ok) << r.Error();
    ASSERT_EQ(r.game.Weapons.size(), 1u);
    const WeaponDef& w = r.game.Weapons[0];
    EXPECT_EQ(w.Name, "Machine gun");
    EXPECT_EQ(w.StatusBarPicture, 90);
    EXPECT_EQ(w.InitialFrame, 30 + 64);
    EXPECT_EQ(w.Sound, 4);
    EXPECT_TRUE(w.StartWeapon);
    // A weapon without a projectile class has 0 here, so 0 means none and is not a reference to
    // the first class.
    EXPECT_EQ(w.ProjectileClass, 0);
    ASSERT_EQ(w.Attack.size(), 3u);
    // Attack times are rounded to whole milliseconds, while actor states keep fractions. Seven
    // tics are exactly 100 ms, and one tic, 14.29 ms, becomes 14.
    EXPECT_EQ(w.Attack[0].Time, 86); // 85.71 ms
    EXPECT_EQ(w.Attack[0].Kind, at_none);
    EXPECT_EQ(w.Attack[1].Time, 100);
    EXPECT_EQ(w.Attack[1].Kind, at_machinegunrepeat);
    EXPECT_EQ(w.Attack[2].Time, 14);
    EXPECT_EQ(w.Attack[2].Frame, 3);
}

TEST(Validation, RequiredPictures) {
    struct Case {
        std::vector<std::string> gameinfo;
        std::string error; // empty: passes
    };
    // One missing role is named at a time. With the intermission in use pt_colon is reported
    // first; nointermission lifts that group, so the status bar and then the tile picture come up.
    // The fourth script sets the intermission pictures up to pt_expoint, and the fifth shows
    // setreadthis asking for the window pictures. The last is the smallest block that passes.
    const Case cases[] = {
        {{"setpicture pt_tile8 133"}, "Not all required picture types are defined: pt_colon"},
        {{"nointermission", "setpicture pt_tile8 133"}, "Not all required picture types are defined: pt_statusbar"},
        {{"nointermission", "setpicture pt_statusbar 10"}, "Not all required picture types are defined: pt_tile8"},
        {{"setpicture pt_statusbar 10", "setpicture pt_tile8 133", "setpicture pt_colon 11", "setpicture pt_inum0 12",
          "setpicture pt_percent 13", "setpicture pt_a 14"},
         "Not all required picture types are defined: pt_expoint"},
        {{"nointermission", "setpicture pt_statusbar 10", "setpicture pt_tile8 133", "setreadthis 140"},
         "Not all required picture types are defined: pt_topwindowpic"},
        {{"nointermission", "setpicture pt_statusbar 10", "setpicture pt_tile8 133"}, ""},
    };
    for (const Case& c : cases) {
        // These scripts are built without the prelude, which would supply the very pictures whose
        // absence is tested.
        std::vector<std::string> lines = {"gameinfo"};
        lines.insert(lines.end(), c.gameinfo.begin(), c.gameinfo.end());
        lines.push_back("end");
        ParseOutcome r;
        Parse(r, Script(lines));
        EXPECT_EQ(r.ok, c.error.empty()) << c.error;
        EXPECT_EQ(r.Error(), c.error);
        if (!c.error.empty()) {
            // The check runs over the finished script, so no single line is to blame and the line
            // stays at -1.
            EXPECT_EQ(r.ErrorLine(), -1);
            EXPECT_EQ(r.box.lastText, "Error: " + c.error);
        }
    }
}

TEST(Validation, ApostropheFallsBackToColon) {
    ParseOutcome r;
    Parse(r, Script({"gameinfo", "setpicture pt_statusbar 10", "setpicture pt_tile8 133", "setpicture pt_colon 11",
                     "setpicture pt_inum0 12", "setpicture pt_percent 13", "setpicture pt_a 14",
                     "setpicture pt_expoint 15", "end"}));
    ASSERT_TRUE(r.ok) << r.Error();
    // The intermission is in use and no apostrophe picture is set, so the colon's picture, 11, is
    // used in its place. With a minimal script, which has no colon either, the role stays at -1.
    EXPECT_EQ(r.game.PictureRoles[pt_apostrophe], 11);

    ParseOutcome none;
    Parse(none, MinimalGameInfo());
    EXPECT_EQ(none.game.PictureRoles[pt_apostrophe], -1);
}

TEST(Validation, DefaultWallsAndDoors) {
    ParseOutcome r;
    Parse(r, MinimalGameInfo());
    ASSERT_TRUE(r.ok);
    // A script without walls gets codes 1 to 63. Wall n uses textures 2 * (n - 1) and the one
    // after it, so wall 63 has 124 and 125.
    ASSERT_EQ(r.game.WallDefs.size(), 63u);
    EXPECT_EQ(r.game.WallDefs[0].Code, 1);
    EXPECT_EQ(r.game.WallDefs[62].Code, 63);
    EXPECT_EQ(r.game.WallDefs[62].NorthSouthFrames, (std::vector<int>{124}));
    EXPECT_EQ(r.game.WallDefs[62].EastWestFrames, (std::vector<int>{125}));
    EXPECT_EQ(r.game.WallDefs[62].FrameTime, 500);
    ASSERT_EQ(r.game.DoorDefs.size(), 6u);
    // Default doors take their textures from the last eight wall pages, so these expectations are
    // offsets from the page count and hold for another count too.
    const int w = VgaLimits().wallPageCount;
    EXPECT_EQ(r.game.DoorDefs[0].Code, 90);
    EXPECT_EQ(r.game.DoorDefs[0].HorizontalNorth, w - 8);
    EXPECT_EQ(r.game.DoorDefs[0].VerticalEast, w - 7);
    EXPECT_EQ(r.game.DoorDefs[0].SideNorthSouth, w - 6);
    EXPECT_EQ(r.game.DoorDefs[0].SideEastWest, w - 5);
    // Default door codes go up in steps of two: index 4 is 98 and index 5 is 100.
    EXPECT_EQ(r.game.DoorDefs[4].Code, 98);
    EXPECT_EQ(r.game.DoorDefs[4].Kind, dr_lock4);
    EXPECT_EQ(r.game.DoorDefs[4].HorizontalSouth, w - 2);
    EXPECT_EQ(r.game.DoorDefs[5].Code, 100);
    EXPECT_EQ(r.game.DoorDefs[5].VerticalWest, w - 3);

    // A script with one wall keeps only that wall; its doors replace the defaults.
    ParseOutcome own;
    // Defaults are given for a script that defines none of its own, so one addwall and one adddoor
    // leave exactly one of each.
    Parse(own, WithPrelude({"walls", "addwall 5 8", "adddoor 90 56 57 58 59", "end"}));
    ASSERT_TRUE(own.ok);
    EXPECT_EQ(own.game.WallDefs.size(), 1u);
    EXPECT_EQ(own.game.DoorDefs.size(), 1u);
}

TEST(Ranges, EgaSpritesAndTexturesAreChunks) {
    const std::string prelude =
        Script({"gameinfo", "nointermission", "setpicture pt_statusbar 10", "setpicture pt_tile8 65", "end"});
    ParseOutcome r;
    // Sprites span the pictures and masked pictures: 5..65; textures 5..55.
    Parse(r, prelude + Script({"objects", "addtype lamp oc_normal", "addobject 30 65 lamp", "end", "walls",
                               "addwall 1 55 5", "end"}),
          EgaLimits());
    ASSERT_TRUE(r.ok) << r.Error();
    // In a VGA set 64 would have been added here. EGA sprites and textures are chunk numbers
    // already and are stored unchanged.
    EXPECT_EQ(r.game.ObjectDefs[0].Sprite, 65); // a chunk, not a page
    EXPECT_EQ(r.game.WallDefs[0].NorthSouthFrames, (std::vector<int>{55}));
    EXPECT_EQ(r.game.Episodes.size(), 0u);

    ParseOutcome low;
    // Chunk 4 is just below the texture range, and sprite 66 in the next script just above the
    // sprite range, so both ends are tested at their nearest invalid value.
    Parse(low, prelude + Script({"walls", "addwall 1 4", "end"}), EgaLimits());
    EXPECT_EQ(low.Error(), "Number too small.");
    ParseOutcome high;
    Parse(high, prelude + Script({"objects", "addtype lamp oc_normal", "addobject 30 66 lamp", "end"}), EgaLimits());
    EXPECT_EQ(high.Error(), "Number too large.");
    ParseOutcome maps;
    Parse(maps, prelude + Script({"episode 0 E", "end"}), EgaLimits());
    ASSERT_TRUE(maps.ok);
    // The default colours depend on the data set: 0 and 8 here, 29 and 25 in a VGA set.
    EXPECT_EQ(maps.game.Episodes[0].Maps[0].CeilingColor, 0);
    EXPECT_EQ(maps.game.Episodes[0].Maps[0].FloorColor, 8);
}

TEST(Ranges, ASingleValueRangeFromDataCountsIsNotChecked) {
    ScriptDataLimits limits = VgaLimits();
    // With the normal limits 86 is the highest sound. A count of 1 makes both ends of the range 0,
    // which switches the check off, so 55 is stored as written.
    limits.soundCount = 1; // 0..0
    ParseOutcome r;
    Parse(r, WithPrelude({"gameinfo", "setsound st_yeah 55", "end"}), limits);
    ASSERT_TRUE(r.ok) << r.Error();
    EXPECT_EQ(r.game.SoundRoles[st_yeah], 55);
}

} // namespace
} // namespace velmora::test
