// The demo generator: text maps, the song and sound forms (played through
// the project's own synthesis), the art, and make-demo's set passing the
// script checker and described by info.
#include "audio/PcSpeaker.h"
#include "audio/TonemillLibrary.h"
#include "script/ScriptCheck.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/demo/DemoArt.h"
#include "tools/demo/DemoMaps.h"
#include "tools/demo/DemoMusic.h"
#include "tools/demo/DemoSound.h"
#include "tools/demo/MakeDemo.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace velmora {
namespace {

// Each plane is stored row by row, so cell (x, y) lies at y * Width + x. Nothing here checks
// bounds, so a test must assert the map's size and its number of planes before calling this.
std::uint16_t Cell(const MapContent& map, int plane, int x, int y) {
    return map.Planes[static_cast<std::size_t>(plane)][static_cast<std::size_t>(y * map.Width + x)];
}

// Two rooms split by a vertical door, a horizontal door into a third room
// below, and padding to the right.
constexpr const char* kRooms = R"(name Two Rooms
size 8 6
pad #
key # 1
key . area
key D door:90
key > area 20
key c area 52
rows
#######
#>.D.c#
#.###D#
#...#.#
#######
end
)";

// The rows in kRooms are 7 wide and 5 tall but the declared size is 8 by 6, so column 7 and row 5
// exist only as padding. Areas are numbered from 108 in the order their floor is first met,
// reading from the top left.
TEST(TextMap, AreasDoorsPaddingAndPlanes) {
    const MapContent map = demo::ParseTextMap(kRooms, 3);
    EXPECT_EQ(map.Name, "Two Rooms");
    ASSERT_EQ(map.Width, 8);
    ASSERT_EQ(map.Height, 6);
    ASSERT_EQ(map.Planes.size(), 3u);
    struct Case {
        int x, y, plane;
        std::uint16_t value;
        const char* what;
    };
    // Doors are told apart by their walls. The D at (3, 1) has # above and below and keeps the
    // key's 90, while the D at (5, 2) has # to its left and right and becomes 90 + 1 = 91. Floor
    // at (1, 3) joins the start room through (1, 2), so both hold 108.
    const Case cases[] = {
        {1, 1, 0, 108, "the start room is the first area"},
        {1, 3, 0, 108, "connected floor shares the area"},
        {4, 1, 0, 109, "the door divides the areas"},
        {5, 3, 0, 110, "behind the second door, a third area"},
        {3, 1, 0, 90, "walls north and south: a vertical door"},
        {5, 2, 0, 91, "walls east and west: a horizontal door"},
        {7, 1, 0, 1, "padding on the right"},
        {2, 5, 0, 1, "padding below"},
        {1, 1, 1, 20, "the start in the object plane"},
        {5, 1, 1, 52, "an object on its floor"},
        {5, 1, 0, 109, "the object's floor has its area"},
        {1, 1, 2, 0, "planes a key leaves out hold 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cell(map, c.plane, c.x, c.y), c.value) << c.what;
}

TEST(TextMap, RefusesMalformedMaps) {
    // A well-formed map that is put after a single bad line, so that the error can come only from
    // that line. The other cases spell out their own short map because the fault lies in its keys
    // or rows.
    const std::string body = "key # 1\nkey . area\nrows\n###\n#.#\n###\nend\n";
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"key # 1 2 3 4\nrows\n#\nend\n", "a value for each plane"},
        {"key ## 1\nrows\n#\nend\n", "a value for each plane"},
        {"key # x\nrows\n#\nend\n", "bad value x"},
        {"key # 1\nrows\n#?#\nend\n", "the key '?' is not defined"},
        {"key # 1\n", "without rows"},
        {"frobnicate\n" + body, "unknown frobnicate"},
        {"pad Q\n" + body, "the pad key has no values"},
    };
    for (const Case& c : cases) {
        // The text stays empty when the parser accepts the map, and searching an empty string for
        // the message fails, so a missing exception is reported as well as a wrong one.
        std::string error;
        try {
            demo::ParseTextMap(c.text, 3);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(DemoSongs, NotesBecomeKeyedRegisterWritesWithTheirTiming) {
    // The OPL chip sounds FNumber * 49716 / 2^(20 - Block) Hz, so 580 in block 4 gives 580 * 49716
    // / 65536, about 440. Raising the block by one doubles the frequency, which is why note 81
    // keeps the same FNumber.
    EXPECT_EQ(demo::PitchOf(69).Block, 4); // 440 Hz
    EXPECT_EQ(demo::PitchOf(69).FNumber, 580);
    EXPECT_EQ(demo::PitchOf(81).FNumber, 580); // an octave up: the next block
    EXPECT_EQ(demo::PitchOf(81).Block, 5);

    demo::Song song;
    song.Tempo = 60; // a sixteenth is a quarter second
    song.Channels = {demo::OplInstrument{}, demo::OplInstrument{}};
    // One note on channel 1, pitch 69, starting at sixteenth 4 and lasting 2. It should therefore
    // sound from 4 to 6 in a song of 8 sixteenths, leaving silence on both sides to measure.
    song.Notes = {{1, 69, 4, 2}};
    song.Length = 8;
    const std::vector<ImfCommand> commands = demo::SongToImf(song);
    // A command's delay is the wait after its write, so tick must be compared before the delay is
    // added. The last match wins, so a write that clears the register ahead of the note is not
    // taken for its release.
    int tick = 0, keyOn = -1, keyOff = -1, total = 0;
    for (const ImfCommand& c : commands) {
        // Registers 0xB0 and up hold the key-on bit, 0x20, for one channel each, so channel 1 is
        // 0xB1.
        if (c.Register == 0xB1 && (c.Value & 0x20) != 0)
            keyOn = tick;
        if (c.Register == 0xB1 && (c.Value & 0x20) == 0)
            keyOff = tick;
        tick += c.Delay;
        total += c.Delay;
    }
    const double perSixteenth = kImfTicksPerSecond / 4;
    EXPECT_NEAR(keyOn, 4 * perSixteenth, 1);
    EXPECT_NEAR(keyOff, 6 * perSixteenth, 5); // released a little early
    // The tolerance above would also accept a release up to 5 ticks late. This bound demands that
    // it falls strictly before the note's end.
    EXPECT_LT(keyOff, 6 * perSixteenth);
    EXPECT_NEAR(total, 8 * perSixteenth, 1);

    const std::vector<std::uint8_t> chunk = WriteImfChunk(commands);
    // Two bytes of length, then four for each command. The length counts its own two bytes: 10
    // commands make a chunk of 42 bytes whose first word is 42.
    ASSERT_EQ(chunk.size(), 2 + commands.size() * 4);
    EXPECT_EQ(chunk[0] | (chunk[1] << 8), static_cast<int>(chunk.size()));
}

// Joins little-endian byte pairs into signed samples and looks for one louder than 500 out of
// 32767. The cast restores the sign: 0xFC18 becomes -1000, which counts as loud. An odd last byte
// is ignored and an empty buffer is silent.
bool Audible(const std::vector<std::uint8_t>& samples16) {
    for (std::size_t i = 0; i + 1 < samples16.size(); i += 2)
        if (std::abs(static_cast<std::int16_t>(samples16[i] | (samples16[i + 1] << 8))) > 500)
            return true;
    return false;
}

TEST(DemoSongs, BothSongsPlayThroughTheSynthesiser) {
    TonemillLibrary tonemill(TonemillLibrary::DefaultCandidates());
    // The skip leaves the test at once, so a machine without the library reports neither a pass
    // nor a failure for the songs.
    if (!tonemill.Available())
        GTEST_SKIP() << "libtonemill.so not found";
    for (const demo::Song& song : {demo::TitleSong(), demo::LevelSong()}) {
        const std::vector<std::uint8_t> chunk = WriteImfChunk(demo::SongToImf(song));
        std::vector<std::uint8_t> samples;
        std::string error;
        ASSERT_TRUE(tonemill.ConvertSongChunk(chunk, samples, error)) << error;
        // A loop of some seconds, and heard.
        EXPECT_GT(samples.size(), 44100u * 2 * 5);
        EXPECT_TRUE(Audible(samples));
    }
}

TEST(DemoSounds, EveryEffectInAllThreeForms) {
    TonemillLibrary tonemill(TonemillLibrary::DefaultCandidates());
    const std::vector<demo::SoundRecipe> recipes = demo::DemoSoundRecipes();
    std::set<std::string> names;
    for (const demo::SoundRecipe& r : recipes) {
        SCOPED_TRACE(r.Name);
        EXPECT_TRUE(names.insert(r.Name).second) << "names are unique";
        // An effect's index is its position in the recipe list. Names are inserted in list order,
        // so after the third insertion the set holds 3 and the expected index is 2. A repeated
        // name would not grow the set and would fail here too.
        EXPECT_EQ(demo::DemoSoundIndex(r.Name), static_cast<int>(names.size()) - 1);

        const std::vector<std::uint8_t> pcm = demo::SynthesisePcm(r);
        EXPECT_EQ(pcm.size(), static_cast<std::size_t>(r.Milliseconds * demo::kDigitisedRate / 1000));
        // The samples are unsigned 8-bit with silence at 128, so at least one must swing more than
        // 40 away from the middle.
        EXPECT_TRUE(std::any_of(pcm.begin(), pcm.end(), [](std::uint8_t s) { return s < 88 || s > 168; }));

        const std::vector<std::uint8_t> adlib = demo::AdLibSoundChunk(r);
        // Guards the byte reads below, and demands at least one note after the 23 bytes that come
        // before the notes.
        ASSERT_GE(adlib.size(), 24u);
        const std::uint32_t notes = adlib[0] | (adlib[1] << 8) | (adlib[2] << 16);
        // The length field counts the notes alone, not the 23 bytes ahead of them; the priority
        // follows it at bytes 4 and 5, low byte first.
        EXPECT_EQ(adlib.size(), 23 + notes);
        EXPECT_EQ(adlib[4] | (adlib[5] << 8), r.Priority);
        if (tonemill.Available()) {
            std::vector<std::uint8_t> samples;
            std::string error;
            ASSERT_TRUE(tonemill.ConvertSoundChunk(adlib, samples, error)) << error;
            EXPECT_TRUE(Audible(samples));
        }

        std::vector<std::uint8_t> pc = demo::PcSpeakerChunk(r);
        const std::uint32_t pcNotes = pc[0] | (pc[1] << 8);
        // The PC speaker form has a shorter start: 6 bytes, then one byte for each note.
        EXPECT_EQ(pc.size(), 6 + pcNotes);
        EXPECT_EQ(pc.back(), 0) << "ends silent";
        // The chunk's layout is checked before this call because the conversion is handed pc
        // itself, and the next check looks at whatever it leaves there.
        ASSERT_TRUE(ConvertPCSound(pc));
        EXPECT_TRUE(std::any_of(pc.begin(), pc.end(), [](std::uint8_t s) { return s != 0; }));
    }
    EXPECT_THROW(demo::DemoSoundIndex("NOSUCH"), std::runtime_error);
}

// Weighs green above red above blue, roughly as the eye does. The sum is not scaled back, so it
// serves only for comparing colours: a full 255 of green gives 1530, of red 765 and of blue 255.
int Brightness(const demo::Rgb& c) {
    return c.R * 3 + c.G * 6 + c.B;
}

TEST(DemoPalette, RampsRiseFromDarkToLightAndKeepTheTransparentIndexFree) {
    const auto palette = demo::DemoPalette();
    for (int r = 0; r < demo::kRampCount; ++r) {
        const auto ramp = static_cast<demo::Ramp>(r);
        // The comparison stops at kShades - 2, so the topmost shade of a ramp takes no part in it.
        for (int s = 1; s < demo::kShades - 1; ++s)
            EXPECT_GT(Brightness(palette[demo::Shade(ramp, s)]), Brightness(palette[demo::Shade(ramp, s - 1)]))
                << "ramp " << r << " shade " << s;
        EXPECT_EQ(demo::Shade(ramp, -3), demo::Shade(ramp, 0)) << "clamped";
        // A shade far above the range must still not land on 255, the index that sprites use for
        // transparent pixels.
        EXPECT_NE(demo::Shade(ramp, 99), 255);
    }
    const auto six = demo::DemoPalette6Bit();
    // Colours take three bytes each, so 3 * 15 is the red part of colour 15, and 63 is the most
    // that 6 bits can hold.
    EXPECT_EQ(six[3 * 15], 63); // white
    EXPECT_TRUE(std::all_of(six.begin(), six.end(), [](std::uint8_t v) { return v < 64; }));
    // EGA pictures: the standard colours stay, the rest take the nearest of them.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(demo::EgaColourOf(static_cast<std::uint8_t>(i)), i);
    EXPECT_EQ(demo::EgaColourOf(demo::Shade(demo::Ramp::Gold, 15)), 14);
    EXPECT_EQ(demo::EgaColourOf(demo::Shade(demo::Ramp::Grey, 0)), 0);
    const IndexedPicture ega = demo::ToPicture(demo::TitlePicture("EGA", "TEST"), true);
    EXPECT_TRUE(std::all_of(ega.Pixels.begin(), ega.Pixels.end(), [](std::uint8_t v) { return v < 16; }));
    // A sprite as a masked picture: its transparent pixels masked, the rest in colour.
    const demo::Canvas barrel = demo::PropSprite(demo::Prop::Barrel);
    // The mask has one entry for each pixel, nonzero where the canvas holds 255. Transparent
    // pixels still need a colour below 16 in the picture part.
    const MaskedPictureContent masked = demo::ToMaskedPicture(barrel);
    ASSERT_EQ(masked.Mask.size(), barrel.Pixels().size());
    for (std::size_t i = 0; i < masked.Mask.size(); ++i) {
        ASSERT_EQ(masked.Mask[i] != 0, barrel.Pixels()[i] == 255) << i;
        ASSERT_LT(masked.Picture.Pixels[i], 16) << i;
    }
}

// Index 255 counts as a colour when it occurs, so a sprite with transparent pixels that scores 5
// has four visible colours.
int DistinctColours(const demo::Canvas& canvas) {
    return static_cast<int>(std::set<std::uint8_t>(canvas.Pixels().begin(), canvas.Pixels().end()).size());
}

// Images told apart by equality alone: GCC 12 at -O3 warns falsely inside
// the ordering of byte vectors that a set of them needs.
int DistinctImages(const std::vector<std::vector<std::uint8_t>>& images) {
    // An image counts when the search among those before it finds nothing. For A, B, A the third
    // is found at position 0, so the result is 2.
    int distinct = 0;
    for (std::size_t i = 0; i < images.size(); ++i)
        if (std::find(images.begin(), images.begin() + static_cast<std::ptrdiff_t>(i), images[i]) ==
            images.begin() + static_cast<std::ptrdiff_t>(i))
            ++distinct;
    return distinct;
}

// Needs a canvas with pixels: an empty one would give 0 / 0, which is not a number and fails both
// bounds that the sprite test sets.
double OpaqueShare(const demo::Canvas& canvas) {
    const auto& p = canvas.Pixels();
    return static_cast<double>(std::count_if(p.begin(), p.end(), [](std::uint8_t c) { return c != 255; })) /
           static_cast<double>(p.size());
}

TEST(DemoArt, TexturesAreTexturedAndLitLikeTheGames) {
    using demo::WallStyle;
    for (const WallStyle style : {WallStyle::Brick, WallStyle::Stone, WallStyle::Wood, WallStyle::Metal,
                                  WallStyle::BrickBanner, WallStyle::StoneMoss, WallStyle::WoodPanel,
                                  WallStyle::MetalPipes}) {
        SCOPED_TRACE(static_cast<int>(style));
        const demo::Canvas light = demo::WallTexture(style, false);
        const demo::Canvas dark = demo::WallTexture(style, true);
        ASSERT_EQ(light.Pixels().size(), 64u * 64u);
        EXPECT_GE(DistinctColours(light), 8) << "a pattern, not a flat colour";
        EXPECT_EQ(std::count(light.Pixels().begin(), light.Pixels().end(), 255), 0) << "walls are opaque";
        EXPECT_NE(light.Pixels(), dark.Pixels());
        // Drawing a style twice must give identical pixels, so any variation in the pattern has to
        // start from the same state on every call.
        EXPECT_EQ(light.Pixels(), demo::WallTexture(style, false).Pixels()) << "the same every time";
        EXPECT_EQ(demo::WallTexture(style, false, 128).Pixels().size(), 128u * 128u);
    }
}

TEST(DemoArt, SpritesStandOnTransparencyAndTheEnemyTurns) {
    using demo::Prop;
    for (const Prop prop : {Prop::Lamp, Prop::Table, Prop::Barrel, Prop::Plant, Prop::Pillar, Prop::AmmoClip,
                            Prop::FirstAid, Prop::Food, Prop::Chalice, Prop::Crown, Prop::GoldKey,
                            Prop::SilverKey, Prop::RepeaterPickup}) {
        const demo::Canvas sprite = demo::PropSprite(prop);
        const double share = OpaqueShare(sprite);
        EXPECT_GT(share, 0.02) << static_cast<int>(prop);
        EXPECT_LT(share, 0.6) << static_cast<int>(prop);
        EXPECT_GE(DistinctColours(sprite), 5) << "shaded, " << static_cast<int>(prop);
    }
    // Eight different views of a walking frame, and every pose different.
    std::vector<std::vector<std::uint8_t>> views;
    for (int r = 0; r < 8; ++r)
        views.push_back(demo::EnemySprite(demo::EnemyPose::Walk1, r).Pixels());
    EXPECT_EQ(DistinctImages(views), 8);
    std::vector<std::vector<std::uint8_t>> poses;
    // Relies on the poses being numbered from 0 without gaps and on Shoot3 being the last; a pose
    // added after it would not be covered.
    for (int p = 0; p <= static_cast<int>(demo::EnemyPose::Shoot3); ++p)
        poses.push_back(demo::EnemySprite(static_cast<demo::EnemyPose>(p), 0).Pixels());
    EXPECT_EQ(DistinctImages(poses), static_cast<int>(demo::EnemyPose::Shoot3) + 1);
    for (const demo::PlayerWeapon w : {demo::PlayerWeapon::Baton, demo::PlayerWeapon::Pistol,
                                       demo::PlayerWeapon::Repeater})
        EXPECT_NE(demo::WeaponSprite(w, 0).Pixels(), demo::WeaponSprite(w, 2).Pixels()) << "the attack shows";
}

TEST(DemoArt, FontCoversWhatThePicturesWrite) {
    const demo::DemoFont font = demo::LoadDemoFont(1);
    EXPECT_EQ(font.Height, 7);
    // Glyphs are looked up by character code. These characters are all plain ASCII, so the cast
    // cannot turn a negative char into a huge index.
    for (const char c : std::string("ABCXYZ0189 :!%'?.,-abz"))
        EXPECT_GT(font.Glyphs[static_cast<std::size_t>(c)].Width, 0) << c;
    const demo::DemoFont menu = demo::LoadMenuFont();
    EXPECT_EQ(menu.Height, 10);
    EXPECT_EQ(menu.Glyphs['A'].Width, font.Glyphs['A'].Width + 1);
    const demo::DemoFont doubled = demo::LoadDemoFont(2);
    EXPECT_EQ(doubled.Height, 14);
    EXPECT_EQ(demo::TextWidth(doubled, "AB"), 2 * demo::TextWidth(font, "AB"));
    // Text drawn in ink shows, nothing outside its box changes.
    demo::Canvas canvas(40, 10, 0);
    // The text starts at (2, 1) and the font is 7 tall, so ink may appear only in rows 1 to 7 and
    // in columns from 2 up to the measured width.
    demo::DrawText(canvas, font, 2, 1, "HI", 15);
    int ink = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x)
            if (canvas.At(x, y) == 15) {
                ++ink;
                EXPECT_TRUE(x >= 2 && x < 2 + demo::TextWidth(font, "HI") && y >= 1 && y < 8) << x << "," << y;
            }
    EXPECT_GT(ink, 10);
}

TEST(MakeDemo, WritesASetThatInfoDescribesAndTheCheckerPasses) {
    test::TempDir dir;
    const std::string game = dir / "Games/Demo";
    const std::string script = dir / "Scripts/DMO.zpk";
    const test::ToolRun run = test::RunTool({"make-demo", game, "--type", "normal", "--script", script});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("wrote the normal demo: 8 data files"), std::string::npos) << run.out;

    std::ostringstream check;
    // The checker must both return 0 and print nothing, so a mere warning also fails the test.
    EXPECT_EQ(CheckScriptForGame(script, game, check), 0) << check.str();
    EXPECT_EQ(check.str(), "");

    const test::ToolRun info = test::RunTool({"info", game, "--json"});
    ASSERT_EQ(info.status, 0) << info.err;
    const nlohmann::json report = nlohmann::json::parse(info.out);
    EXPECT_EQ(report["extension"], "DMO");
    EXPECT_EQ(report["ega"], false);
    // Asserted, not just expected, because the next check reads the first entry of the list.
    ASSERT_EQ(report["maps"]["count"], 3);
    EXPECT_EQ(report["maps"]["list"][0]["name"], "The Great Hall");
    EXPECT_EQ(report["pages"]["wall_size"], 64);
    EXPECT_EQ(report["audio"]["music_count"], 2);
    EXPECT_EQ(report["audio"]["num_sounds"], static_cast<int>(demo::DemoSoundRecipes().size()));
}

TEST(MakeDemo, TheScriptIsNamedAfterTheDataExtensionByDefault) {
    test::TempDir dir;
    // With no --script option the script goes into the game folder itself and takes its name from
    // the data files' extension.
    const test::ToolRun run = test::RunTool({"make-demo", dir / "Castle"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "Castle/DMO.zpk"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Castle/VSWAP.DMO"));
}

TEST(MakeDemo, RefusesWhatItCannotMake) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Status 2 stands for a command line that cannot be understood and prints the usage; status 1
    // is for a well-formed request that fails, as with an unknown demo type.
    const Case cases[] = {
        {{"make-demo"}, 2, "usage: "},
        {{"make-demo", "OUT", "--type"}, 2, "usage: "},
        {{"make-demo", "OUT", "--colour", "red"}, 2, "usage: "},
        {{"make-demo", "OUT", "--type", "doom"}, 1, "velmora-data: unknown demo type doom"},
    };
    for (const Case& c : cases) {
        const test::ToolRun run = test::RunTool(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.back();
        // Searching backwards from position 0 can match only at the very start, so the message
        // must open the error output, not merely occur in it.
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    }
}

} // namespace
} // namespace velmora
