// The reader against data sets opened through the data readers: the shipped
// scripts on the real shareware sets, and the EGA-only rules on a fixture
// set written by the project's data writers.
#include "ScriptTestSupport.h"

#include "core/modGlobal.h"
#include "data/modUnpack.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"
#include "script/ScriptCheck.h"
#include "script/ScriptDataLimits.h"
#include "tests/support/TestSupport.h"
#include "tools/writers/DataSetWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

namespace velmora::test {
namespace {

// The path starts at the VELMORA_SOURCE_DIR macro, so the tests read the scripts of the source
// tree and not a copy beside the test program.
std::string ShippedScript(const std::string& name) {
    return (std::filesystem::path(VELMORA_SOURCE_DIR) / "scripts" / name).string();
}

// Every sprite page the definition names, with what names it.
std::vector<std::pair<int, std::string>> NamedSprites(const GameDefinition& game) {
    // The int is the page and the string only serves failure messages. Duplicates are kept, so a
    // page shared by two things is reported under both.
    std::vector<std::pair<int, std::string>> sprites;
    for (std::size_t c = 0; c < game.Classes.size(); ++c)
        for (int slot = 0; slot < StateSlotCount; ++slot)
            for (const ActorState& state : game.Classes[c].States[slot])
                sprites.push_back({state.Sprite, game.Classes[c].Name + " slot " + std::to_string(slot)});
    // Entries without a positive MapCode are skipped. The list can hold one that names no map
    // object: after a failed load the reader tests find a MapCode of -1 at its end.
    for (const ObjectDef& object : game.ObjectDefs)
        if (object.MapCode > 0) sprites.push_back({object.Sprite, "object " + std::to_string(object.MapCode)});
    // An attack's Frame is an offset, not a page: with InitialFrame 100, Frame 2 names page 102.
    for (const WeaponDef& weapon : game.Weapons) {
        sprites.push_back({weapon.InitialFrame, weapon.Name});
        for (const AttackInfo& attack : weapon.Attack)
            sprites.push_back({weapon.InitialFrame + attack.Frame, weapon.Name + " attack"});
    }
    // This role sits in the picture table but its value is checked as a sprite page, so it belongs
    // here and not among the picture sizes below.
    sprites.push_back({game.PictureRoles[pt_deathcam], "pt_deathcam"});
    return sprites;
}

// The three counts are what the headers of the set must give. The count maps is used twice: for
// the data's own map count and for the number of maps in the script's single episode.
struct ShippedCase {
    const char* set;
    const char* script;
    int sounds;
    int songs;
    int maps;
};

// GoogleTest finds this by argument-dependent lookup and shows the script name for a failed case;
// without it the struct would be printed as raw bytes.
void PrintTo(const ShippedCase& c, std::ostream* os) { *os << c.script; }

class ShippedScripts : public ::testing::TestWithParam<ShippedCase> {};

// Checks one script twice: first through CheckScriptForGame, which gives only a status and text,
// then by parsing it directly so that the finished definition can be compared with the open data.
// PageFile() and Graphics() are read after the limits are loaded, because this test does nothing
// else that would fill them.
TEST_P(ShippedScripts, PassTheCheckerAndNameOnlyPagesTheDataHolds) {
    const ShippedCase& c = GetParam();
    VELMORA_REQUIRE_GAMEDATA(folder, c.set);
    std::ostringstream out;
    EXPECT_EQ(CheckScriptForGame(ShippedScript(c.script), folder, out), 0) << out.str();
    EXPECT_EQ(out.str(), ""); // not even a warning

    // The limits are loaded again here since the checker does not hand its own back, and both the
    // count checks and the parse below need them.
    ScriptDataLimits limits;
    std::string error;
    ASSERT_TRUE(LoadScriptDataLimits(folder, limits, error)) << error;
    EXPECT_EQ(limits.soundCount, c.sounds);
    EXPECT_EQ(limits.songCount, c.songs);
    EXPECT_EQ(limits.mapCount, c.maps);
    EXPECT_EQ(limits.dataDamage, ""); // whole headers
    ParseOutcome r;
    ParseZPKText(ReadFile(ShippedScript(c.script)), limits, r.game, &r.messages);
    // A parse that reported something may have stopped early, and the checks below would then pass
    // over an incomplete definition.
    ASSERT_TRUE(r.messages.empty());

    // Numbers in range can still name a page the data leaves empty (another
    // game's enemy, a texture this version lacks).
    const PageFileState& pages = PageFile();
    // Sprites take the pages from FirstSpritePage up to, but not including, FirstSoundPage. Both
    // bounds are asserted before the page is used as an index into ChunkLengths. A length of 0 or
    // 1 counts as empty.
    for (const auto& [page, what] : NamedSprites(r.game)) {
        ASSERT_GE(page, pages.FirstSpritePage) << what;
        ASSERT_LT(page, pages.FirstSoundPage) << what;
        EXPECT_GT(pages.ChunkLengths[static_cast<std::size_t>(page)], 1u) << what << " names empty page " << page;
    }
    // Walls and doors may share textures; the set has each one checked once.
    std::set<int> textures;
    for (const WallDef& wall : r.game.WallDefs) {
        textures.insert(wall.NorthSouthFrames.begin(), wall.NorthSouthFrames.end());
        textures.insert(wall.EastWestFrames.begin(), wall.EastWestFrames.end());
    }
    for (const DoorDef& door : r.game.DoorDefs)
        textures.insert({door.HorizontalNorth, door.HorizontalSouth, door.VerticalWest, door.VerticalEast,
                         door.SideNorthSouth, door.SideEastWest});
    // Textures lie below the first sprite page. The assertion has to come before the lookup, as
    // the texture number is the index.
    for (const int texture : textures) {
        ASSERT_LT(texture, pages.FirstSpritePage);
        EXPECT_GT(pages.ChunkLengths[static_cast<std::size_t>(texture)], 1u) << "texture " << texture;
    }
    // Roles whose pictures have a known shape: a wrong count in an enum table
    // lands on a picture of another size.
    const GraphicsState& graphics = Graphics();
    // A role holds a chunk number, while PictureTable is counted from the first picture: with
    // FirstPictureChunk 3, a role of 5 reads entry 2. A role left at -1 becomes a huge index after
    // the cast, and at() then throws, which fails the test instead of reading a stray entry.
    auto size = [&](int role) {
        const int index = r.game.PictureRoles[role] - graphics.FirstPictureChunk;
        const PictureSize& picture = graphics.PictureTable.at(static_cast<std::size_t>(index));
        return std::to_string(picture.Width) + "x" + std::to_string(picture.Height);
    };
    EXPECT_EQ(size(pt_statusbar), "320x40");
    EXPECT_EQ(size(pt_credits), "320x200");
    EXPECT_EQ(size(pt_firstface), "24x32");
    EXPECT_EQ(size(pt_deadface), "24x32");
    EXPECT_EQ(size(pt_num0), "8x16");
    EXPECT_EQ(size(pt_blanknum), "8x16");
    EXPECT_EQ(size(pt_key1), "8x16");
    EXPECT_EQ(size(pt_inum0), "16x16");
    EXPECT_EQ(size(pt_a), "16x16");
    EXPECT_EQ(size(pt_expoint), "8x16"); // the narrow signs
    EXPECT_EQ(size(pt_apostrophe), "8x16");
    EXPECT_EQ(size(pt_bjwins), "88x88");
    EXPECT_EQ(size(pt_paused), "64x32");
    // A weapon keeps its status bar picture itself and not in a role, so the size lambda can't be
    // used; the chunk is turned into an index in the same way.
    for (const WeaponDef& weapon : r.game.Weapons) {
        const PictureSize& picture = graphics.PictureTable.at(
            static_cast<std::size_t>(weapon.StatusBarPicture - graphics.FirstPictureChunk));
        EXPECT_EQ(picture.Width, 48) << weapon.Name;
        EXPECT_EQ(picture.Height, 24) << weapon.Name;
    }
    // Equality catches both a digitised sound that the script leaves unmapped and an entry beyond
    // those in the data.
    EXPECT_EQ(static_cast<int>(r.game.DigiMap.size()), limits.digitisedSoundCount);
    EXPECT_TRUE(r.game.GamePalDefined);
    EXPECT_EQ(r.game.GamePalette[255], 0x00880098u); // the sprites' transparent purple
    // Asserted, not expected, because the next line indexes the first episode.
    ASSERT_EQ(r.game.Episodes.size(), 1u);
    EXPECT_EQ(static_cast<int>(r.game.Episodes[0].Maps.size()), c.maps);
}

INSTANTIATE_TEST_SUITE_P(Sets, ShippedScripts,
                         ::testing::Values(ShippedCase{"wolf3d-shareware-1.4", "WL1.zpk", 87, 27, 10},
                                           ShippedCase{"sod-demo", "SDM.zpk", 81, 24, 2}),
                         [](const ::testing::TestParamInfo<ShippedCase>& param) {
                             // Test names may hold only letters, digits and underscores, so the
                             // dot of the extension has to go: "WL1.zpk" becomes "WL1".
                             return std::string(param.param.script).substr(0, 3);
                         });

// SDM.zpk passes on its own set in the test above, so the status 1 here comes from the other set's
// data. Only the error marker is looked for, which leaves open which script line fails first. The
// plain TEST can share the suite name because the parameterised cases are registered under the
// prefix "Sets/".
TEST(ShippedScripts, AScriptDoesNotPassAnotherDataSet) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    std::ostringstream out;
    EXPECT_EQ(CheckScriptForGame(ShippedScript("SDM.zpk"), folder, out), 1);
    EXPECT_NE(out.str().find(": error: "), std::string::npos) << out.str();
}

// The script itself is valid and the folder "nothing" is not created, so the data set is the sole
// cause of failure. The report starts with the folder and not with the script.
TEST(ScriptCheck, UnreadableDataSetIsAnError) {
    TempDir dir;
    WriteFile(dir / "a.zpk", MinimalGameInfo());
    std::ostringstream out;
    EXPECT_EQ(CheckScriptForGame(dir / "a.zpk", dir / "nothing", out), 1);
    EXPECT_EQ(out.str(), dir / "nothing" + ": error: Could not find data files at: " + (dir / "nothing") + "\n");
}

// The EGA fixture: fonts 3-4, pictures 5-7, masked pictures 8-9, then the
// tiles, a palette, a sparse chunk and a text.
TEST(EgaDataSet, CountsAndRulesOfASetWithoutPageFile) {
    TempDir dir;
    // The argument true asks for the EGA form of the sample set; the damaged header test passes
    // false for the other form.
    WriteDataSet(dir.Path().string(), SampleDataSet(true));
    ScriptDataLimits limits;
    std::string error;
    ASSERT_TRUE(LoadScriptDataLimits(dir.Path().string(), limits, error)) << error;
    ASSERT_TRUE(limits.egaDataSet);
    // The numbers follow from each other: fonts start at 3 and there are 2, so pictures start at
    // 5; 3 pictures and 2 masked ones then put the tiles at chunk 10.
    EXPECT_EQ(limits.firstFontChunk, 3);
    EXPECT_EQ(limits.fontCount, 2);
    EXPECT_EQ(limits.firstPictureChunk, 5);
    EXPECT_EQ(limits.pictureCount, 3);
    EXPECT_EQ(limits.maskedPictureCount, 2);
    EXPECT_EQ(limits.mapCount, 2);

    // The smallest passing block for this set: with nointermission, two pictures are enough. Chunk
    // 5 is the first picture and 10 the first chunk after the masked pictures.
    const std::string gameinfo =
        Script({"gameinfo", "nointermission", "setpicture pt_statusbar 5", "setpicture pt_tile8 10", "end"});
    // Sixteen colours is the count an EGA set asks for; the last one's third component is 15 * 16
    // = 240.
    std::vector<std::string> sixteen = {"gamepal"};
    for (int i = 0; i < 16; ++i) sixteen.push_back("0 0 " + std::to_string(i * 16));
    sixteen.push_back("end");
    ParseOutcome r;
    Parse(r, gameinfo + Script(sixteen) +
                 Script({"objects", "addtype lamp oc_normal", "addobject 30 10 lamp", "end", "walls", "addwall 1 8 5",
                         "end", "episode 0 E", "nummaps 2", "end"}),
          limits);
    ASSERT_TRUE(r.ok) << r.Error();
    EXPECT_EQ(r.game.ObjectDefs[0].Sprite, 10); // a chunk: masked pictures are sprites
    EXPECT_EQ(r.game.WallDefs[0].NorthSouthFrames, (std::vector<int>{8}));
    EXPECT_TRUE(r.game.DoorDefs.empty());
    EXPECT_EQ(r.game.FontRoles, (std::array<int, 3>{4, 3, 3}));
    EXPECT_EQ(r.game.ColorRoles[ct_menucaption], 12);
    // The episode block gives no colours for its maps, so these two values are the defaults.
    EXPECT_EQ(r.game.Episodes[0].Maps[0].CeilingColor, 0);
    EXPECT_EQ(r.game.Episodes[0].Maps[0].FloorColor, 8);

    struct Case {
        std::vector<std::string> lines;
        std::string error;
    };
    // Each line is a valid colour, so only the count of 256 can be refused.
    std::vector<std::string> full = {"gamepal"};
    for (int i = 0; i < 256; ++i) full.push_back("1 1 1");
    full.push_back("end");
    // Most rows step just past a limit: chunk 10 was accepted as an object's sprite above and 11
    // is not, tile 8 was accepted and 9 is not, and font 2 lies below the first font, 3. In the
    // last row chunk 9 is still a masked picture, too low for a palette.
    const Case cases[] = {
        {full, "GamePal block needs 16 colors."},
        {{"objects", "addtype lamp oc_normal", "addobject 30 11 lamp", "end"}, "Number too large."},
        {{"objects", "addtype lamp oc_normal", "addobject 30 4 lamp", "end"}, "Number too small."},
        {{"walls", "addwall 1 9", "end"}, "Number too large."},
        {{"gameinfo", "setfont ft_menu 2", "end"}, "Number too small."},
        {{"gameinfo", "setpalette pal_title 11", "setpalette pal_credits 9", "end"}, "Number too small."},
    };
    for (const Case& c : cases) {
        ParseOutcome bad;
        Parse(bad, gameinfo + Script(c.lines), limits);
        EXPECT_EQ(bad.Error(), c.error) << c.lines[1];
    }
}

// A cut header makes the data seem to hold less, so a correct script could look out of range. The
// test takes its numbers from a whole set, then expects the same script to pass on a whole set and
// the report to name the header on a cut one.
TEST(ScriptCheck, ADamagedDataHeaderIsBlamedNotTheScriptLine) {
    // The sample set: three sounds, two maps, pictures from chunk 3, then the tiles.
    ScriptDataLimits whole;
    {
        TempDir dir;
        WriteDataSet(dir.Path().string(), SampleDataSet(false));
        std::string error;
        ASSERT_TRUE(LoadScriptDataLimits(dir.Path().string(), whole, error)) << error;
    }
    ASSERT_EQ(whole.soundCount, 3);
    // The script leans on the ends of the ranges: sound 2 is the last of three, and pt_tile8 is
    // the chunk right after the last picture.
    const std::string script =
        Script({"gameinfo", "nointermission", "setpicture pt_statusbar " + std::to_string(whole.firstPictureChunk),
                "setpicture pt_tile8 " + std::to_string(whole.firstPictureChunk + whole.pictureCount),
                "setsound st_yeah 2", "end", "episode 0 E", "nummaps 2", "end"});
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> damage;
        // An empty text means that the check must pass without output.
        std::string output; // after the script's name
    };
    // The undamaged row is the control: it shows that the script is good, so the other rows fail
    // through their damage alone.
    const Case cases[] = {
        {"whole", [](const std::filesystem::path&) {}, ""},
        {"audio header cut in half",
         [](const std::filesystem::path& set) {
             std::filesystem::resize_file(set / "AUDIOHED.TST", std::filesystem::file_size(set / "AUDIOHED.TST") / 2);
         },
         ": error: AUDIOHED.TST is cut short or damaged: its last offset is "},
        {"graphics header cut",
         [](const std::filesystem::path& set) { std::filesystem::resize_file(set / "VGAHEAD.TST", 3 * 4); },
         ": error: VGAHEAD.TST is cut short or damaged: its last offset is "},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::filesystem::path set = dir.Path() / "set";
        std::filesystem::create_directories(set);
        WriteDataSet(set.string(), SampleDataSet(false));
        // The damage must come after the set is written and before the check reads it.
        c.damage(set);
        WriteFile(dir / "s.zpk", script);
        std::ostringstream out;
        const int status = CheckScriptForGame(dir / "s.zpk", set.string(), out);
        if (c.output.empty()) {
            EXPECT_EQ(status, 0) << out.str();
            EXPECT_EQ(out.str(), "");
            continue;
        }
        EXPECT_EQ(status, 1) << c.what;
        // Searching backwards from position 0 tests for a prefix. The offset that follows in the
        // message is left out of the comparison.
        EXPECT_EQ(out.str().rfind(dir / "s.zpk" + c.output, 0), 0u) << c.what << ": " << out.str();
    }
}

// Shows that the checker finds headers that exist only inside the executable, and that it leaves
// both the game folder and the temporary folder setting as they were.
TEST(ScriptCheck, HeadersInsideThePackedExecutableAreUnpackedAsTheGameDoes) {
    TempDir dir;
    DataSetContent content = SampleDataSet(true);
    // The extension has to fit the build chosen below, since file names such as EGAHEAD.C3D carry
    // it.
    content.Extension = "C3D";
    WriteDataSet(dir.Path().string(), content);
    const UnpackSetting* build = nullptr;
    for (const UnpackSetting& setting : UnpackSettings())
        if (setting.section == "Catacomb 3D - v1.00") build = &setting;
    // The search leaves null when no section has this name, and the pointer is dereferenced next.
    ASSERT_NE(build, nullptr);
    PackFilesIntoExecutable(dir.Path().string(), *build, LzexeVersion::V090);
    // Packing must have removed the loose header; if it were still there, the check could pass by
    // reading it and unpacking would go untested.
    ASSERT_FALSE(std::filesystem::exists(dir / "EGAHEAD.C3D"));
    WriteFile(dir / "c3d.zpk", Script({"gameinfo", "nointermission", "setpicture pt_statusbar 5",
                                       "setpicture pt_tile8 10", "end", "episode 0 E", "nummaps 2", "end"}));
    // Taken before the check so that a changed temporary folder setting shows up afterwards.
    const std::string before = TempFolder();
    std::ostringstream out;
    EXPECT_EQ(CheckScriptForGame(dir / "c3d.zpk", dir.Path().string(), out), 0) << out.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(TempFolder(), before);
    // The game folder holds what it held: the copies went to a folder of their own.
    EXPECT_FALSE(std::filesystem::exists(dir / "EGAHEAD.C3D"));
}

} // namespace
} // namespace velmora::test
