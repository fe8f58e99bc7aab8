// The game definition: everything a ZPK script says about a game.
//
// Which picture, palette, sound, song, colour and font chunks play which
// role, the amounts and difficulty names, the episodes with their per-map
// settings, the actor and projectile classes with their animation states,
// the object types and placed objects, the walls, doors, weapons, the
// digitised-sound map and the game palette.
//
// ParseZPK (script/modZPKScript.h) resets it to the defaults and fills it
// once per Load; afterwards the rest of the program only reads it, except
// for the run-time fields marked below (wall animation, blakestone flats).
//
// Conventions: "-1" means "not defined"; chunk numbers are graphics-file
// chunks, sound numbers index the audio file's sound effects, music numbers
// its songs. A sprite is a page number of the page file on VGA data sets
// and a graphics chunk on EGA data sets. Durations are milliseconds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// ---------------------------------------------------------------------------
// Built-in numbers of the language. Each enumerator is also a script name
// with the same value (DefineBuiltInNames); the script may write them in any
// letter case.

enum Difficulty : int { gd_baby = 0, gd_easy, gd_medium, gd_hard };
inline constexpr int DifficultyCount = 4;

// Object classes: what picking up (or bumping into) an object does.
enum ObjectClass : int {
    oc_normal = 0, oc_solid, oc_lowhealth, oc_health, oc_key, oc_treasure, oc_ammo, oc_weapon,
    oc_warp, oc_life, oc_bolts, oc_nukes, oc_potion, oc_scroll, oc_endgame, oc_exitgate,
    oc_warpgate, oc_chest, oc_gem
};
inline constexpr int ObjectClassLimit = 19; // class 19 exists but has no name

// Animation slots of a class; index into ActorClass::States.
enum StateSlot : int {
    s_none = 0, s_stand, s_path, s_pain, s_shoot, s_bite, s_chase, s_tired, s_die, s_dead,
    s_deathcam, s_bjrun, s_bjjump, s_projectile, s_smoke, s_boom
};
inline constexpr int StateSlotCount = 16;

// Think and action routines; 0 is "none".
enum Routine : int {
    r_none = 0, T_Stand, T_Path, T_BouncePath, T_Chase, A_Step, A_Shoot, A_DeathScream, A_Throw,
    A_Slurpie, A_UShoot, A_LaunchShootLeft, A_LaunchShootRight, A_Breathing, A_Relaunch,
    A_Victory, A_Dormant, A_Disappear, A_Bite, T_BJRun, T_BJJump, A_BJYell, A_BJDone,
    // Given only by projectile blocks to s_projectile states.
    T_ProjectileFlight = 23, A_ProjectileSmoke = 24
};

// Sound roles of a class; index into ActorClass::Sounds.
enum SoundSlot : int {
    as_sight = 0, as_shoot, as_step, as_slurpie, as_breath, as_bite, as_death, ps_fire, ps_boom
};
inline constexpr int SoundSlotCount = 9;

enum PaletteRole : int { pal_title = 0, pal_credits };
inline constexpr int PaletteRoleCount = 2;

// Wall flags (value 2 has no name but is accepted).
enum WallFlag : int { wf_normal = 0, wf_door = 1, wf_pushwall = 3, wf_weak = 4, wf_key = 5, wf_bumpdoor = 6 };

enum GameTypeValue : int { gt_normal = 0, gt_blakestone, gt_catacomb3d, gt_catacombtrilogy };

enum PictureRole : int {
    pt_title = 0, pt_credits, pt_paused, pt_nokey, pt_key1, pt_key2, pt_blanknum, pt_num0,
    pt_firstface, pt_deadface, pt_deathcam, pt_breath1, pt_breath2, pt_colon, pt_inum0,
    pt_percent, pt_a, pt_expoint, pt_apostrophe, pt_bjwins, pt_hsheader, pt_hslevel, pt_hsname,
    pt_hsscore, pt_hswongame, pt_hsback, pt_statusbar, pt_tile8, pt_topwindowpic,
    pt_leftwindowpic, pt_rightwindowpic, pt_bottominfopic, pt_sidebar, pt_compass,
    pt_fullcharge, pt_nocharge, pt_egaface, pt_egadeadface, pt_scrolltop, pt_firstscroll,
    pt_entering, pt_deathscreen, pt_scrollbottom, pt_gemback, pt_firstgem
};
inline constexpr int PictureRoleCount = 45;

enum SoundRole : int {
    st_pushwall = 0, st_leveldone, st_closedoor, st_opendoor, st_bonustic, st_bonus100,
    st_bonusother, st_bonus0, st_yeah, st_noway, st_donothing, st_1up, st_playerdeath,
    st_menumove1, st_menumove2, st_menucancel, st_menuconfirm, st_hitwall
};
inline constexpr int SoundRoleCount = 18;

// Door kinds: plain; needs key 1..4; opens only from the north/west side;
// only from the south/east side.
enum DoorKind : int { dr_normal = 0, dr_lock1, dr_lock2, dr_lock3, dr_lock4, dr_nwonly, dr_seonly };

enum MusicRole : int {
    mt_title = 0, mt_menu, mt_intermission, mt_victory, mt_highscores, mt_readthis, mt_victoryscreens
};
inline constexpr int MusicRoleCount = 7;

enum ColorRole : int {
    ct_menucaption = 0, ct_selected, ct_enabled, ct_disabled, ct_background, ct_border,
    ct_readthis, ct_selreadthis, ct_intermission, ct_messagetext, ct_backhighscore
};
inline constexpr int ColorRoleCount = 11;

enum FontRole : int { ft_menu = 0, ft_endart, ft_highscore };
inline constexpr int FontRoleCount = 3;

// Weapon attack kinds.
enum AttackKind : int {
    at_none = 0, at_knife, at_fireshot, at_machinegunrepeat, at_chaingunrepeat, at_charge,
    at_recharge, at_chargethrow, at_magicthrow
};

enum AmountIndex : int {
    amtStartHealth = 0, amtMaxHealth, amtStartAmmo, amtMaxAmmo, amtStartBolts, amtMaxBolts,
    amtStartNukes, amtMaxNukes, amtStartPotions, amtMaxPotions, amtStartLives, amtMaxLives,
    amtExtraPoints, amtGibLimit
};
inline constexpr int AmountCount = 14;

// The highest wall code: the level grids hold cells in 16 signed bits, where
// a negative value is an actor.
inline constexpr int kMaxWallCode = 32767;
// Map code of the explosion pseudo-wall in WallDefs.
inline constexpr int ExplosionWallCode = 32766;
// Class table entries 0..2 are reserved; entry 2 holds the victory run.
inline constexpr int BJRunClass = 2;
inline constexpr int FirstScriptClass = 3;
// 1000/70 in single precision: milliseconds per tic of 1/70 second.
inline constexpr float MillisecondsPerTic = 14.285714f;

// ---------------------------------------------------------------------------
// Records.

struct DifficultyDef {
    std::string Name;  // shown in the menu
    int Picture = 0;   // picture chunk
};

struct MapSettings {
    int CeilingColor = 29;     // palette index (EGA data sets: 0)
    int FloorColor = 25;       // palette index (EGA data sets: 8)
    int StartText = -1;        // end-art text chunk shown before the level
    int DoneText = -1;         // end-art text chunk shown after the level
    int NextMap = 0;           // 0-based map of the episode after the exit
    int SecretNextMap = 0;     // 0-based map after a secret exit
    int Music = -1;            // music number
    std::string ParTime = "??:??";
    std::string CompletedText; // level-completed screen text ("\n" kept as two characters)
    int AreaNames = -1;        // text chunk with the area names
    // Run time on gt_blakestone games: filled from the map at level set-up.
    int FloorTexture = -1;
    int CeilingTexture = -1;
};

struct VictoryScreen {
    int Picture = 0;     // picture chunk
    int DisplayTime = 0; // 1..350
};

struct EndScreen {
    int Picture = 0;  // picture chunk
    int Palette = -1; // palette chunk, -1 for the game palette
    std::string Text; // may be empty
};

struct EpisodeDef {
    std::string Name;
    int FirstMap = 0;    // map k of the episode is map FirstMap + k of the map file
    int MenuPicture = 0; // picture chunk
    std::vector<MapSettings> Maps;
    int StartMap = 0;    // 0-based
    std::vector<VictoryScreen> VictoryScreens;
    std::vector<EndScreen> EndScreens;
};

struct ActorState {
    int Sprite = 0;       // page number (VGA) or chunk (EGA)
    bool Rotate = false;  // eight views, one per direction relative to the viewer
    float Duration = 0;   // milliseconds; 0 = until a routine changes the state
    int Action = r_none;  // run once when the state's time runs out
    int Think = r_none;   // run on every pass while the state is current
};

// One record layout for actor classes and projectile classes.
struct ActorClass {
    std::string Name = "NEW";
    std::array<std::vector<ActorState>, StateSlotCount> States; // by StateSlot
    std::array<int, DifficultyCount> HitPoints{1, 1, 1, 1};
    int DamageBase = 0;    // projectiles: fixed part of the damage
    int DamageRandom = 0;  // projectiles: range of the random part (projectile default 31)
    bool Boss = false;
    bool Ghost = false;
    bool Bouncer = false;
    bool RocketRotate = false;
    bool FinishDeathScream = false;
    int StartDir = -1;     // 0..7, or -1 for the map's direction
    bool Hides = false;
    int ProjectileClass = -1; // class index
    int MorphClass = -1;      // class index
    bool IsProjectile = false;
    int DeathFace = -1;       // picture chunk
    bool GoodShot = false;
    bool CanOpenDoors = true;
    bool HasShootAttack = false;
    bool HasBiteAttack = false;
    int DropItem = -1;    // object type index
    int DropWeapon = -1;  // object type index
    int Speed = 512;      // map units per tic x 65536 (projectile default 8192)
    int Points = 100;
    int ReactionTime = 0;
    int ChaseSpeed = 1536;
    std::array<int, DifficultyCount> SpawnStand{};  // map codes, 0 = none
    std::array<int, DifficultyCount> SpawnPatrol{};
    int SpawnDead = 0;
    std::array<std::vector<int>, SoundSlotCount> Sounds; // alternatives by SoundSlot
};

struct ObjectType {
    int Class = oc_normal; // ObjectClass
    int Amount = 0;        // meaning depends on the class
};

struct ObjectDef {
    int Sprite = 0;
    std::string Name = "NEW";
    int MapCode = 0;        // 1..65535; -1 in the terminator entry
    int Type = 0;           // index into ObjectTypes
    int PickupSound = -1;   // sound number
    int PickupFace = -1;    // picture chunk
    int FrameCount = 0;     // consecutive sprites to animate, 0 = not animated
    int AnimationSpeed = 0; // 1..4, 0 when not animated
};

struct WallDef {
    int Code = 0;                       // plane-0 map code; 32766 for the explosion
    std::vector<int> NorthSouthFrames;  // textures of north and south faces, per frame
    std::vector<int> EastWestFrames;    // textures of east and west faces, per frame
    int FrameTime = 0;                  // ms per frame, 0 = not animated
    int ElapsedTime = 0;                // run time
    int CurrentFrame = 0;               // run time
    int Flags = wf_normal;
    int Key = 0;                        // 1..8 for wf_key; explosion: 1 while playing (run time)
};

struct DoorDef {
    int Code = 0;        // vertical door's map code; Code + 1 is the horizontal door
    int HorizontalNorth = 0; // leaf textures: horizontal door seen from the north,
    int HorizontalSouth = 0; //   from the south,
    int VerticalWest = 0;    //   vertical door seen from the west,
    int VerticalEast = 0;    //   from the east
    int SideNorthSouth = 0;  // door-side texture on north and south faces
    int SideEastWest = 0;    // door-side texture on east and west faces
    int Kind = dr_normal;
};

struct AttackInfo {
    int Time = 0;          // milliseconds
    int Kind = at_none;    // AttackKind
    int Frame = 0;         // added to the weapon's initial frame
};

struct WeaponDef {
    std::string Name;
    int StatusBarPicture = -1;
    int InitialFrame = -1;      // sprite at rest
    bool StartWeapon = false;
    int Sound = -1;             // digitised sound of the page file
    int ProjectileClass = 0;    // class index, 0 when not set
    int FullProjectileClass = 0;
    std::vector<AttackInfo> Attack;
};

// The script's name table: built-in names first, then the script's own.
struct ScriptVariable {
    std::string Name;  // lower case
    std::string Value; // text; numbers as decimal text
};
using ScriptVariables = std::vector<ScriptVariable>;

struct GameDefinition {
    std::array<int, PictureRoleCount> PictureRoles{};
    std::array<int, PaletteRoleCount> PaletteRoles{};
    std::array<int, SoundRoleCount> SoundRoles{};
    std::array<int, MusicRoleCount> MusicRoles{};
    std::array<int, ColorRoleCount> ColorRoles{};
    std::array<int, FontRoleCount> FontRoles{};
    std::array<int, AmountCount> Amounts{};
    std::array<DifficultyDef, DifficultyCount> Difficulties;

    int GameType = gt_normal;
    int ReadThisChunk = -1;
    bool NoIntermission = false;
    bool EndArtUsed = false;
    int ExplosionWall = -1;         // index into WallDefs
    bool GamePalDefined = false;
    std::array<std::uint32_t, 256> GamePalette{}; // 0x00BBGGRR: red in the lowest byte

    std::vector<int> DigiMap;       // entry i: the sound digitised sound i replaces
    std::vector<EpisodeDef> Episodes;
    // 0..2 reserved (2: the victory run), script classes from 3 in script
    // order; no empty entry follows the last one, so scans run to the end.
    std::vector<ActorClass> Classes;
    std::vector<ObjectType> ObjectTypes;
    std::vector<ObjectDef> ObjectDefs; // closed by an entry with MapCode -1
    std::vector<WallDef> WallDefs;
    std::vector<DoorDef> DoorDefs;
    std::vector<WeaponDef> Weapons;

    ScriptVariables Variables;
};

// Data-set facts the defaults depend on.
struct GameDefaultsContext {
    bool egaDataSet = false;
    int firstFontChunk = 1;
};

// Empties every table (three reserved classes) and sets the defaults of a
// fresh parse, built-in names included.
void ResetGameDefinition(GameDefinition& game, const GameDefaultsContext& context);

// The built-in names with their values, in definition order.
struct BuiltInName {
    const char* name;
    int value;
};
const std::vector<BuiltInName>& BuiltInNames();

// Default MapSettings of map `index` of an episode.
MapSettings DefaultMapSettings(int index, bool egaDataSet);

// Index of the first class from FirstScriptClass whose name matches without
// regard to case, or -1.
int FindClass(const GameDefinition& game, const std::string& name);
// Index of the first object definition / wall definition with that code, or -1.
int FindObjectDef(const GameDefinition& game, int code);
int FindWallDef(const GameDefinition& game, int code);
// Appends a door whose two horizontal faces share one texture and whose two
// vertical faces share another.
void AddDoorDef(GameDefinition& game, int code, int horizontal, int vertical, int sideNorthSouth,
                int sideEastWest, int kind);

} // namespace velmora
