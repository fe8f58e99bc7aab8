/*
 * Builds a complete two-map demo set, with maps, sounds, music, pictures and the script that ties
 * them together, in two variants chosen by the trilogy flag. CatacombDemo drives it: it builds the
 * maps from character drawings, collects the sounds and pictures in lists, works out where each
 * group of graphics chunks begins, and has CatacombScript write those numbers out. Pictures and
 * sounds are referred to by name until then, so their position in the lists decides their number.
 * The map codes are shared enums, used by BuildMap when it fills the planes and by the script when
 * it defines them. A change to one variant usually has to be made in the map, the picture list and
 * the script alike.
 */
#include "tools/demo/DemoCatacomb.h"

#include "tools/demo/DemoArt.h"
#include "tools/demo/DemoEgaArt.h"
#include "tools/demo/DemoMusic.h"
#include "tools/demo/DemoSound.h"
#include "tools/writers/ImfWriter.h"

#include <map>
#include <stdexcept>

namespace velmora::demo {
namespace {

// Wall codes of plane 0.
enum WallCode : std::uint16_t {
    // Codes 1 to 4 are plain walls in both variants. The weak wall, the key wall and the gate are
    // treated differently by each, in BuildMap as well as in CatacombScript.
    kStone = 1,
    kBrick = 2,
    kWood = 3,
    kMetal = 4,
    kWeak = 5,
    kKeyWall = 6,
    kGateWall = 7,
    kDoorCode = 30, // 30 vertical, 31 horizontal
};

// Floor codes: 181 and up also name the area (the map's area names).
enum FloorCode : std::uint16_t {
    // The four codes are in the same order as the area names that CatacombDemo encodes, so 181
    // goes with ENTRY HALL and 184 with GOBLIN DEN. Keep both lists in step.
    kEntryHall = 181,
    kCryptGate = 182, // the Catacomb 3-D exit tile's floor: 182 leads to map 2
    kNarrowWay = 183,
    kGoblinDen = 184,
};

// Object and actor codes of the info plane (plane 2).
enum InfoCode : std::uint16_t {
    kPlayerNorth = 1,
    kBoltCode = 40,
    // The entries without a value count up from 40, so the nuke is 41 and the exit gate 51.
    // Inserting one shifts those after it, which the map and the script both follow; the run must
    // stay below the goblin's 60.
    kNukeCode,
    kPotionCode,
    kScrollCode,
    kChestCode,
    kKeyCode,
    kTreasureCode,
    kGemCode,
    kLampCode,
    kBarrelCode,
    kPlantCode,
    kExitGateCode,
    kGoblinStand = 60, // 60..63 by direction: east, north, west, south
};

// Info-plane marks of the trilogy's special walls.
constexpr std::uint16_t kTrilogyWeak = 0xFC00;
// The marks lie far above the object codes, so the two can share the info plane without clashing.
constexpr std::uint16_t kTrilogyKeyWall = 0xFE00;
constexpr std::uint16_t kTrilogyNextMap = 0xFF00;

// The first crypt. Walls: # stone, B brick, W wood, M metal, x weak, k key
// wall, G the gate, D a door passed north-south; things on the floor:
// @ the player facing north, b bolt, n nuke, p potion, s scroll, c chest,
// y key, t treasure, j a gem (treasure in Catacomb 3-D, which has no gems),
// l lamp pillar, r barrel, f plant, g a goblin facing south.
constexpr const char* kCrypt[] = {
    "#########", //
    "####G####", //
    "###l.l###", //
    "BBBBxBBBB", //
    "Br..j..fB", //
    "B...g...B", //
    "Bt.....tB", //
    "MMMMkMMMM", //
    "WWWW.WWWW", //
    "WWWWyWWWW", //
    "WWWWcWWWW", //
    "WWWWnWWWW", //
    "####D####", //
    "#l..s..l#", //
    "#...p...#", //
    "#r..b..f#", //
    "#.......#", //
    "#l..@..l#", //
    "#########", //
};

// The deeper crypt the gate leads to.
constexpr const char* kDeeper[] = {
    "BBBBBBB", //
    "Bt.l.tB", //
    "B.....B", //
    "B..@..B", //
    "Br...fB", //
    "BBBBBBB", //
};

// The limits follow the rows of kCrypt: 0 to 2 around the gate, 3 to 6 the goblin's room, 7 to 11
// the passage behind the key wall, and from 12 on the hall. Adding or removing a row there means
// moving them. The deeper crypt is a single area.
FloorCode FloorOfRow(int row, bool first) {
    if (!first)
        return kEntryHall;
    if (row <= 2)
        return kCryptGate;
    if (row <= 6)
        return kGoblinDen;
    if (row <= 11)
        return kNarrowWay;
    return kEntryHall;
}

// Turns a drawing into three planes of equal size: walls and floors, an unused one, and info. The
// height comes from the length of the array and the width from the first row, so all rows must be
// as long as that one.
template <std::size_t Rows>
MapContent BuildMap(const char* const (&rows)[Rows], const std::string& name, bool first,
                    bool trilogy) {
    MapContent map;
    map.Name = name;
    map.Height = static_cast<int>(Rows);
    map.Width = static_cast<int>(std::string(rows[0]).size());
    const std::size_t cells = static_cast<std::size_t>(map.Width * map.Height);
    std::vector<std::uint16_t> walls(cells, 0), unused(cells, 0), info(cells, 0);
    // Cells are stored row by row: in a map 9 wide, the gate at x 4, y 1 is cell 1 * 9 + 4 = 13.
    const auto at = [&](int x, int y) { return static_cast<std::size_t>(y * map.Width + x); };
    static const std::map<char, std::uint16_t> wallOf = {
        {'#', kStone}, {'B', kBrick}, {'W', kWood}, {'M', kMetal}, {'x', kWeak}, {'k', kKeyWall}};
    // Holds the things that have the same code in both variants. The gem mark j is left out
    // because its code depends on the variant, and a '.' finds nothing here and leaves the info
    // cell at 0.
    static const std::map<char, std::uint16_t> thingOf = {
        {'@', kPlayerNorth}, {'b', kBoltCode},   {'n', kNukeCode},  {'p', kPotionCode},
        {'s', kScrollCode},  {'c', kChestCode},  {'y', kKeyCode},   {'t', kTreasureCode},
        {'l', kLampCode},    {'r', kBarrelCode}, {'f', kPlantCode}, {'g', kGoblinStand + 3}};
    for (int y = 0; y < map.Height; ++y)
        for (int x = 0; x < map.Width; ++x) {
            const char c = rows[y][x];
            std::uint16_t& wall = walls[at(x, y)];
            if (const auto w = wallOf.find(c); w != wallOf.end()) {
                wall = w->second;
            } else if (c == 'D') {
                // The door in the drawing is passed north-south, so it takes the horizontal code,
                // 31.
                wall = kDoorCode + 1;
            } else if (c == 'G') {
                // Catacomb 3-D: a gate standing on the floor; the trilogy: a gate
                // in the wall, opened by no key (the cell south of it holds 0).
                wall = trilogy ? std::uint16_t{kGateWall} : std::uint16_t{FloorOfRow(y, first)};
                // For the trilogy the cell becomes wall 7 with the next-map mark. Otherwise it
                // stays floor, code 182 from row 1, with the exit gate standing on it as object
                // 51.
                info[at(x, y)] = trilogy ? kTrilogyNextMap : std::uint16_t{kExitGateCode};
            } else {
                wall = FloorOfRow(y, first);
                if (const auto t = thingOf.find(c); t != thingOf.end())
                    info[at(x, y)] = t->second;
            }
            // The cell already has its floor code from the branch above; this adds the object.
            if (c == 'j')
                info[at(x, y)] = trilogy ? std::uint16_t{kGemCode} : std::uint16_t{kTreasureCode};
            if (trilogy && c == 'x')
                info[at(x, y)] = kTrilogyWeak;
            if (trilogy && c == 'k') {
                info[at(x, y)] = kTrilogyKeyWall;
                // Writes 256, the key number in the high byte, into the cell south of the wall.
                // That cell is visited a row later, so it must be plain floor: a thing drawn there
                // would overwrite the key number. A k on the last row would write past the plane.
                // In kCrypt the k is at row 7 and the cell below it is '.'.
                info[at(x, y + 1)] = 1 << 8; // key 1 opens it
            }
        }
    map.Planes = {walls, unused, info};
    return map;
}

// The pictures in chunk order, each known by a name for the script.
class PictureList {
  public:
    // The index is the picture's place in the list, counted from 0; the script adds the first
    // picture chunk to it. Adding a name twice keeps both pictures but points the name at the
    // later one.
    int Add(const std::string& name, IndexedPicture picture) {
        index_[name] = static_cast<int>(pictures_.size());
        pictures_.push_back(std::move(picture));
        return index_[name];
    }
    // Throws on an unknown name, so a misspelt one stops the build instead of putting a wrong
    // number in the script.
    int Index(const std::string& name) const {
        const auto found = index_.find(name);
        if (found == index_.end())
            throw std::logic_error("no demo picture " + name);
        return found->second;
    }
    std::vector<IndexedPicture>& Pictures() { return pictures_; }

  private:
    std::vector<IndexedPicture> pictures_;
    std::map<std::string, int> index_;
};

// Stores a face and its darker copy. The script uses the first for north-south faces and the Dark
// one for east-west faces, so walls meeting at a corner differ in shade.
void AddWall(PictureList& list, const std::string& name, const IndexedPicture& face) {
    list.Add(name, face);
    list.Add(name + "Dark", Darker(face));
}

const char* const kRotations[] = {"0", "1", "2", "3", "4", "5", "6", "7"};

// The order of the Add calls decides the chunk numbers. Runs of which the script names just the
// first picture have to stay together and in order: the eight turns of each goblin step, the gems,
// the compass frames and the scroll texts.
PictureList CatacombPictures(bool trilogy) {
    PictureList list;
    AddWall(list, "Stone", StoneWall(1));
    AddWall(list, "Brick", BrickWall(kRed, kLightRed, 2));
    AddWall(list, "Wood", WoodWall(3));
    AddWall(list, "Metal", MetalWall(4));
    AddWall(list, "Weak", CrackedWall(5));
    AddWall(list, "KeyWall", RuneWall(kYellow));
    AddWall(list, "Gate", GateWall(true));
    list.Add("Door", DoorFace());
    list.Add("DoorSide", DoorSide());
    const std::pair<const char*, EgaItem> items[] = {
        {"Bolt", EgaItem::Bolt},         {"Nuke", EgaItem::Nuke},   {"Potion", EgaItem::Potion},
        {"Scroll", EgaItem::Scroll},     {"Chest", EgaItem::Chest}, {"Key", EgaItem::Key},
        {"Treasure", EgaItem::Treasure}, {"Gem", EgaItem::Gem},     {"Lamp", EgaItem::Lamp},
        {"Barrel", EgaItem::Barrel},     {"Plant", EgaItem::Plant}, {"GateSprite", EgaItem::Gate}};
    for (const auto& [name, item] : items)
        list.Add(name, ItemSprite(item));
    // Rotation is the inner loop, so the eight views of a step are neighbours, and the script
    // refers to a step by its _0 view.
    for (int step = 0; step < 3; ++step)
        for (int r = 0; r < 8; ++r)
            list.Add("Goblin" + std::to_string(step) + "_" + kRotations[r], GoblinFrame(r, step));
    const std::pair<const char*, GoblinAct> poses[] = {
        {"GoblinAim", GoblinAct::Aim},     {"GoblinThrow", GoblinAct::Throw},
        {"GoblinPain", GoblinAct::Pain},   {"GoblinFall1", GoblinAct::Fall1},
        {"GoblinFall2", GoblinAct::Fall2}, {"GoblinFall3", GoblinAct::Fall3},
        {"GoblinDead", GoblinAct::Dead}};
    for (const auto& [name, pose] : poses)
        list.Add(name, GoblinPoseFrame(pose));
    list.Add("Missile", MissileSprite(false));
    list.Add("Burst", MissileSprite(true));

    list.Add("Title", TitleScreen(trilogy ? "CRYPT OF ECHOES" : "GOBLIN CRYPT"));
    // The names added in each branch are the ones CatacombScript looks up in its matching branch.
    // The indicator pictures Gem0 to Gem4 are separate from the sprite Gem added above, which
    // stands on the map.
    if (trilogy) {
        list.Add("StatusBar", StatusBarTrilogy());
        list.Add("Compass", CompassFrame(-1));
        list.Add("GemBack", GemBack());
        for (int n = 0; n < 5; ++n)
            list.Add("Gem" + std::to_string(n), Gem(n));
    } else {
        list.Add("StatusBar", StatusBarCatacomb3D());
        list.Add("SideBar", SideBar());
        for (int f = 0; f < 16; ++f)
            list.Add("Compass" + std::to_string(f), CompassFrame(f));
        list.Add("Face", FaceBar(false));
        list.Add("DeadFace", FaceBar(true));
        list.Add("FullCharge", ChargeBar(true));
        list.Add("NoCharge", ChargeBar(false));
    }
    // ScrollPiece takes -1 for the top, -2 for the bottom and 0 to 7 for the texts.
    list.Add("ScrollTop", ScrollPiece(-1));
    for (int n = 0; n < 8; ++n)
        list.Add("ScrollText" + std::to_string(n), ScrollPiece(n));
    list.Add("ScrollBottom", ScrollPiece(-2));
    return list;
}

// The sounds, in chunk order.
struct CatacombSound {
    const char* Name;
    SoundRecipe Recipe;
};

// A sound's place in this table is its number in the script. Lookups go by name, so entries can be
// moved or added without changing the script code.
std::vector<CatacombSound> CatacombSounds() {
    // The arguments are the kind, the start and end pitch in hertz, the length in milliseconds and
    // the priority, then optionally repeats and vibrato. PICKUP rises from 660 to 1320 Hz within
    // 160 ms.
    const auto r = [](Timbre kind, double from, double to, int ms, int priority, int repeats = 1,
                      double vibrato = 0) {
        SoundRecipe s;
        s.Kind = kind;
        s.StartHz = from;
        s.EndHz = to;
        s.Milliseconds = ms;
        s.Priority = priority;
        s.Repeats = repeats;
        s.Vibrato = vibrato;
        return s;
    };
    return {
        {"PICKUP", r(Timbre::Bell, 660, 1320, 160, 40)},
        {"KEYPICKUP", r(Timbre::Bell, 880, 1760, 260, 45, 2)},
        {"DOOROPEN", r(Timbre::Thud, 110, 180, 300, 30)},
        {"DOORCLOSE", r(Timbre::Thud, 180, 90, 260, 30)},
        {"NOWAY", r(Timbre::Buzz, 160, 120, 200, 20)},
        {"HITWALL", r(Timbre::Thud, 90, 70, 80, 5)},
        {"THROW", r(Timbre::Noise, 900, 300, 200, 35)},
        {"BOOM", r(Timbre::Noise, 300, 60, 350, 50)},
        {"GOBLINSIGHT", r(Timbre::Voice, 220, 330, 300, 60, 1, 0.05)},
        {"GOBLINDEATH", r(Timbre::Voice, 330, 110, 500, 70, 1, 0.08)},
        {"PLAYERHURT", r(Timbre::Voice, 180, 120, 250, 65)},
        {"LEVELDONE", r(Timbre::Bell, 440, 880, 600, 80, 3)},
        {"MENUMOVE", r(Timbre::Square, 600, 600, 40, 10)},
        {"MENUCONFIRM", r(Timbre::Square, 500, 1000, 120, 10)},
        {"NOTHING", r(Timbre::Square, 200, 180, 60, 2)},
    };
}

// Compares text, not pointers, because name is a std::string. An unknown name throws, as in
// PictureList::Index.
int SoundIndex(const std::vector<CatacombSound>& sounds, const std::string& name) {
    for (std::size_t i = 0; i < sounds.size(); ++i)
        if (name == sounds[i].Name)
            return static_cast<int>(i);
    throw std::logic_error("no demo sound " + name);
}

// Lays out three runs of equal length and then the music, so a sound keeps the same offset in each
// run. With 15 sounds the runs start at chunks 0, 15 and 30, DOOROPEN is found at 2, 17 and 32,
// and the songs are chunks 45 and 46.
AudioContent CatacombAudio(const std::vector<CatacombSound>& sounds) {
    AudioContent audio;
    for (const CatacombSound& s : sounds)
        audio.Chunks.push_back(PcSpeakerChunk(s.Recipe));
    for (const CatacombSound& s : sounds)
        audio.Chunks.push_back(AdLibSoundChunk(s.Recipe));
    // No digitised sounds in EGA sets: empty placeholders, which also mark
    // where the music begins.
    for (std::size_t i = 0; i < sounds.size(); ++i)
        audio.Chunks.push_back(std::vector<std::uint8_t>{});
    // The songs are numbered from 0 in the script: 0 is the title song, used for title and menu,
    // and 1 is the level song, used by both maps.
    audio.Chunks.push_back(WriteImfChunk(SongToImf(TitleSong())));
    audio.Chunks.push_back(WriteImfChunk(SongToImf(LevelSong())));
    audio.Huffman = true;
    return audio;
}

// Script text, one line at a time.
class Lines {
  public:
    // Each << adds one whole line with its line ending, so "" gives a blank line. Since + binds
    // tighter than <<, a command and its number are joined before they are added.
    Lines& operator<<(const std::string& line) {
        text_ += line + "\r\n";
        return *this;
    }
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};

std::string Num(int n) {
    return std::to_string(n);
}

// Writes the whole script, turning names into numbers as it goes. firstPicture, firstMasked,
// tileChunk and areaNamesChunk are absolute chunk numbers, so they must come from the final
// graphics layout. The list and the sounds must be the very ones stored in the set.
std::string CatacombScript(bool trilogy, const PictureList& list, int firstPicture, int firstMasked,
                           int tileChunk, int areaNamesChunk,
                           const std::vector<CatacombSound>& sounds) {
    // With the first picture at chunk 5, Stone at index 0 becomes 5 and StoneDark becomes 6.
    const auto pic = [&](const std::string& name) { return Num(firstPicture + list.Index(name)); };
    const auto snd = [&](const std::string& name) { return Num(SoundIndex(sounds, name)); };
    Lines s;
    s << (trilogy ? "; Crypt of Echoes: the demo set of the Catacomb trilogy's rules."
                  : "; Goblin Crypt: the demo set of the Catacomb 3-D rules.")
      << "; Made by velmora-data make-demo; every number here is a chunk or sound of that set."
      << ""
      << "gameinfo" << std::string("gametype ") + (trilogy ? "gt_catacombtrilogy" : "gt_catacomb3d")
      << "nointermission"
      << "setpicture pt_title " + pic("Title") << "setpicture pt_statusbar " + pic("StatusBar")
      << "setpicture pt_tile8 " + Num(tileChunk);
    // The two variants have different status pictures, and asking here for one that
    // CatacombPictures did not add would throw.
    if (trilogy) {
        s << "setpicture pt_compass " + pic("Compass") << "setpicture pt_gemback " + pic("GemBack")
          << "setpicture pt_firstgem " + pic("Gem0");
    } else {
        s << "setpicture pt_sidebar " + pic("SideBar") << "; sixteen compass frames follow this one"
          << "setpicture pt_compass " + pic("Compass0") << "setpicture pt_egaface " + pic("Face")
          << "setpicture pt_egadeadface " + pic("DeadFace")
          << "setpicture pt_fullcharge " + pic("FullCharge")
          << "setpicture pt_nocharge " + pic("NoCharge");
    }
    // Several events share a sound: both menu moves use MENUMOVE, and cancelling a menu uses the
    // same one as a blocked way.
    s << "setpicture pt_scrolltop " + pic("ScrollTop")
      << "setpicture pt_firstscroll " + pic("ScrollText0")
      << "setpicture pt_scrollbottom " + pic("ScrollBottom")
      << "setsound st_opendoor " + snd("DOOROPEN") << "setsound st_closedoor " + snd("DOORCLOSE")
      << "setsound st_noway " + snd("NOWAY") << "setsound st_hitwall " + snd("HITWALL")
      << "setsound st_donothing " + snd("NOTHING") << "setsound st_leveldone " + snd("LEVELDONE")
      << "setsound st_playerdeath " + snd("PLAYERHURT") << "setsound st_1up " + snd("KEYPICKUP")
      << "setsound st_menumove1 " + snd("MENUMOVE") << "setsound st_menumove2 " + snd("MENUMOVE")
      << "setsound st_menucancel " + snd("NOWAY") << "setsound st_menuconfirm " + snd("MENUCONFIRM")
      << "setsong mt_title 0"
      << "setsong mt_menu 0"
      << "setamount amtMaxBolts 8"
      << "setamount amtMaxNukes 8"
      << "setamount amtMaxPotions 8"
      << "end"
      << ""
      << std::string("episode 0 \"") + (trilogy ? "The Echoing Crypt" : "The Goblin Crypt") + "\""
      << "nummaps 2"
      << "mapmusic 1 1"
      << "mapmusic 2 1"
      << "mapareanames 1 " + Num(areaNamesChunk) << "; floor, then ceiling: EGA colours"
      << "flatcolors 1 @06 @08"
      << "flatcolors 2 @08 @01"
      << "end"
      << ""
      << "projectile Missile"
      << "speed 9000"
      << "setdamage 10 12"
      << "addsound ps_fire " + snd("THROW") << "addsound ps_boom " + snd("BOOM")
      << "addstate s_projectile " + pic("Missile") + " false 3"
      << "addstate s_boom " + pic("Burst") + " false 6"
      << "end"
      << ""
      << "weapon Hand"
      << "; the hand's frames are the masked pictures"
      << "initialframe " + Num(firstMasked) << "startweapon"
      << "projectileclass Missile"
      << "attackinfo 1 4 at_none"
      << "attackinfo 2 4 at_magicthrow"
      << "attackinfo 0 4 at_none"
      << "end"
      << ""
      << "objects"
      << "addtype bolt oc_bolts"
      << "addtype nuke oc_nukes"
      << "addtype potion oc_potion"
      << "addtype scroll oc_scroll 1"
      << "addtype chest oc_chest"
      << "addtype key oc_key 1"
      << "addtype treasure oc_treasure 100"
      << "addtype solid oc_solid"
      << "addtype decoration oc_normal";
    // Each variant declares just the type it places: the trilogy map holds a gem object, while the
    // other one uses an exit gate object in place of a gate wall.
    if (trilogy)
        s << "addtype gem oc_gem 1";
    else
        s << "addtype exitgate oc_exitgate";
    // Each text is a picture name and an object type parted by one space. The type has to be one
    // of the addtype names above.
    const std::pair<InfoCode, const char*> objects[] = {{kBoltCode, "Bolt bolt"},
                                                        {kNukeCode, "Nuke nuke"},
                                                        {kPotionCode, "Potion potion"},
                                                        {kScrollCode, "Scroll scroll"},
                                                        {kChestCode, "Chest chest"},
                                                        {kKeyCode, "Key key"},
                                                        {kTreasureCode, "Treasure treasure"},
                                                        {kLampCode, "Lamp solid"},
                                                        {kBarrelCode, "Barrel solid"},
                                                        {kPlantCode, "Plant decoration"}};
    for (const auto& [code, what] : objects) {
        const std::string text = what;
        // "Bolt bolt" splits at position 4 into the picture Bolt and the type bolt, giving
        // "addobject 40", its chunk number and "bolt".
        const std::size_t space = text.find(' ');
        s << "addobject " + Num(code) + " " + pic(text.substr(0, space)) + " " +
                 text.substr(space + 1);
    }
    if (trilogy)
        s << "addobject " + Num(kGemCode) + " " + pic("Gem") + " gem"
          << "setsound " + Num(kGemCode) + " " + snd("KEYPICKUP");
    else
        s << "addobject " + Num(kExitGateCode) + " " + pic("GateSprite") + " exitgate";
    // The key is left out because it gets its own sound just below, as the gem did above.
    for (const InfoCode pickup :
         {kBoltCode, kNukeCode, kPotionCode, kScrollCode, kChestCode, kTreasureCode})
        s << "setsound " + Num(pickup) + " " + snd("PICKUP");
    s << "setsound " + Num(kKeyCode) + " " + snd("KEYPICKUP") << "end"
      << ""
      << "actor Goblin"
      << "spawnstand gd_baby " + Num(kGoblinStand) << "hitpoints 8 8 12 16"
      << "patrolspeed SPDPATROL"
      << "chasespeed SPDPATROL3"
      << "points 250"
      << "reactiontime 40"
      << "addsound as_sight " + snd("GOBLINSIGHT") << "addsound as_shoot " + snd("THROW")
      << "addsound as_death " + snd("GOBLINDEATH");
    // Gives the _0 view of a step. The states built from it are marked true, as these frames come
    // in eight views; the single-picture poses are marked false.
    const auto walk = [&](int step) { return pic("Goblin" + Num(step) + "_0"); };
    // Step 0 is for standing, and steps 1 and 2 alternate for walking, 20 per frame on patrol and
    // 10 in the chase. A_Shoot sits on the throwing pose, so an aiming frame comes before the
    // shot.
    s << "addstate s_stand " + walk(0) + " true 0 T_Stand"
      << "addstate s_path " + walk(1) + " true 20 T_Path"
      << "addstate s_path " + walk(2) + " true 20 T_Path"
      << "addstate s_pain " + pic("GoblinPain") + " false 10"
      << "addstate s_shoot " + pic("GoblinAim") + " false 20"
      << "addstate s_shoot " + pic("GoblinThrow") + " false 20 A_Shoot"
      << "addstate s_shoot " + pic("GoblinAim") + " false 10"
      << "addstate s_chase " + walk(1) + " true 10 T_Chase"
      << "addstate s_chase " + walk(2) + " true 10 T_Chase"
      << "addstate s_die " + pic("GoblinFall1") + " false 12 A_DeathScream"
      << "addstate s_die " + pic("GoblinFall2") + " false 12"
      << "addstate s_die " + pic("GoblinFall3") + " false 12"
      << "addstate s_dead " + pic("GoblinDead") + " false 0"
      << "end"
      << ""
      << "walls"
      << "; code, north-south face, east-west face[, flags[, key]]";
    const std::pair<WallCode, const char*> walls[] = {
        {kStone, "Stone"}, {kBrick, "Brick"}, {kWood, "Wood"}, {kMetal, "Metal"}};
    for (const auto& [code, name] : walls)
        s << "addwall " + Num(code) + " " + pic(name) + " " + pic(std::string(name) + "Dark");
    // The trilogy's weak and key walls get no flag here because BuildMap has marked their cells in
    // the info plane. The other variant has no such marks, so its lines carry wf_weak and wf_key
    // with key number 1, the number given to the key type above. The gate is a wall in the trilogy
    // alone.
    if (trilogy) {
        s << "; the weak and key walls are marked in the info plane"
          << "addwall " + Num(kWeak) + " " + pic("Weak") + " " + pic("WeakDark")
          << "addwall " + Num(kKeyWall) + " " + pic("KeyWall") + " " + pic("KeyWallDark")
          << "addwall " + Num(kGateWall) + " " + pic("Gate") + " " + pic("GateDark") +
                 " wf_bumpdoor";
    } else {
        s << "addwall " + Num(kWeak) + " " + pic("Weak") + " " + pic("WeakDark") + " wf_weak"
          << "addwall " + Num(kKeyWall) + " " + pic("KeyWall") + " " + pic("KeyWallDark") +
                 " wf_key 1";
    }
    // One line covers both directions of the door: it names code 30, and the map uses 31.
    s << "; the door: code (vertical; code + 1 horizontal), leaves, sides"
      << "adddoor " + Num(kDoorCode) + " " + pic("Door") + " " + pic("Door") + " " +
             pic("DoorSide") + " " + pic("DoorSide") + " dr_normal"
      << "end";
    return s.Text();
}

} // namespace

// The steps depend on each other: the script needs the finished lists and the sizes of all
// graphics groups, so it is written last.
DemoSet CatacombDemo(bool trilogy) {
    DemoSet demo;
    DataSetContent& set = demo.Data;
    set.Extension = trilogy ? "DCT" : "DC3";
    // The order gives the map numbers: the crypt is map 1 and the deeper crypt map 2, where the
    // gate's floor code 182 leads.
    set.Maps.Maps.push_back(BuildMap(kCrypt, "The Goblin Den", true, trilogy));
    set.Maps.Maps.push_back(BuildMap(kDeeper, "The Deeper Crypt", false, trilogy));

    const std::vector<CatacombSound> sounds = CatacombSounds();
    set.Audio = CatacombAudio(sounds);

    GraphicsContent& g = set.Graphics;
    g.Ega = true;
    g.Fonts = {GraphicsFont(LoadDemoFont(1), true), GraphicsFont(LoadDemoFont(2), true)};
    PictureList pictures = CatacombPictures(trilogy);
    // Copies the pictures, so the list keeps its names and indices for the script below.
    g.Pictures = pictures.Pictures();
    for (int frame = 0; frame < 3; ++frame) {
        MaskedPictureContent hand;
        hand.Picture = HandFrame(frame);
        // The mask has one entry per pixel, 1 where the hand's picture is clear and 0 where it is
        // drawn.
        for (const std::uint8_t p : hand.Picture.Pixels)
            hand.Mask.push_back(p == kClear ? 1 : 0);
        g.MaskedPictures.push_back(hand);
    }
    // The tiles go in before the area names, because the script is given firstExtra for the first
    // and firstExtra + 1 for the second.
    g.Extra.push_back({GraphicsChunkKind::Tile, EncodeTiles(BarTiles(), true)});
    g.Extra.push_back({GraphicsChunkKind::Compressed,
                       EncodeTextLines({"ENTRY HALL", "CRYPT GATE", "NARROW WAY", "GOBLIN DEN"})});

    // Chunks: 0 picture table, 1 masked-picture table, 2 unused, then the
    // fonts, the pictures, the masked pictures and the extra chunks.
    const int firstPicture = 3 + static_cast<int>(g.Fonts.size());
    const int firstMasked = firstPicture + static_cast<int>(g.Pictures.size());
    const int firstExtra = firstMasked + static_cast<int>(g.MaskedPictures.size());
    demo.Script = CatacombScript(trilogy, pictures, firstPicture, firstMasked, firstExtra,
                                 firstExtra + 1, sounds);
    return demo;
}

} // namespace velmora::demo
