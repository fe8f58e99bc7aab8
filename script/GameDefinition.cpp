/*
 * Supplies the script language's built-in names and the state a game definition has before a
 * script changes it. The name table is built once, and a reset copies it into the definition's
 * variables as lower-case names with decimal text. A reset discards everything the definition
 * held, so it has to come before any class, wall or door is added. The lookups are plain scans
 * that return the index of the first match, or -1.
 */
#include "script/GameDefinition.h"

#include <algorithm>
#include <cctype>

namespace velmora {

namespace {

// Works on its own copy of the text. The unsigned char parameter matters: tolower is undefined for
// negative values other than EOF, which a plain char above 127 can become.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A run of names numbered from `first` upwards.
void AddRun(std::vector<BuiltInName>& names, std::initializer_list<const char*> run, int first) {
    // Values come from position alone, so each run must list its names in the enum's order. With
    // gd_baby as 0, gd_medium in third place gets 2; a name left out would shift all those after
    // it.
    for (const char* name : run) names.push_back({name, first++});
}

std::vector<BuiltInName> MakeBuiltInNames() {
    std::vector<BuiltInName> n;
    // True is -1 rather than 1, and reaches the script variables as the text "-1".
    n.push_back({"true", -1});
    n.push_back({"false", 0});
    // Eight directions counter-clockwise in steps of 45 degrees, so opposite ones differ by 4:
    // East 0 and West 4, North 2 and South 6.
    AddRun(n, {"East", "NorthEast", "North", "NorthWest", "West", "SouthWest", "South", "SouthEast"}, 0);
    AddRun(n, {"oc_normal", "oc_solid", "oc_lowhealth", "oc_health", "oc_key", "oc_treasure", "oc_ammo",
               "oc_weapon", "oc_warp", "oc_life", "oc_bolts", "oc_nukes", "oc_potion", "oc_scroll",
               "oc_endgame", "oc_exitgate", "oc_warpgate", "oc_chest", "oc_gem"},
           oc_normal);
    AddRun(n, {"gd_baby", "gd_easy", "gd_medium", "gd_hard"}, gd_baby);
    const char* speeds[] = {"SPDPATROL", "SPDDOG", "SPDPATROL3", "SPDPATROL4",
                            "SPDPATROL5", "SPDDOG2", "SPDFAKEFIRE", "SPDROCKET"};
    // Paired with the names above by position, as the values are not consecutive. Speeds are map
    // units per tic times 65536, so 8192 is 1/8 unit per tic and 512 is 1/128.
    const int speedValues[] = {512, 1500, 1536, 2048, 2560, 3000, 4608, 8192};
    for (int i = 0; i < 8; ++i) n.push_back({speeds[i], speedValues[i]});
    // Starts at 1: slot 0, s_none, has no script name.
    AddRun(n, {"s_stand", "s_path", "s_pain", "s_shoot", "s_bite", "s_chase", "s_tired", "s_die", "s_dead",
               "s_deathcam", "s_bjrun", "s_bjjump", "s_projectile", "s_smoke", "s_boom"},
           s_stand);
    // Runs from 1 to 22; the two projectile routines, 23 and 24, get no name, so a script cannot
    // write them by name.
    AddRun(n, {"T_Stand", "T_Path", "T_BouncePath", "T_Chase", "A_Step", "A_Shoot", "A_DeathScream",
               "A_Throw", "A_Slurpie", "A_UShoot", "A_LaunchShootLeft", "A_LaunchShootRight",
               "A_Breathing", "A_Relaunch", "A_Victory", "A_Dormant", "A_Disappear", "A_Bite",
               "T_BJRun", "T_BJJump", "A_BJYell", "A_BJDone"},
           T_Stand);
    AddRun(n, {"as_sight", "as_shoot", "as_step", "as_slurpie", "as_breath", "as_bite", "as_death",
               "ps_fire", "ps_boom"},
           as_sight);
    AddRun(n, {"pal_title", "pal_credits"}, pal_title);
    // Added singly because the values skip 2; a run would give wf_pushwall 2 instead of 3.
    n.push_back({"wf_normal", wf_normal});
    n.push_back({"wf_door", wf_door});
    n.push_back({"wf_pushwall", wf_pushwall});
    n.push_back({"wf_weak", wf_weak});
    n.push_back({"wf_key", wf_key});
    n.push_back({"wf_bumpdoor", wf_bumpdoor});
    AddRun(n, {"gt_normal", "gt_blakestone", "gt_catacomb3d", "gt_catacombtrilogy"}, gt_normal);
    // The values index PictureRoles, so a new role needs its name here, its enumerator and a
    // larger PictureRoleCount, all in step.
    AddRun(n, {"pt_title", "pt_credits", "pt_paused", "pt_nokey", "pt_key1", "pt_key2", "pt_blanknum",
               "pt_num0", "pt_firstface", "pt_deadface", "pt_deathcam", "pt_breath1", "pt_breath2",
               "pt_colon", "pt_inum0", "pt_percent", "pt_a", "pt_expoint", "pt_apostrophe", "pt_bjwins",
               "pt_hsheader", "pt_hslevel", "pt_hsname", "pt_hsscore", "pt_hswongame", "pt_hsback",
               "pt_statusbar", "pt_tile8", "pt_topwindowpic", "pt_leftwindowpic", "pt_rightwindowpic",
               "pt_bottominfopic", "pt_sidebar", "pt_compass", "pt_fullcharge", "pt_nocharge",
               "pt_egaface", "pt_egadeadface", "pt_scrolltop", "pt_firstscroll", "pt_entering",
               "pt_deathscreen", "pt_scrollbottom", "pt_gemback", "pt_firstgem"},
           pt_title);
    AddRun(n, {"st_pushwall", "st_leveldone", "st_closedoor", "st_opendoor", "st_bonustic", "st_bonus100",
               "st_bonusother", "st_bonus0", "st_yeah", "st_noway", "st_donothing", "st_1up",
               "st_playerdeath", "st_menumove1", "st_menumove2", "st_menucancel", "st_menuconfirm",
               "st_hitwall"},
           st_pushwall);
    AddRun(n, {"dr_normal", "dr_lock1", "dr_lock2", "dr_lock3", "dr_lock4", "dr_nwonly", "dr_seonly"},
           dr_normal);
    AddRun(n, {"mt_title", "mt_menu", "mt_intermission", "mt_victory", "mt_highscores", "mt_readthis",
               "mt_victoryscreens"},
           mt_title);
    AddRun(n, {"ct_menucaption", "ct_selected", "ct_enabled", "ct_disabled", "ct_background", "ct_border",
               "ct_readthis", "ct_selreadthis", "ct_intermission", "ct_messagetext", "ct_backhighscore"},
           ct_menucaption);
    AddRun(n, {"ft_menu", "ft_endart", "ft_highscore"}, ft_menu);
    AddRun(n, {"at_none", "at_knife", "at_fireshot", "at_machinegunrepeat", "at_chaingunrepeat",
               "at_charge", "at_recharge", "at_chargethrow", "at_magicthrow"},
           at_none);
    AddRun(n, {"amtStartHealth", "amtMaxHealth", "amtStartAmmo", "amtMaxAmmo", "amtStartBolts",
               "amtMaxBolts", "amtStartNukes", "amtMaxNukes", "amtStartPotions", "amtMaxPotions",
               "amtStartLives", "amtMaxLives", "amtExtraPoints", "amtGibLimit"},
           amtStartHealth);
    return n;
}

} // namespace

const std::vector<BuiltInName>& BuiltInNames() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<BuiltInName> names = MakeBuiltInNames();
    return names;
}

MapSettings DefaultMapSettings(int index, bool egaDataSet) {
    MapSettings map;
    map.CeilingColor = egaDataSet ? 0 : 29;
    map.FloorColor = egaDataSet ? 8 : 25;
    // Both exits lead to the next map in order unless changed later: index 4 gives 5 for each.
    map.NextMap = index + 1;
    map.SecretNextMap = index + 1;
    return map;
}

void ResetGameDefinition(GameDefinition& game, const GameDefaultsContext& context) {
    game = GameDefinition{};
    // Fills the reserved entries 0 to 2, so that the first class appended gets index 3.
    game.Classes.resize(FirstScriptClass);

    // Each value is stored as text, so SPDDOG becomes "spddog" with "1500".
    for (const BuiltInName& name : BuiltInNames())
        game.Variables.push_back({Lower(name.name), std::to_string(name.value)});

    game.Difficulties = {DifficultyDef{"Can I play, Daddy?", 0}, DifficultyDef{"Don't hurt me.", 0},
                         DifficultyDef{"Bring 'em on!", 0}, DifficultyDef{"I am Death incarnate!", 0}};
    // The fresh arrays hold 0, which would read as a real chunk or sound number, hence the -1 for
    // roles not defined.
    game.PictureRoles.fill(-1);
    game.PaletteRoles.fill(-1);
    game.SoundRoles.fill(-1);
    game.MusicRoles.fill(-1);
    // Both lists follow the order of ColorRole; ct_intermission, at index 8, is 15 for EGA data
    // and 127 otherwise.
    if (context.egaDataSet)
        game.ColorRoles = {12, 12, 4, 8, 0, 4, 4, 12, 15, 0, 0};
    else
        game.ColorRoles = {35, 19, 23, 43, 45, 35, 74, 71, 127, 0, 0};
    // The menu uses the second font and the other two roles the first: with firstFontChunk 1 the
    // roles are 2, 1, 1.
    game.FontRoles = {context.firstFontChunk + 1, context.firstFontChunk, context.firstFontChunk};
    // In the order of AmountIndex, mostly as start and maximum pairs: health 100 of 100, ammo 8 of
    // 99, lives 3 of 9, then extra points 40000 and gib limit 10.
    game.Amounts = {100, 100, 8, 99, 0, 8, 0, 8, 0, 8, 3, 9, 40000, 10};
}

int FindClass(const GameDefinition& game, const std::string& name) {
    const std::string wanted = Lower(name);
    // Starting after the reserved entries keeps their default name "NEW" from matching. If two
    // classes share a name, the earlier one is found.
    for (int i = FirstScriptClass; i < static_cast<int>(game.Classes.size()); ++i)
        if (Lower(game.Classes[i].Name) == wanted) return i;
    return -1;
}

// The closing entry is scanned too, so once it is in place a search for -1 returns its index.
int FindObjectDef(const GameDefinition& game, int code) {
    for (int i = 0; i < static_cast<int>(game.ObjectDefs.size()); ++i)
        if (game.ObjectDefs[i].MapCode == code) return i;
    return -1;
}

// Gives an index rather than a pointer, which stays usable when WallDefs grows and moves its
// entries.
int FindWallDef(const GameDefinition& game, int code) {
    for (int i = 0; i < static_cast<int>(game.WallDefs.size()); ++i)
        if (game.WallDefs[i].Code == code) return i;
    return -1;
}

// One record serves two map codes, code for the vertical door and code + 1 for the horizontal one:
// 90 also takes 91. Nothing is checked for duplicates here.
void AddDoorDef(GameDefinition& game, int code, int horizontal, int vertical, int sideNorthSouth,
                int sideEastWest, int kind) {
    DoorDef door;
    door.Code = code;
    door.HorizontalNorth = horizontal;
    door.HorizontalSouth = horizontal;
    door.VerticalWest = vertical;
    door.VerticalEast = vertical;
    door.SideNorthSouth = sideNorthSouth;
    door.SideEastWest = sideEastWest;
    door.Kind = kind;
    game.DoorDefs.push_back(door);
}

} // namespace velmora
