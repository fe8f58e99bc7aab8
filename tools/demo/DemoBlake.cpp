/*
 * Builds a complete demo data set in memory: two maps, a sound table, wall and sprite pages,
 * pictures, and the text script that ties them together by number. BlakeDemo drives the work and
 * fills one DemoSet. Images are stored in the order they are added and remembered by name, so the
 * script asks for a name and gets its position. The sound table's order likewise decides the sound
 * numbers. Because the script quotes these positions, it is built last, when the lists and their
 * sizes are final.
 */
#include "tools/demo/DemoBlake.h"

#include "tools/demo/DemoArt.h"
#include "tools/demo/DemoMusic.h"
#include "tools/demo/DemoSound.h"
#include "tools/writers/ImfWriter.h"

#include <map>
#include <stdexcept>

namespace velmora::demo {
namespace {

// Plane-0 codes: walls, the exit switch (21, thrown 22), doors, floors.
enum BlakeWall : std::uint16_t {
    // BuildMap writes these codes into the map and BlakeScript prints the same constants in its
    // addwall and adddoor lines, so a changed value stays in step on both sides.
    kStoneWall = 1,
    kBrickWall = 2,
    kMetalWall = 3,
    kPipeWall = 4,
    kSwitchOff = 21,
    kSwitchOn = 22,
    kPlainDoor = 90,  // 90 vertical, 91 horizontal
    kLockedDoor = 92, // the gold key's
    // Floor cells carry an area number in the same plane as the walls, so these values must not
    // collide with a wall or door code, including a door's code + 1.
    kStartArea = 108,
    kGuardArea = 109,
    kExitArea = 110,
};

// Plane-1 codes.
enum BlakeThing : std::uint16_t {
    kPlayerNorth = 19,
    kLampCode = 23,
    // The codes without a value count up from the lamp's 23: table 24, barrel 25, plant 26, pillar
    // 27, clip 28, up to the gold key at 32. A new entry in the middle renumbers those after it.
    kTableCode,
    kBarrelCode,
    kPlantCode,
    kPillarCode,
    kClipCode,
    kFirstAidCode,
    kChaliceCode,
    kCrownCode,
    kGoldKeyCode,
    // The value equals kStartArea, but there is no clash because the two are stored in different
    // planes.
    kGuardStand = 108, // 108..111 by direction: east, north, west, south
    // Marks the first info cell; BuildMap puts the packed colours in the cell after it.
    kFlatColours = 0xFE00,
};

// The deck. Walls: # stone, B brick, M metal, P pipes, E the exit switch;
// D a door passed north-south, L the same locked; things: @ the player
// facing north, a clip, h first aid, c chalice, k crown, y gold key,
// l lamp, t table, r barrel, f plant, i pillar, g a guard facing south.
constexpr const char* kDeck[] = {
    "#########", //
    "####.E###", //
    "####.####", //
    "PPPPLPPPP", //
    "M.i...i.M", //
    "M.t.g.t.M", //
    "M.......M", //
    "Mf..y..fM", //
    "M...h...M", //
    "BBBBDBBBB", //
    "BBBB.BBBB", //
    "B.l.c.l.B", //
    "B...a...B", //
    "B...k...B", //
    "Br.....rB", //
    "B...@...B", //
    "BBBBBBBBB", //
};

// The second map, 7 by 6 cells, using the same letters as the deck. It has no doors, so one area
// number serves for its whole floor.
constexpr const char* kBridge[] = {
    "MMMMMMM", //
    "Mc.l.cM", //
    "M.....M", //
    "M..@..M", //
    "Mr...fM", //
    "MMMMMMM", //
};

// Gives the area number for a floor cell. On the deck the doors in rows 3 and 9 divide the areas:
// rows 0-2 are the exit, 4-8 the guard's room, 10 and below the start. The limits are tied to
// those rows, so moving a door in kDeck means changing them here too.
BlakeWall AreaOfRow(int row, bool first) {
    if (!first)
        return kStartArea;
    return row <= 2 ? kExitArea : row <= 8 ? kGuardArea : kStartArea;
}

// Turns a letter drawing into a three-plane map. The height comes from the array's own length and
// the width from the first row, so every row must be as long as the first; a shorter one would be
// read past its end.
template <std::size_t Rows>
MapContent BuildMap(const char* const (&rows)[Rows], const std::string& name, bool first,
                    std::uint16_t flatColours) {
    MapContent map;
    map.Name = name;
    map.Height = static_cast<int>(Rows);
    map.Width = static_cast<int>(std::string(rows[0]).size());
    const std::size_t cells = static_cast<std::size_t>(map.Width * map.Height);
    // Zero is the starting value everywhere, so a cell with no thing needs no further write.
    std::vector<std::uint16_t> walls(cells, 0), things(cells, 0), unused(cells, 0);
    // D and L stand in walls that run east-west, so they take the horizontal code, one above the
    // base: 91 for the plain door and 93 for the locked one.
    static const std::map<char, std::uint16_t> wallOf = {
        {'#', kStoneWall}, {'B', kBrickWall},     {'M', kMetalWall},     {'P', kPipeWall},
        {'E', kSwitchOff}, {'D', kPlainDoor + 1}, {'L', kLockedDoor + 1}};
    // The guard's letter adds 3 to the base code, giving 111, the south-facing one.
    static const std::map<char, std::uint16_t> thingOf = {
        {'@', kPlayerNorth}, {'a', kClipCode},    {'h', kFirstAidCode}, {'c', kChaliceCode},
        {'k', kCrownCode},   {'y', kGoldKeyCode}, {'l', kLampCode},     {'t', kTableCode},
        {'r', kBarrelCode},  {'f', kPlantCode},   {'i', kPillarCode},   {'g', kGuardStand + 3}};
    for (int y = 0; y < map.Height; ++y)
        for (int x = 0; x < map.Width; ++x) {
            const char c = rows[y][x];
            // Cells run row by row. On the deck, 9 wide, the player at row 15, column 4 lands in
            // cell 15 * 9 + 4 = 139.
            const std::size_t cell = static_cast<std::size_t>(y * map.Width + x);
            // A wall or door fills its cell completely: it gets no area number and its info cell
            // stays zero.
            if (const auto w = wallOf.find(c); w != wallOf.end()) {
                walls[cell] = w->second;
                continue;
            }
            // Any letter that is not a wall becomes floor, including the cell beneath a thing. A
            // letter found in neither table, such as the dot, is plain floor, so a mistyped letter
            // raises no error.
            walls[cell] = AreaOfRow(y, first);
            if (const auto t = thingOf.find(c); t != thingOf.end())
                things[cell] = t->second;
        }
    // The deck's floor and ceiling colours, read at level set-up from the
    // first two cells of the info plane (inside the outer wall).
    things[0] = kFlatColours;
    // These two writes replace whatever the cells held, so the top row must begin with two walls
    // or a thing placed there would be lost.
    things[1] = flatColours;
    // The order is the plane number: walls are plane 0, things plane 1, and the third plane is all
    // zeros.
    map.Planes = {walls, things, unused};
    return map;
}

// Pages or pictures in order, each known by a name for the script.
class NamedList {
  public:
    // The size before the push is the new item's position. Adding a name twice points it at the
    // later item; the earlier one keeps its place in the list but can no longer be found by name.
    void Add(const std::string& name, std::vector<std::uint8_t> pixels) {
        index_[name] = static_cast<int>(items_.size());
        items_.push_back(std::move(pixels));
    }
    // Throws on an unknown name, so a misspelling stops the build instead of putting a wrong
    // number in the script.
    int Index(const std::string& name) const {
        const auto found = index_.find(name);
        if (found == index_.end())
            throw std::logic_error("no demo image " + name);
        return found->second;
    }
    // Returns a reference into the list, valid while the list lives; BlakeDemo copies from it.
    const std::vector<std::vector<std::uint8_t>>& Items() const { return items_; }

  private:
    std::vector<std::vector<std::uint8_t>> items_;
    std::map<std::string, int> index_;
};

// Stores the light face and then the dark one, so a style takes two neighbouring pages. The dark
// page is found by adding "Dark" to the name.
void AddWall(NamedList& walls, const std::string& name, WallStyle style) {
    walls.Add(name, WallTexture(style, false).Pixels());
    walls.Add(name + "Dark", WallTexture(style, true).Pixels());
}

void AddDoor(NamedList& walls, const std::string& name, DoorStyle style) {
    walls.Add(name, DoorTexture(style, false).Pixels());
    walls.Add(name + "Dark", DoorTexture(style, true).Pixels());
}

// Each call adds two pages, so the numbers run Stone 0 and 1, Brick 2 and 3, on to Door 12 and 13,
// Locked 14 and 15 and DoorSide 16 and 17.
NamedList BlakeWalls() {
    NamedList walls;
    AddWall(walls, "Stone", WallStyle::StoneMoss);
    AddWall(walls, "Brick", WallStyle::Brick);
    AddWall(walls, "Metal", WallStyle::Metal);
    AddWall(walls, "Pipes", WallStyle::MetalPipes);
    AddDoor(walls, "SwitchOff", DoorStyle::SwitchOff);
    AddDoor(walls, "SwitchOn", DoorStyle::SwitchOn);
    AddDoor(walls, "Door", DoorStyle::Plain);
    AddDoor(walls, "Locked", DoorStyle::Locked);
    AddDoor(walls, "DoorSide", DoorStyle::Side);
    return walls;
}

// Base names for the poses drawn in all eight rotations; BlakeSprites appends the rotation digit,
// so "Walk10" means Walk1 at rotation 0, not a tenth step.
const std::pair<const char*, EnemyPose> kWalkPoses[] = {{"Walk1", EnemyPose::Walk1},
                                                        {"Walk2", EnemyPose::Walk2},
                                                        {"Walk3", EnemyPose::Walk3},
                                                        {"Walk4", EnemyPose::Walk4}};
// Poses drawn once, facing the viewer, and stored under the bare name. The script's states for
// them carry false where the rotated ones carry true.
const std::pair<const char*, EnemyPose> kStillPoses[] = {
    {"Pain1", EnemyPose::Pain1},   {"Pain2", EnemyPose::Pain2},   {"Die1", EnemyPose::Die1},
    {"Die2", EnemyPose::Die2},     {"Die3", EnemyPose::Die3},     {"Dead", EnemyPose::Dead},
    {"Shoot1", EnemyPose::Shoot1}, {"Shoot2", EnemyPose::Shoot2}, {"Shoot3", EnemyPose::Shoot3}};

// Sprite numbers follow from the order here: ten props at 0-9, standing at 10-17, walking at
// 18-49, the nine still poses at 50-58, the baton at 59-63 and the pistol at 64-68.
NamedList BlakeSprites() {
    NamedList sprites;
    const std::pair<const char*, Prop> props[] = {
        {"Lamp", Prop::Lamp},         {"Table", Prop::Table},     {"Barrel", Prop::Barrel},
        {"Plant", Prop::Plant},       {"Pillar", Prop::Pillar},   {"Clip", Prop::AmmoClip},
        {"FirstAid", Prop::FirstAid}, {"Chalice", Prop::Chalice}, {"Crown", Prop::Crown},
        {"GoldKey", Prop::GoldKey}};
    for (const auto& [name, prop] : props)
        sprites.Add(name, PropSprite(prop).Pixels());
    // The eight rotations must stay together and in order, because the script names just rotation
    // 0 of each pose.
    for (int r = 0; r < 8; ++r)
        sprites.Add("Stand" + std::to_string(r), EnemySprite(EnemyPose::Stand, r).Pixels());
    // The pose is the outer loop and the rotation the inner one, which keeps a pose's eight views
    // adjacent: Walk1 fills 18-25 and Walk2 26-33.
    for (const auto& [name, pose] : kWalkPoses)
        for (int r = 0; r < 8; ++r)
            sprites.Add(name + std::to_string(r), EnemySprite(pose, r).Pixels());
    for (const auto& [name, pose] : kStillPoses)
        sprites.Add(name, EnemySprite(pose, 0).Pixels());
    // Frame 0 and the four attack frames are adjacent; the script gives frame 0 as the initial
    // frame and refers to the others as 1 to 4.
    for (int f = 0; f < 5; ++f)
        sprites.Add("Baton" + std::to_string(f), WeaponSprite(PlayerWeapon::Baton, f).Pixels());
    for (int f = 0; f < 5; ++f)
        sprites.Add("Pistol" + std::to_string(f), WeaponSprite(PlayerWeapon::Pistol, f).Pixels());
    return sprites;
}

// The Blake bar: 48 rows, the face below the score at column 8, row 14.
Canvas BlakeStatusBar() {
    Canvas c(320, 48, 0);
    c.Bevel(0, 0, 320, 48, Ramp::Steel, 5, 2);
    const DemoFont font = LoadDemoFont(1);
    const struct {
        const char* Label;
        int Column, Columns;
    } boxes[] = {
        {"FLOOR", 2, 2}, {"SCORE", 6, 6}, {"LIVES", 14, 1}, {"HEALTH", 21, 3}, {"AMMO", 27, 2}};
    // Positions are in columns of 8 pixels. HEALTH at column 21 with 3 columns gives x = 168 and w
    // = 24; the box starts 2 pixels earlier and is 4 wider, and the label is centred on 180, just
    // under the box.
    for (const auto& box : boxes) {
        const int x = box.Column * 8;
        const int w = box.Columns * 8;
        c.Bevel(x - 2, 14, w + 4, 20, Ramp::Steel, 2, 1);
        DrawText(c, font, x + w / 2 - TextWidth(font, box.Label) / 2, 36, box.Label,
                 Shade(Ramp::Sky, 13), Shade(Ramp::Steel, 1));
    }
    c.Bevel(62, 12, 28, 36, Ramp::Navy, 3, 1);  // the face's frame
    // The inside, less a 2-pixel margin, is 8 by 32, room for two 8 x 16 key icons one above the
    // other.
    c.Bevel(238, 2, 12, 36, Ramp::Steel, 2, 1); // keys
    // A 48 x 24 weapon icon with 2 pixels to spare on each side.
    c.Bevel(254, 6, 52, 28, Ramp::Steel, 2, 1); // weapon
    DrawText(c, font, 8, 3, "PTS DECK 7", Shade(Ramp::Gold, 12), Shade(Ramp::Steel, 1));
    return c;
}

// One row of the sound table. Every sound gets PC speaker and AdLib forms; Digitised adds a
// sampled one. Name is the key the script looks up.
struct BlakeSound {
    const char* Name;
    SoundRecipe Recipe;
    bool Digitised;
};

// A row's position is its sound number, used by the script and by the audio chunks alike, so
// inserting a row renumbers the later ones consistently in both.
std::vector<BlakeSound> BlakeSounds() {
    // Fills in the five values that vary from row to row; any other recipe field keeps its
    // default.
    const auto r = [](Timbre kind, double from, double to, int ms, int priority) {
        SoundRecipe s;
        s.Kind = kind;
        s.StartHz = from;
        s.EndHz = to;
        s.Milliseconds = ms;
        s.Priority = priority;
        return s;
    };
    // Six rows are digitised: 4, 5, 9, 11, 12 and 13. Their order among themselves gives a second
    // numbering, 0 to 5, for the sampled versions.
    return {
        {"PICKUP", r(Timbre::Bell, 700, 1400, 150, 40), false},
        {"KEY", r(Timbre::Bell, 900, 1800, 250, 45), false},
        {"HEALTH", r(Timbre::Bell, 500, 800, 200, 40), false},
        {"AMMO", r(Timbre::Square, 300, 500, 120, 40), false},
        {"DOOROPEN", r(Timbre::Buzz, 200, 400, 300, 30), true},
        {"DOORCLOSE", r(Timbre::Buzz, 400, 200, 300, 30), true},
        {"NOWAY", r(Timbre::Buzz, 150, 110, 200, 20), false},
        {"HITWALL", r(Timbre::Thud, 90, 70, 80, 5), false},
        {"NOTHING", r(Timbre::Square, 200, 180, 60, 2), false},
        {"PISTOL", r(Timbre::Noise, 1200, 200, 180, 50), true},
        {"BATON", r(Timbre::Thud, 300, 120, 120, 40), false},
        {"GUARDSHOT", r(Timbre::Noise, 900, 150, 220, 55), true},
        {"HALT", r(Timbre::Voice, 240, 300, 350, 60), true},
        {"GUARDDEATH", r(Timbre::Voice, 300, 100, 500, 70), true},
        {"PLAYERDEATH", r(Timbre::Voice, 200, 80, 700, 90), false},
        {"LEVELDONE", r(Timbre::Bell, 440, 880, 600, 80), false},
        {"EXTRALIFE", r(Timbre::Bell, 520, 1560, 400, 80), false},
        {"MENUMOVE", r(Timbre::Square, 600, 600, 40, 10), false},
        {"MENUCONFIRM", r(Timbre::Square, 500, 1000, 120, 10), false},
    };
}

// Compares text, not pointers, since one side is a std::string. An unknown name throws, as in
// NamedList.
int SoundIndex(const std::vector<BlakeSound>& sounds, const std::string& name) {
    for (std::size_t i = 0; i < sounds.size(); ++i)
        if (name == sounds[i].Name)
            return static_cast<int>(i);
    throw std::logic_error("no demo sound " + name);
}

// The map codes can be passed directly, since these plain enums convert to int.
std::string Num(int n) {
    return std::to_string(n);
}

// Pictures in chunk order with a name index. The index counts from the first picture; BlakeScript
// adds the chunk number where the pictures begin.
struct BlakePictures {
    std::vector<IndexedPicture> Pictures;
    std::map<std::string, int> Index;
    void Add(const std::string& name, const Canvas& canvas) {
        Index[name] = static_cast<int>(Pictures.size());
        Pictures.push_back(ToPicture(canvas));
    }
};

// The script gives just the first digit and the first face, so each of those runs must stay
// unbroken and in rising order.
BlakePictures BuildPictures() {
    BlakePictures p;
    p.Add("Title", TitlePicture("BLAKE DEMO", "A STATION OF VELMORA"));
    p.Add("StatusBar", BlakeStatusBar());
    p.Add("Blank", StatusDigit(-1));
    for (int d = 0; d < 10; ++d)
        p.Add("Digit" + Num(d), StatusDigit(d));
    p.Add("NoKey", KeyIcon(0));
    p.Add("GoldKey", KeyIcon(1));
    p.Add("SilverKey", KeyIcon(2));
    // Four faces by quarters of health, then the dead face.
    for (int q = 0; q < 4; ++q)
        p.Add("Face" + Num(q), FacePicture(q * 2, 0));
    // The four faces before this use levels 0, 2, 4 and 6, from healthy to worst.
    p.Add("DeadFace", DeadFacePicture());
    p.Add("BatonIcon", WeaponIcon(PlayerWeapon::Baton));
    p.Add("PistolIcon", WeaponIcon(PlayerWeapon::Pistol));
    return p;
}

// Writes the script text, turning names into numbers through the same lists that supply the data.
// It must be given the finished lists, and chunk numbers that match their final place in the
// graphics.
std::string BlakeScript(const BlakePictures& pictures, int firstPicture, int tileChunk,
                        const NamedList& walls, const NamedList& sprites,
                        const std::vector<BlakeSound>& sounds) {
    // With the first picture at chunk 3, "Digit0" at index 3 becomes chunk 6. An unknown name
    // throws from at().
    const auto pic = [&](const std::string& name) {
        return Num(firstPicture + pictures.Index.at(name));
    };
    // Walls and sprites are each counted from 0 in their own list, so the same number can mean a
    // page in either; the script command decides which.
    const auto wall = [&](const std::string& name) { return Num(walls.Index(name)); };
    const auto spr = [&](const std::string& name) { return Num(sprites.Index(name)); };
    const auto snd = [&](const std::string& name) { return Num(SoundIndex(sounds, name)); };
    ScriptText s;
    s.Comment("Deck Seven: the demo set of the Blake Stone rules.")
        .Comment("Made by velmora-data make-demo; every number here is a chunk, page or sound of "
                 "that set.")
        .Line("")
        .Line("gameinfo")
        .Line("gametype gt_blakestone")
        .Line("nointermission")
        .Line("setpicture pt_title " + pic("Title"))
        .Line("setpicture pt_statusbar " + pic("StatusBar"))
        .Line("setpicture pt_tile8 " + Num(tileChunk))
        .Line("setpicture pt_blanknum " + pic("Blank"))
        .Line("setpicture pt_num0 " + pic("Digit0"))
        .Line("setpicture pt_nokey " + pic("NoKey"))
        .Line("setpicture pt_key1 " + pic("GoldKey"))
        .Line("setpicture pt_key2 " + pic("SilverKey"))
        .Comment("four faces by quarters of health follow the first")
        .Line("setpicture pt_firstface " + pic("Face0"))
        .Line("setpicture pt_deadface " + pic("DeadFace"))
        .Line("setsound st_opendoor " + snd("DOOROPEN"))
        .Line("setsound st_closedoor " + snd("DOORCLOSE"))
        .Line("setsound st_noway " + snd("NOWAY"))
        .Line("setsound st_hitwall " + snd("HITWALL"))
        .Line("setsound st_donothing " + snd("NOTHING"))
        .Line("setsound st_leveldone " + snd("LEVELDONE"))
        .Line("setsound st_playerdeath " + snd("PLAYERDEATH"))
        .Line("setsound st_1up " + snd("EXTRALIFE"))
        .Line("setsound st_menumove1 " + snd("MENUMOVE"))
        .Line("setsound st_menumove2 " + snd("MENUMOVE"))
        .Line("setsound st_menucancel " + snd("NOWAY"))
        .Line("setsound st_menuconfirm " + snd("MENUCONFIRM"))
        .Line("setsong mt_title 0")
        .Line("setsong mt_menu 0")
        .Line("end")
        .Line("");
    AddGamePal(s, false);
    // Each line is a position in the full sound table, here 4, 5, 9, 11, 12 and 13. The order must
    // match the one in which BlakeDemo adds the sampled pages.
    s.Line("").Comment("the sounds with digitised versions, in page-file order").Line("digimap");
    for (const BlakeSound& sound : sounds)
        if (sound.Digitised)
            s.Line(snd(sound.Name));
    s.Line("end")
        .Line("")
        .Line("episode 0 \"Deck Seven\"")
        .Line("nummaps 2")
        .Line("mapmusic 1 1")
        .Line("mapmusic 2 1")
        .Line("end")
        .Line("");
    // The digitised sounds' numbers, in page order.
    int digitised = 0;
    // Maps a digitised sound to its place among the sampled ones. The pistol is 9 in the full
    // table but 2 here, after the two door sounds, and its weapon block uses this smaller number.
    std::map<std::string, int> page;
    for (const BlakeSound& sound : sounds)
        if (sound.Digitised)
            page[sound.Name] = digitised++;
    // Both weapons act on attack frame 2; the other three frames are animation with at_none. The
    // clip, treasure and key types declared further down are referred to by name in the object
    // lines.
    s.Line("weapon Baton")
        .Line("statusbarpic " + pic("BatonIcon"))
        .Line("initialframe " + spr("Baton0"))
        .Line("startweapon")
        .Line("attackinfo 1 6 at_none")
        .Line("attackinfo 2 6 at_knife")
        .Line("attackinfo 3 6 at_none")
        .Line("attackinfo 4 6 at_none")
        .Line("end")
        .Line("weapon Pistol")
        .Line("statusbarpic " + pic("PistolIcon"))
        .Line("initialframe " + spr("Pistol0"))
        .Line("setsound " + Num(page.at("PISTOL")))
        .Line("startweapon")
        .Line("attackinfo 1 6 at_none")
        .Line("attackinfo 2 6 at_fireshot")
        .Line("attackinfo 3 6 at_none")
        .Line("attackinfo 4 6 at_none")
        .Line("end")
        .Line("")
        .Line("objects")
        .Line("addtype decoration oc_normal")
        .Line("addtype solid oc_solid")
        .Line("addtype clip oc_ammo 8")
        .Line("addtype firstaid oc_health 25")
        .Line("addtype chalice oc_treasure 100")
        .Line("addtype crown oc_treasure 500")
        .Line("addtype goldkey oc_key 1");
    // Each text holds a sprite name, a space and one of the types declared by the addtype lines
    // above.
    const std::pair<BlakeThing, const char*> objects[] = {
        {kLampCode, "Lamp decoration"},       {kTableCode, "Table solid"},
        {kBarrelCode, "Barrel solid"},        {kPlantCode, "Plant solid"},
        {kPillarCode, "Pillar solid"},        {kClipCode, "Clip clip"},
        {kFirstAidCode, "FirstAid firstaid"}, {kChaliceCode, "Chalice chalice"},
        {kCrownCode, "Crown crown"},          {kGoldKeyCode, "GoldKey goldkey"}};
    for (const auto& [code, what] : objects) {
        const std::string text = what;
        // For "Clip clip" the space is at 4, so the sprite is "Clip" (5) and the type "clip",
        // giving "addobject 28 5 clip". The space is required: without it both parts would be the
        // whole text.
        const std::size_t space = text.find(' ');
        s.Line("addobject " + Num(code) + " " + spr(text.substr(0, space)) + " " +
               text.substr(space + 1));
    }
    // Pick-up and guard sounds use positions in the full table, unlike the pistol's. The guard's
    // path and chase states share the same walking sprites, with shorter times when chasing, and a
    // state's lines are listed in frame order.
    s.Line("setsound " + Num(kClipCode) + " " + snd("AMMO"))
        .Line("setsound " + Num(kFirstAidCode) + " " + snd("HEALTH"))
        .Line("setsound " + Num(kChaliceCode) + " " + snd("PICKUP"))
        .Line("setsound " + Num(kCrownCode) + " " + snd("PICKUP"))
        .Line("setsound " + Num(kGoldKeyCode) + " " + snd("KEY"))
        .Line("end")
        .Line("")
        .Line("actor Guard")
        .Line("spawnstand gd_baby " + Num(kGuardStand))
        .Line("hitpoints 6 8 10 14")
        .Line("patrolspeed SPDPATROL")
        .Line("chasespeed SPDPATROL3")
        .Line("points 200")
        .Line("reactiontime 80")
        .Line("dropitem clip")
        .Line("addsound as_sight " + snd("HALT"))
        .Line("addsound as_shoot " + snd("GUARDSHOT"))
        .Line("addsound as_death " + snd("GUARDDEATH"))
        .Line("addstate s_stand " + spr("Stand0") + " true 0 T_Stand")
        .Line("addstate s_path " + spr("Walk10") + " true 20 T_Path")
        .Line("addstate s_path " + spr("Walk20") + " true 15 T_Path")
        .Line("addstate s_path " + spr("Walk30") + " true 20 T_Path")
        .Line("addstate s_path " + spr("Walk40") + " true 15 T_Path")
        .Line("addstate s_pain " + spr("Pain1") + " false 10")
        .Line("addstate s_pain " + spr("Pain2") + " false 10")
        .Line("addstate s_shoot " + spr("Shoot1") + " false 20")
        .Line("addstate s_shoot " + spr("Shoot2") + " false 20 A_Shoot")
        .Line("addstate s_shoot " + spr("Shoot3") + " false 20")
        .Line("addstate s_chase " + spr("Walk10") + " true 10 T_Chase")
        .Line("addstate s_chase " + spr("Walk20") + " true 8 T_Chase")
        .Line("addstate s_chase " + spr("Walk30") + " true 10 T_Chase")
        .Line("addstate s_chase " + spr("Walk40") + " true 8 T_Chase")
        .Line("addstate s_die " + spr("Die1") + " false 15 A_DeathScream")
        .Line("addstate s_die " + spr("Die2") + " false 15")
        .Line("addstate s_die " + spr("Die3") + " false 15")
        .Line("addstate s_dead " + spr("Dead") + " false 0")
        .Line("end")
        .Line("")
        .Line("walls")
        .Comment("code, north-south face, east-west face");
    // Includes the thrown switch, code 22, although BuildMap places just the unthrown one, so both
    // have faces defined. Stone comes out as "addwall 1 0 1".
    const std::pair<BlakeWall, const char*> wallDefs[] = {
        {kStoneWall, "Stone"}, {kBrickWall, "Brick"},     {kMetalWall, "Metal"},
        {kPipeWall, "Pipes"},  {kSwitchOff, "SwitchOff"}, {kSwitchOn, "SwitchOn"}};
    for (const auto& [code, name] : wallDefs)
        s.Line("addwall " + Num(code) + " " + wall(name) + " " + wall(std::string(name) + "Dark"));
    // One line serves both directions of a door, so the codes 91 and 93 written by BuildMap are
    // not listed separately. The locked door's dr_lock1 goes with oc_key 1 on the gold key.
    s.Comment("doors: code (vertical; code + 1 horizontal), leaves, sides, kind")
        .Line("adddoor " + Num(kPlainDoor) + " " + wall("Door") + " " + wall("DoorDark") + " " +
              wall("DoorSide") + " " + wall("DoorSideDark") + " dr_normal")
        .Line("adddoor " + Num(kLockedDoor) + " " + wall("Locked") + " " + wall("LockedDark") +
              " " + wall("DoorSide") + " " + wall("DoorSideDark") + " dr_lock1")
        .Line("end");
    return s.Text();
}

} // namespace

// Assembles the set from data to script. The sound table, page lists and pictures are each built
// once and used both for the content and for the script, which keeps the numbers in agreement.
DemoSet BlakeDemo() {
    DemoSet demo;
    DataSetContent& set = demo.Data;
    set.Extension = "DBS";
    // Ceiling colour in the high byte, floor colour in the low byte.
    const auto flats = [](Ramp ceiling, int ceilingShade, Ramp floor, int floorShade) {
        // Packs two colours in 16 bits: ceiling 0x12 and floor 0x34 would give 0x1234. Each must
        // fit in 8 bits or it would spill into the other.
        return static_cast<std::uint16_t>(Shade(ceiling, ceilingShade) << 8 |
                                          Shade(floor, floorShade));
    };
    // The order of the maps matters: the deck is pushed first and is the one built with separate
    // areas.
    set.Maps.Maps.push_back(
        BuildMap(kDeck, "Deck Seven", true, flats(Ramp::Steel, 4, Ramp::Grey, 6)));
    set.Maps.Maps.push_back(
        BuildMap(kBridge, "The Bridge", false, flats(Ramp::Navy, 3, Ramp::Teal, 4)));

    // The audio chunks form three runs of equal length, one entry per sound in each. With 19
    // sounds, sound i is at i, 19 + i and 38 + i.
    const std::vector<BlakeSound> sounds = BlakeSounds();
    for (const BlakeSound& s : sounds)
        set.Audio.Chunks.push_back(PcSpeakerChunk(s.Recipe));
    for (const BlakeSound& s : sounds)
        set.Audio.Chunks.push_back(AdLibSoundChunk(s.Recipe));
    // The third run is empty, but its entries must exist so that the music starts at chunk 57; the
    // samples themselves go in the page data.
    for (std::size_t i = 0; i < sounds.size(); ++i)
        set.Audio.Chunks.push_back(std::vector<std::uint8_t>{});
    // Songs are numbered from 0 in this order: the script uses 0 for title and menu and 1 for both
    // maps.
    set.Audio.Chunks.push_back(WriteImfChunk(SongToImf(TitleSong())));
    set.Audio.Chunks.push_back(WriteImfChunk(SongToImf(LevelSong())));

    const NamedList walls = BlakeWalls();
    const NamedList sprites = BlakeSprites();
    // Must equal the default size of the wall and door textures, which are drawn above without a
    // size argument.
    set.Pages.WallSize = 64;
    set.Pages.Walls = walls.Items();
    set.Pages.Sprites = sprites.Items();
    // Walks the table in the same order as the digimap block, so the first sample belongs to
    // DOOROPEN, the second to DOORCLOSE and the third to PISTOL.
    for (const BlakeSound& s : sounds)
        if (s.Digitised)
            set.Pages.Sounds.push_back(SynthesisePcm(s.Recipe));

    GraphicsContent& g = set.Graphics;
    g.Fonts = {GraphicsFont(LoadDemoFont(1), false), GraphicsFont(LoadDemoFont(2), false)};
    BlakePictures pictures = BuildPictures();
    // Copies the pictures, leaving the name index and list intact for the script below.
    g.Pictures = pictures.Pictures;
    // All the tiles go into one chunk, which follows the pictures.
    g.Extra.push_back({GraphicsChunkKind::Tile, EncodeTiles(DemoTiles(false), false)});
    // Numbering leaves chunk 0 before the fonts, so two fonts put the first picture at 3, and 23
    // pictures put the tiles at 26. Adding a font or picture moves these by itself.
    const int firstPicture = 1 + static_cast<int>(g.Fonts.size());
    const int tileChunk = firstPicture + static_cast<int>(g.Pictures.size());
    demo.Script = BlakeScript(pictures, firstPicture, tileChunk, walls, sprites, sounds);
    return demo;
}

} // namespace velmora::demo
