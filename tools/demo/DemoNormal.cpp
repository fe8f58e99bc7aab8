// The normal type's demo: a VGA set in the layout of the first game type
// (page file, VGA graphics, audio with PC-speaker, AdLib and digitised
// effects, two songs) and its script, one episode of three maps.
#include "tools/demo/DemoArt.h"
#include "tools/demo/DemoMaps.h"
#include "tools/demo/DemoMusic.h"
#include "tools/demo/DemoSound.h"
#include "tools/demo/DemoSources.h"
#include "tools/demo/MakeDemo.h"

#include <functional>
#include <stdexcept>

namespace velmora::demo {

namespace {

// Something drawn into a numbered chunk or page, under the name the script
// gives it.
struct Named {
    // Goes into the script's enum as it stands, where spaces separate names, so it must be one
    // word and unique.
    std::string Name;
    // Runs only when the data set is filled, after the function that built the list has returned,
    // so whatever it captures has to be held by value.
    std::function<Canvas()> Draw;
};

std::vector<Named> WallPages() {
    std::vector<Named> pages;
    // Adds two neighbouring pages for one texture, the plain one first and then its "_DARK" twin.
    // The copy of draw inside each lambda keeps it usable after this call ends. The walls section
    // of the script builds the dark names with the same suffix, so the two must agree.
    const auto pair = [&](const std::string& name, const std::function<Canvas(bool)>& draw) {
        pages.push_back({name, [draw] { return draw(false); }});
        pages.push_back({name + "_DARK", [draw] { return draw(true); }});
    };
    // Turns a style into a function of the dark flag alone, which is the shape pair expects; door
    // below does the same for the door textures.
    const auto wall = [](WallStyle s) { return [s](bool dark) { return WallTexture(s, dark); }; };
    const auto door = [](DoorStyle s) { return [s](bool dark) { return DoorTexture(s, dark); }; };
    pair("WALL_BRICK", wall(WallStyle::Brick));
    pair("WALL_STONE", wall(WallStyle::Stone));
    pair("WALL_WOOD", wall(WallStyle::Wood));
    pair("WALL_METAL", wall(WallStyle::Metal));
    pair("WALL_BANNER", wall(WallStyle::BrickBanner));
    pair("WALL_MOSS", wall(WallStyle::StoneMoss));
    pair("WALL_PANEL", wall(WallStyle::WoodPanel));
    pair("WALL_PIPES", wall(WallStyle::MetalPipes));
    // The two switch looks are drawn by DoorTexture but serve as walls 21 and 22 in the script.
    pair("WALL_SWITCH", door(DoorStyle::SwitchOff));
    pair("WALL_SWITCHON", door(DoorStyle::SwitchOn));
    pair("DOOR_PLAIN", door(DoorStyle::Plain));
    pair("DOOR_LOCKED", door(DoorStyle::Locked));
    pair("DOOR_SIDE", door(DoorStyle::Side));
    return pages;
}

// Runs parallel to kEnemyRotatingNames: the same index gives a pose and its name, so both lists
// must change together.
const EnemyPose kEnemyRotatingPoses[] = {EnemyPose::Stand, EnemyPose::Walk1, EnemyPose::Walk2,
                                         EnemyPose::Walk3, EnemyPose::Walk4};
const char* const kEnemyRotatingNames[] = {"S", "W1", "W2", "W3", "W4"};

// Lists the sprites in page order: props, the enemy's turning poses, its single poses, then the
// weapons. A sprite's place here is its number in the script's enum, so inserting one shifts those
// after it in both places alike.
std::vector<Named> SpritePages() {
    std::vector<Named> sprites;
    const struct {
        const char* Name;
        Prop Kind;
    } props[] = {{"LAMP", Prop::Lamp},       {"TABLE", Prop::Table},     {"BARREL", Prop::Barrel},
                 {"PLANT", Prop::Plant},     {"PILLAR", Prop::Pillar},   {"CLIP", Prop::AmmoClip},
                 {"FIRSTAID", Prop::FirstAid}, {"FOOD", Prop::Food},     {"CHALICE", Prop::Chalice},
                 {"CROWN", Prop::Crown},     {"GOLDKEY", Prop::GoldKey}, {"SILVERKEY", Prop::SilverKey},
                 {"REPEATER", Prop::RepeaterPickup}};
    // Kind is copied into the lambda because the table it comes from is gone when the sprite is
    // drawn.
    for (const auto& p : props)
        sprites.push_back({std::string("SPR_") + p.Name, [k = p.Kind] { return PropSprite(k); }});
    // Eight views in a row for each pose, named from 1 while EnemySprite counts from 0. After the
    // 13 props, SPR_SEN_S_1 is number 13 and SPR_SEN_W1_1 is 21.
    for (std::size_t pose = 0; pose < std::size(kEnemyRotatingPoses); ++pose)
        for (int r = 0; r < 8; ++r)
            sprites.push_back({"SPR_SEN_" + std::string(kEnemyRotatingNames[pose]) + "_" + std::to_string(r + 1),
                               [p = kEnemyRotatingPoses[pose], r] { return EnemySprite(p, r); }});
    const struct {
        const char* Name;
        EnemyPose Pose;
    } single[] = {{"PAIN_1", EnemyPose::Pain1}, {"PAIN_2", EnemyPose::Pain2}, {"DIE_1", EnemyPose::Die1},
                  {"DIE_2", EnemyPose::Die2},   {"DIE_3", EnemyPose::Die3},   {"DEAD", EnemyPose::Dead},
                  {"SHOOT1", EnemyPose::Shoot1}, {"SHOOT2", EnemyPose::Shoot2}, {"SHOOT3", EnemyPose::Shoot3}};
    // These poses exist in one view only, rotation 0, and the actor's states that use them carry
    // "false".
    for (const auto& s : single)
        sprites.push_back({std::string("SPR_SEN_") + s.Name, [p = s.Pose] { return EnemySprite(p, 0); }});
    const struct {
        const char* Name;
        PlayerWeapon Weapon;
    } weapons[] = {{"BATON", PlayerWeapon::Baton}, {"PISTOL", PlayerWeapon::Pistol},
                   {"REPEATER", PlayerWeapon::Repeater}};
    // Frame 0 becomes the READY sprite and frames 1 to 4 become ATK1 to ATK4, which gives five
    // neighbouring sprites to a weapon.
    for (const auto& w : weapons)
        for (int f = 0; f < 5; ++f)
            sprites.push_back({std::string("SPR_") + w.Name + (f == 0 ? "READY" : "ATK" + std::to_string(f)),
                               [k = w.Weapon, f] { return WeaponSprite(k, f); }});
    return sprites;
}

// Lists the pictures in chunk order, starting at kFirstPictureChunk. The digits, faces and letters
// are unbroken runs, and the script's setpicture lines name just the first of each, so nothing
// should be put between their members.
std::vector<Named> Pictures() {
    std::vector<Named> pictures;
    const auto add = [&](const std::string& name, std::function<Canvas()> draw) {
        pictures.push_back({name, std::move(draw)});
    };
    add("TITLEPIC", [] { return TitlePicture("VELMORA", "THE HALLS OF THE DEMO"); });
    add("CREDITSPIC", [] {
        return CreditsPicture({"VELMORA DEMO", "ART, SOUND AND MUSIC", "MADE BY CODE", "PRESS A KEY"});
    });
    add("PAUSEDPIC", [] { return BannerPicture("PAUSED", 128, 32, Ramp::Brick); });
    add("STATUSBARPIC", StatusBarPicture);
    add("NOKEYPIC", [] { return KeyIcon(0); });
    add("GOLDKEYPIC", [] { return KeyIcon(1); });
    add("SILVERKEYPIC", [] { return KeyIcon(2); });
    // The blank digit comes right before the run of ten: N_BLANKPIC is chunk 10 and N_0PIC chunk
    // 11.
    add("N_BLANKPIC", [] { return StatusDigit(-1); });
    for (int d = 0; d < 10; ++d)
        add("N_" + std::to_string(d) + "PIC", [d] { return StatusDigit(d); });
    // Seven levels of three looks, the look changing fastest: FACE1APIC, FACE1BPIC, FACE1CPIC,
    // then FACE2APIC, up to FACE7CPIC. That makes 21 pictures, and level 2 with look 1 is
    // FACE3BPIC.
    for (int level = 0; level < 7; ++level)
        for (int look = 0; look < 3; ++look)
            add("FACE" + std::to_string(level + 1) + static_cast<char>('A' + look) + "PIC",
                [level, look] { return FacePicture(level, look); });
    add("FACEDEADPIC", DeadFacePicture);
    add("BATONPIC", [] { return WeaponIcon(PlayerWeapon::Baton); });
    add("PISTOLPIC", [] { return WeaponIcon(PlayerWeapon::Pistol); });
    add("REPEATERPIC", [] { return WeaponIcon(PlayerWeapon::Repeater); });
    add("L_GUYPIC", [] { return PlayerPortrait(0); });
    add("L_GUY2PIC", [] { return PlayerPortrait(1); });
    add("L_COLONPIC", [] { return IntermissionGlyph(':'); });
    for (int d = 0; d < 10; ++d)
        add("L_NUM" + std::to_string(d) + "PIC", [d] { return IntermissionGlyph(static_cast<char>('0' + d)); });
    add("L_PERCENTPIC", [] { return IntermissionGlyph('%'); });
    // One picture for each capital letter, in alphabetical order, since only L_APIC is given a
    // role.
    for (char c = 'A'; c <= 'Z'; ++c)
        add(std::string("L_") + c + "PIC", [c] { return IntermissionGlyph(c); });
    add("L_EXPOINTPIC", [] { return IntermissionGlyph('!'); });
    add("L_APOSTROPHEPIC", [] { return IntermissionGlyph('\''); });
    add("HIGHSCORESPIC", [] { return BannerPicture("HIGH SCORES", 224, 32, Ramp::Navy); });
    add("C_LEVELPIC", [] { return BannerPicture("LEVEL", 32, 8, Ramp::Navy); });
    add("C_NAMEPIC", [] { return BannerPicture("NAME", 32, 8, Ramp::Navy); });
    add("C_SCOREPIC", [] { return BannerPicture("SCORE", 32, 8, Ramp::Navy); });
    // The difficulties: the player's face, grimmer the harder the game.
    add("C_BABYMODEPIC", [] { return FacePicture(0, 0); });
    // Takes every second face level, 0, 2, 4 and 6, so the four difficulties span the whole range
    // of faces.
    add("C_EASYPIC", [] { return FacePicture(2, 0); });
    add("C_NORMALPIC", [] { return FacePicture(4, 0); });
    add("C_HARDPIC", [] { return FacePicture(6, 0); });
    add("C_EPISODE1PIC", [] { return BannerPicture("E1", 48, 24, Ramp::Plum); });
    add("C_OPTIONSPIC", [] { return BannerPicture("OPTIONS", 160, 24, Ramp::Navy); });
    return pictures;
}

// Sounds that also exist digitised, in page-file order.
const char* const kDigitised[] = {"PISTOL", "REPEATER", "HALT", "ENEMYSHOT", "ENEMYDEATH", "ENEMYDEATH2",
                                  "OPENDOOR", "CLOSEDOOR", "PUSHWALL", "LEVELDONE", "TAKEDAMAGE",
                                  "PLAYERDEATH", "YEAH", "BATON"};

// Gives a sound's place in kDigitised, which is also its place among the page file's sounds:
// PISTOL is 0, REPEATER 1 and BATON 13. An unknown name throws, so a misspelt weapon sound stops
// the build.
int DigitisedIndex(const std::string& name) {
    for (std::size_t i = 0; i < std::size(kDigitised); ++i)
        if (name == kDigitised[i])
            return static_cast<int>(i);
    throw std::runtime_error("no digitised demo sound " + name);
}

// The order sets the map numbers: the first file is map 1 of the episode. The script's nummaps
// line and its loop over the maps count three, so a new file needs changes there as well.
const char* const kMapFiles[] = {"normal-map1.txt", "normal-map2.txt", "normal-map3.txt"};

// Has to match the two entries put into the graphics' font list; a third font would move the
// pictures and make this 4.
constexpr int kFirstPictureChunk = 3; // chunk 0 the table, 1 and 2 the fonts

// An enum block naming every entry of a list from a first number.
void AddEnum(ScriptText& script, int first, const std::vector<std::string>& names) {
    script.Line("enum " + std::to_string(first));
    std::string line;
    for (const std::string& name : names) {
        // Starts a new line before the text would pass 90 characters, not counting the space
        // between names. A line of 80 still takes a name of 10 and ends at 91 characters.
        if (line.size() + name.size() > 90) {
            script.Line(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + name;
    }
    // Writes the last, partly filled line, which the loop leaves behind.
    if (!line.empty())
        script.Line(line);
    script.Line("end");
}

// Works for any list whose entries have a Name, here both Named and the sound recipes. The suffix
// turns a recipe called PISTOL into PISTOLSND, the form the rest of the script uses.
template <typename List>
std::vector<std::string> NamesOf(const List& list, const std::string& suffix = "") {
    std::vector<std::string> names;
    for (const auto& entry : list)
        names.push_back(entry.Name + suffix);
    return names;
}

// Writes the script from the same lists that fill the data files, so the names get the numbers the
// data really has. The enums come first and define the names used by the blocks after them.
// tileChunk is the number of the first chunk behind the pictures.
std::string NormalScript(const std::vector<Named>& walls, const std::vector<Named>& sprites,
                         const std::vector<Named>& pictures, int tileChunk) {
    ScriptText s;
    s.Comment("Velmora demo: a generated game of the normal type. Made by velmora-data make-demo.");
    s.Comment("Pictures, from the first picture chunk.");
    AddEnum(s, kFirstPictureChunk, NamesOf(pictures));
    s.Comment("Chunks after the pictures.");
    // In the order BuildNormalDemo adds the extra chunks: the tiles, then the palette.
    AddEnum(s, tileChunk, {"TILE8", "TITLEPALETTE"});
    s.Comment("Sound effects; each also has an AdLib and a PC-speaker version.");
    // Counts recipes, not audio chunks: one number stands for the PC-speaker and the AdLib version
    // of the same sound.
    AddEnum(s, 0, NamesOf(DemoSoundRecipes(), "SND"));
    // Numbers songs from 0, in the order their chunks are added at the end of the audio list.
    AddEnum(s, 0, {"TITLE_MUS", "LEVEL_MUS"});
    s.Comment("Wall pages: every texture has a lighter north-south and a darker east-west face.");
    AddEnum(s, 0, NamesOf(walls));
    AddEnum(s, 0, NamesOf(sprites));

    s.Line("gameinfo");
    s.Line("gametype gt_normal");
    // Pairs of a role and a picture name from the enum above. One picture may fill several roles,
    // as L_GUYPIC does for pt_breath1 and pt_bjwins.
    const char* const roles[][2] = {
        {"pt_title", "TITLEPIC"},        {"pt_credits", "CREDITSPIC"},   {"pt_paused", "PAUSEDPIC"},
        {"pt_statusbar", "STATUSBARPIC"}, {"pt_nokey", "NOKEYPIC"},      {"pt_key1", "GOLDKEYPIC"},
        {"pt_key2", "SILVERKEYPIC"},     {"pt_blanknum", "N_BLANKPIC"},  {"pt_num0", "N_0PIC"},
        {"pt_firstface", "FACE1APIC"},   {"pt_deadface", "FACEDEADPIC"}, {"pt_tile8", "TILE8"},
        {"pt_breath1", "L_GUYPIC"},      {"pt_breath2", "L_GUY2PIC"},    {"pt_colon", "L_COLONPIC"},
        {"pt_inum0", "L_NUM0PIC"},       {"pt_percent", "L_PERCENTPIC"}, {"pt_a", "L_APIC"},
        {"pt_expoint", "L_EXPOINTPIC"},  {"pt_apostrophe", "L_APOSTROPHEPIC"},
        {"pt_bjwins", "L_GUYPIC"},       {"pt_hsheader", "HIGHSCORESPIC"}, {"pt_hslevel", "C_LEVELPIC"},
        {"pt_hsname", "C_NAMEPIC"},      {"pt_hsscore", "C_SCOREPIC"},
    };
    for (const auto& role : roles)
        s.Line(std::string("setpicture ") + role[0] + " " + role[1]);
    s.Line("setpalette pal_title TITLEPALETTE");
    s.Line("setpalette pal_credits TITLEPALETTE");
    const char* const sounds[][2] = {
        {"st_pushwall", "PUSHWALLSND"},   {"st_leveldone", "LEVELDONESND"}, {"st_closedoor", "CLOSEDOORSND"},
        {"st_opendoor", "OPENDOORSND"},   {"st_bonustic", "BONUSTICSND"},   {"st_bonus100", "BONUS100SND"},
        {"st_bonusother", "BONUSOTHERSND"}, {"st_bonus0", "BONUS0SND"},     {"st_yeah", "YEAHSND"},
        {"st_noway", "NOWAYSND"},         {"st_donothing", "DONOTHINGSND"}, {"st_1up", "ONEUPSND"},
        {"st_playerdeath", "PLAYERDEATHSND"}, {"st_menumove1", "MENUMOVESND"},
        {"st_menumove2", "MENUMOVESND"},  {"st_menucancel", "MENUCANCELSND"},
        {"st_menuconfirm", "MENUCONFIRMSND"}, {"st_hitwall", "HITWALLSND"},
    };
    for (const auto& sound : sounds)
        s.Line(std::string("setsound ") + sound[0] + " " + sound[1]);
    // The title song serves all these screens; the maps get theirs from the mapmusic lines of the
    // episode.
    for (const char* role : {"mt_title", "mt_menu", "mt_intermission", "mt_victory", "mt_highscores",
                             "mt_victoryscreens"})
        s.Line(std::string("setsong ") + role + " TITLE_MUS");
    const char* const colours[][2] = {
        {"ct_menucaption", "@7c"}, {"ct_selected", "@7f"},   {"ct_enabled", "@1c"},
        {"ct_disabled", "@16"},    {"ct_background", "@93"}, {"ct_border", "@98"},
        {"ct_readthis", "@7c"},    {"ct_selreadthis", "@7f"}, {"ct_intermission", "@93"},
        {"ct_messagetext", "@00"}, {"ct_backhighscore", "@93"},
    };
    for (const auto& colour : colours)
        s.Line(std::string("setcolor ") + colour[0] + " " + colour[1]);
    // Fonts are given by chunk number: 1 is the demo font and 2 the menu font, in the order of the
    // graphics' font list.
    s.Line("setfont ft_menu 2");
    s.Line("setfont ft_endart 1");
    s.Line("setfont ft_highscore 1");
    s.Line("setdifficulty gd_baby C_BABYMODEPIC \"A stroll in the hall\"");
    s.Line("setdifficulty gd_easy C_EASYPIC \"On patrol\"");
    s.Line("setdifficulty gd_medium C_NORMALPIC \"Full assault\"");
    s.Line("setdifficulty gd_hard C_HARDPIC \"Under siege\"");
    s.Line("setamount amtStartHealth 100");
    s.Line("setamount amtStartAmmo 8");
    s.Line("setamount amtMaxAmmo 99");
    s.Line("setamount amtStartLives 3");
    s.Line("end");

    s.Line("episode 0 \"The Halls of the Demo\"");
    s.Line("nummaps 3");
    s.Line("menupic C_EPISODE1PIC");
    // Map numbers start at 1 here, and all three maps share the level song and the par time.
    for (int m = 1; m <= 3; ++m) {
        s.Line("mapmusic " + std::to_string(m) + " LEVEL_MUS");
        s.Line("mappartime " + std::to_string(m) + " 1:30");
    }
    s.Line("flatcolors 1 @45 @14");
    s.Line("flatcolors 2 @34 @13");
    s.Line("flatcolors 3 @16 @54");
    s.Line("end");

    AddGamePal(s, false);

    // The position of a line is the number of the digitised sound, so this list must keep the
    // order in which the samples are added to the pages: PISTOLSND is 0.
    s.Line("digimap");
    for (const char* name : kDigitised)
        s.Line(std::string(name) + "SND");
    s.Line("end");

    s.Line("weapon Baton");
    s.Line("statusbarpic BATONPIC");
    s.Line("initialframe SPR_BATONREADY");
    // A weapon's sound is written as a digitised index, not as a name from the sound enum, so the
    // baton gets 13.
    s.Line("setsound " + std::to_string(DigitisedIndex("BATON")));
    s.Line("startweapon");
    // One attackinfo line for each of the sprites ATK1 to ATK4; in all three weapons the second
    // one carries the strike or shot.
    s.Line("attackinfo 1 6 at_none");
    s.Line("attackinfo 2 6 at_knife");
    s.Line("attackinfo 3 6 at_none");
    s.Line("attackinfo 4 6 at_none");
    s.Line("end");
    s.Line("weapon Pistol");
    s.Line("statusbarpic PISTOLPIC");
    s.Line("initialframe SPR_PISTOLREADY");
    s.Line("setsound " + std::to_string(DigitisedIndex("PISTOL")));
    s.Line("startweapon");
    s.Line("attackinfo 1 6 at_none");
    s.Line("attackinfo 2 6 at_fireshot");
    s.Line("attackinfo 3 6 at_none");
    s.Line("attackinfo 4 6 at_none");
    s.Line("end");
    // Has no startweapon line, unlike the two before it; the player gets it from object 50, whose
    // type is oc_weapon 3, this being the third weapon block.
    s.Line("weapon Repeater");
    s.Line("statusbarpic REPEATERPIC");
    s.Line("initialframe SPR_REPEATERREADY");
    s.Line("setsound " + std::to_string(DigitisedIndex("REPEATER")));
    s.Line("attackinfo 1 6 at_none");
    s.Line("attackinfo 2 6 at_fireshot");
    s.Line("attackinfo 3 6 at_machinegunrepeat");
    s.Line("attackinfo 4 6 at_none");
    s.Line("end");

    s.Line("objects");
    s.Line("addtype decoration oc_normal");
    s.Line("addtype obstacle oc_solid");
    s.Line("addtype food oc_health 10");
    s.Line("addtype firstaid oc_health 25");
    // Key 1 is gold and key 2 silver, as with pt_key1 and pt_key2 above, so picture and pickup
    // stay in step.
    s.Line("addtype goldkey oc_key 1");
    s.Line("addtype silverkey oc_key 2");
    s.Line("addtype chalice oc_treasure 100");
    s.Line("addtype crown oc_treasure 500");
    s.Line("addtype clip oc_ammo 8");
    // A clip left by a fallen Sentry is worth half of one placed on the map, so it needs a type of
    // its own.
    s.Line("addtype droppedclip oc_ammo 4");
    s.Line("addtype repeater oc_weapon 3");
    // Each row is an object number, a sprite and one of the types declared above. Number 1000
    // shows the same sprite as 49 but has the type droppedclip, which the Sentry's dropitem line
    // names.
    const char* const objects[][3] = {
        {"23", "SPR_LAMP", "decoration"},    {"24", "SPR_TABLE", "obstacle"},
        {"25", "SPR_BARREL", "obstacle"},    {"26", "SPR_PLANT", "obstacle"},
        {"27", "SPR_PILLAR", "obstacle"},    {"43", "SPR_GOLDKEY", "goldkey"},
        {"44", "SPR_SILVERKEY", "silverkey"}, {"47", "SPR_FOOD", "food"},
        {"48", "SPR_FIRSTAID", "firstaid"},  {"49", "SPR_CLIP", "clip"},
        {"50", "SPR_REPEATER", "repeater"},  {"52", "SPR_CHALICE", "chalice"},
        {"53", "SPR_CROWN", "crown"},        {"1000", "SPR_CLIP", "droppedclip"},
    };
    for (const auto& o : objects)
        s.Line(std::string("addobject ") + o[0] + " " + o[1] + " " + o[2]);
    // Keyed by object number, so 49 and 1000 each need a row although they look alike. The
    // decoration and the obstacles, 23 to 27, have none because they are not picked up.
    const char* const pickupSounds[][2] = {{"43", "GETKEYSND"},   {"44", "GETKEYSND"},
                                           {"47", "HEALTHSND"},   {"48", "HEALTHSND"},
                                           {"49", "GETAMMOSND"},  {"1000", "GETAMMOSND"},
                                           {"50", "GETWEAPONSND"}, {"52", "TREASURESND"},
                                           {"53", "TREASURESND"}};
    for (const auto& p : pickupSounds)
        s.Line(std::string("setsound ") + p[0] + " " + p[1]);
    s.Line("end");

    s.Line("walls");
    const char* const wallCodes[][2] = {{"1", "WALL_BRICK"}, {"2", "WALL_STONE"}, {"3", "WALL_WOOD"},
                                        {"4", "WALL_METAL"}, {"5", "WALL_BANNER"}, {"6", "WALL_MOSS"},
                                        {"7", "WALL_PANEL"}, {"8", "WALL_PIPES"}, {"21", "WALL_SWITCH"},
                                        {"22", "WALL_SWITCHON"}};
    // Both faces come from one table entry: wall 1 becomes WALL_BRICK and WALL_BRICK_DARK.
    for (const auto& w : wallCodes)
        s.Line(std::string("addwall ") + w[0] + " " + w[1] + " " + w[1] + "_DARK");
    // ParseTextMap turns a door code N into N or N + 1, so doors are spaced two apart: this one
    // covers 90 and 91, the locked one 92 and 93.
    s.Line("adddoor 90 DOOR_PLAIN DOOR_PLAIN_DARK DOOR_SIDE DOOR_SIDE_DARK dr_normal");
    s.Line("adddoor 92 DOOR_LOCKED DOOR_LOCKED_DARK DOOR_SIDE DOOR_SIDE_DARK dr_lock1");
    s.Line("end");

    s.Line("actor Sentry");
    s.Line("spawnstand gd_baby 108");
    s.Line("spawnpatrol gd_baby 112");
    s.Line("spawndead 124");
    s.Line("hitpoints 20 25 25 30");
    s.Line("patrolspeed SPDPATROL");
    s.Line("chasespeed SPDPATROL3");
    s.Line("points 100");
    s.Line("reactiontime 64");
    s.Line("dropitem droppedclip");
    s.Line("addsound as_sight HALTSND");
    s.Line("addsound as_shoot ENEMYSHOTSND");
    // Two lines with as_death give the Sentry two death sounds.
    s.Line("addsound as_death ENEMYDEATHSND");
    s.Line("addsound as_death ENEMYDEATH2SND");
    // States marked "true" name the first of a pose's eight views; those marked "false" name a
    // sprite with a single view.
    s.Line("addstate s_stand SPR_SEN_S_1 true 0 T_Stand");
    // The walk cycle adds up to 80. The 5-count states repeat the sprite before them without
    // T_Path, so W1 and W3 are held for 25 and W2 and W4 for 15.
    s.Line("addstate s_path SPR_SEN_W1_1 true 20 T_Path");
    s.Line("addstate s_path SPR_SEN_W1_1 true 5");
    s.Line("addstate s_path SPR_SEN_W2_1 true 15 T_Path");
    s.Line("addstate s_path SPR_SEN_W3_1 true 20 T_Path");
    s.Line("addstate s_path SPR_SEN_W3_1 true 5");
    s.Line("addstate s_path SPR_SEN_W4_1 true 15 T_Path");
    s.Line("addstate s_pain SPR_SEN_PAIN_1 false 10");
    s.Line("addstate s_pain SPR_SEN_PAIN_2 false 10");
    s.Line("addstate s_shoot SPR_SEN_SHOOT1 false 20");
    // The shot falls in the middle of three equal states, so it comes 20 counts after the attack
    // begins.
    s.Line("addstate s_shoot SPR_SEN_SHOOT2 false 20 A_Shoot");
    s.Line("addstate s_shoot SPR_SEN_SHOOT3 false 20");
    // The same walk cycle as s_path, shortened from 80 to 42 counts and run by T_Chase.
    s.Line("addstate s_chase SPR_SEN_W1_1 true 10 T_Chase");
    s.Line("addstate s_chase SPR_SEN_W1_1 true 3");
    s.Line("addstate s_chase SPR_SEN_W2_1 true 8 T_Chase");
    s.Line("addstate s_chase SPR_SEN_W3_1 true 10 T_Chase");
    s.Line("addstate s_chase SPR_SEN_W3_1 true 3");
    s.Line("addstate s_chase SPR_SEN_W4_1 true 8 T_Chase");
    // The scream belongs to the first of three falling states, 45 counts in all, before the single
    // s_dead state.
    s.Line("addstate s_die SPR_SEN_DIE_1 false 15 A_DeathScream");
    s.Line("addstate s_die SPR_SEN_DIE_2 false 15");
    s.Line("addstate s_die SPR_SEN_DIE_3 false 15");
    s.Line("addstate s_dead SPR_SEN_DEAD false 0");
    s.Line("end");
    return s.Text();
}

// Hands over the canvas as drawn, without cropping or scaling, so a wall's drawing must already
// have the 64 x 64 pixels set as WallSize.
std::vector<std::uint8_t> Square(const Canvas& canvas) { return canvas.Pixels(); }

} // namespace

// Builds the data and then the script that describes it. The wall, sprite and picture lists are
// made once and used for both, which keeps the script's numbers equal to the positions in the
// data. A malformed map or an unknown sound name ends the build with an exception.
DemoSet BuildNormalDemo() {
    DemoSet set;
    DataSetContent& data = set.Data;
    data.Extension = "DMO";

    // Three planes to a map; a key that gives fewer values gets 0 in the rest.
    for (const char* file : kMapFiles)
        data.Maps.Maps.push_back(ParseTextMap(DemoSource(file), 3));

    const std::vector<SoundRecipe> sounds = DemoSoundRecipes();
    // With n recipes the audio chunks are n PC-speaker sounds, n AdLib sounds, n placeholders and
    // then the songs. Each group keeps the recipe order, so sound i is found at i and n + i.
    for (const SoundRecipe& r : sounds)
        data.Audio.Chunks.push_back(PcSpeakerChunk(r));
    for (const SoundRecipe& r : sounds)
        data.Audio.Chunks.push_back(AdLibSoundChunk(r));
    // The samples themselves go into the page file. These empty chunks hold their places, so the
    // songs stay at 3n and 3n + 1 instead of moving down to 2n.
    for (std::size_t i = 0; i < sounds.size(); ++i)
        data.Audio.Chunks.push_back(std::vector<std::uint8_t>{}); // digitised placeholders
    data.Audio.Chunks.push_back(WriteImfChunk(SongToImf(TitleSong())));
    data.Audio.Chunks.push_back(WriteImfChunk(SongToImf(LevelSong())));

    GraphicsContent& g = data.Graphics;
    g.Fonts = {GraphicsFont(LoadDemoFont(1), false), GraphicsFont(LoadMenuFont(), false)};
    const std::vector<Named> pictures = Pictures();
    // Picture i becomes chunk 3 + i, the number AddEnum gives its name.
    for (const Named& p : pictures)
        g.Pictures.push_back(ToPicture(p.Draw()));
    // With the 95 pictures listed above this is 98, which makes TITLEPALETTE 99.
    const int tileChunk = kFirstPictureChunk + static_cast<int>(pictures.size());
    g.Extra.push_back({GraphicsChunkKind::Tile, EncodeTiles(DemoTiles(false), false)});
    g.Extra.push_back({GraphicsChunkKind::Compressed, EncodePalette(DemoPalette6Bit())});

    const std::vector<Named> walls = WallPages();
    const std::vector<Named> sprites = SpritePages();
    data.Pages.WallSize = 64;
    for (const Named& w : walls)
        data.Pages.Walls.push_back(Square(w.Draw()));
    for (const Named& s : sprites)
        data.Pages.Sprites.push_back(Square(s.Draw()));
    // Goes by kDigitised rather than by recipe order, so the samples match the digimap lines and
    // the numbers DigitisedIndex returns; DemoSoundIndex finds each name's recipe.
    for (const char* name : kDigitised)
        data.Pages.Sounds.push_back(SynthesisePcm(sounds[static_cast<std::size_t>(DemoSoundIndex(name))]));

    set.Script = NormalScript(walls, sprites, pictures, tileChunk);
    return set;
}

} // namespace velmora::demo
