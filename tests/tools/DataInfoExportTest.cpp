/*
 * Runs the data tool's info and export commands on real game folders and on small sample sets
 * written to a temporary folder, then checks the exit status, the text output and the files
 * produced. The small JSON helpers find keys and raw values by plain text search, and LittleEndian
 * reads numbers out of binary files so that expected values come from the game files themselves.
 * Exported images are read back through ReadPng and compared with the palette the tool left in
 * this process, so the palette must be read after the run it belongs to. Failing input is tested
 * too, where the tool must either skip an item with a reason or stop with one line.
 */
#include "data/modUnpack.h"
#include "render/modPalette.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/DataTool.h"
#include "tools/LzexeWriter.h"
#include "tools/Sha256.h"
#include "tools/writers/DataSetWriter.h"

#include <filesystem>
#include <set>
#include <sstream>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace velmora {
namespace {

namespace fs = std::filesystem;

using test::RunTool;
using test::ToolRun;

// The keys of a JSON object, in order, at the outer level of text that starts
// at its opening brace: enough for the tool's own compact output.
std::vector<std::string> Keys(const std::string& json, std::size_t open = 0) {
    // An open of npos skips the loop and gives an empty list, so an object that ObjectOf could not
    // find shows up as a failed comparison. For {"a":"b","c":{"d":1}} the result is a, c.
    std::vector<std::string> keys;
    int depth = 0;
    bool inString = false;
    std::string current;
    for (std::size_t i = open; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') {
                // The character after a backslash is taken as it is, so an escaped quote does not
                // end the string and throw off the depth count.
                current.push_back(json[++i]);
            } else if (c == '"') {
                inString = false;
                // A string is a key only when a colon follows it directly, which holds for compact
                // output without spaces. At depth 1 this drops string values, and the depth test
                // drops the keys of nested objects.
                if (depth == 1 && json[i + 1] == ':')
                    keys.push_back(current);
            } else {
                current.push_back(c);
            }
        } else if (c == '"') {
            inString = true;
            current.clear();
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // Stops at the bracket that closes the starting object, so keys of later objects in
            // the same text are not collected.
            if (--depth == 0)
                break;
        }
    }
    return keys;
}

// Gives the position of the opening brace, ready to pass to Keys, or npos when no such key is
// followed directly by an object. The search covers the whole text and takes the first match at
// any depth.
std::size_t ObjectOf(const std::string& json, const std::string& key) {
    const std::size_t at = json.find("\"" + key + "\":{");
    return at == std::string::npos ? at : json.find('{', at);
}

// The text of the first value of key: a quoted string or up to the next
// separator.
std::string Value(const std::string& json, const std::string& key) {
    // The opening quote is part of the search text, so looking for count does not stop at
    // page_count.
    const std::string name = "\"" + key + "\":";
    const std::size_t at = json.find(name);
    if (at == std::string::npos)
        return "<missing>";
    const std::size_t start = at + name.size();
    // Quoted values keep both quotes, which is why the tests compare with "\"WL1\"". The string
    // ends at the next quote, so this suits values without escaped quotes.
    if (json[start] == '"')
        return json.substr(start, json.find('"', start + 1) + 1 - start);
    return json.substr(start, json.find_first_of(",}]", start) - start);
}

// 66 characters are 64 hex digits and two quotes. The search starts after the opening quote, so
// its first non-hex character must be the closing quote at index 65. Upper-case digits are
// refused.
bool IsQuotedHash(const std::string& text) {
    return text.size() == 66 && text.front() == '"' && text.back() == '"' &&
           text.find_first_not_of("0123456789abcdef", 1) == 65;
}

// Accepts unsigned decimal digits only, so null, a quoted string and the <missing> of Value all
// fail.
bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Reads count bytes, four at most for the 32-bit result, starting from the highest. The bytes 34
// 12 (hex) give 0x12, then 0x12 << 8 | 0x34 = 0x1234. The cast to unsigned char keeps bytes above
// 0x7F from being sign-extended into the upper bits.
std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Key lists are compared as whole vectors, so an added, missing or reordered key fails. The values
// are then checked against fixed facts of this set or against numbers read directly from its
// files.
TEST(DataInfo, JsonHasExactlyTheKeysAndTheSharewareValues) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    const ToolRun run = RunTool({"info", folder, "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& json = run.out;
    ASSERT_EQ(json.back(), '\n');

    using Names = std::vector<std::string>;
    EXPECT_EQ(Keys(json), (Names{"extension", "ega", "maps", "pages", "audio", "graphics"}));
    EXPECT_EQ(Keys(json, ObjectOf(json, "maps")),
              (Names{"count", "rlew_tag", "plane_count", "list"}));
    // The maps sit in an array, where ObjectOf cannot find them by key, so the first one is
    // located by its own first key.
    EXPECT_EQ(Keys(json, json.find("{\"index\"")),
              (Names{"index", "name", "width", "height", "planes_sha256"}));
    EXPECT_EQ(Keys(json, ObjectOf(json, "pages")),
              (Names{"page_count", "first_sprite_page", "first_sound_page", "wall_size",
                     "wall_page_count", "sprite_page_count", "digitised_sound_count",
                     "wall0_sha256", "sprite0_sha256", "sound0_length"}));
    EXPECT_EQ(Keys(json, ObjectOf(json, "audio")),
              (Names{"chunk_count", "first_music_chunk", "num_sounds", "music_count",
                     "adlib_sound0_priority"}));
    EXPECT_EQ(Keys(json, ObjectOf(json, "graphics")),
              (Names{"last_chunk_index", "first_font_chunk", "font_count", "first_picture_chunk",
                     "picture_count", "masked_count", "picture_chunk_end", "pictures",
                     "picture0_sha256", "font1_height"}));

    EXPECT_EQ(Value(json, "extension"), "\"WL1\"");
    EXPECT_EQ(Value(json, "ega"), "false");
    // Value takes the first match in the text, which is the count inside maps.
    EXPECT_EQ(Value(json, "count"), "10");
    EXPECT_EQ(Value(json, "rlew_tag"), "43981"); // 0xABCD
    EXPECT_EQ(Value(json, "plane_count"), "3");
    EXPECT_NE(json.find("{\"index\":0,\"name\":\"Wolf1 Map1\",\"width\":64,\"height\":64,"),
              std::string::npos);
    EXPECT_NE(json.find("\"name\":\"Wolf1 Secret\""), std::string::npos);
    // Plane 2 of the shareware maps is empty: 4096 zero words.
    const std::string zeros = Sha256Hex(std::vector<std::uint8_t>(8192, 0));
    // 17 is the length of the search text "planes_sha256":[ so list points at the first hash of
    // the first map.
    const std::size_t list = json.find("\"planes_sha256\":[") + 17;
    const std::string hashes = json.substr(list, json.find(']', list) - list);
    // Three quoted hashes of 66 characters and two commas make 200. The hashes therefore start at
    // 0, 67 and 134.
    ASSERT_EQ(hashes.size(), 3 * 66 + 2) << hashes;
    EXPECT_TRUE(IsQuotedHash(hashes.substr(0, 66))) << hashes;
    EXPECT_TRUE(IsQuotedHash(hashes.substr(67, 66))) << hashes;
    EXPECT_EQ(hashes.substr(134), "\"" + zeros + "\"");

    // Page file values against the file's own directory and its wall 0,
    // stored column by column.
    const std::string vswap = test::ReadFile(folder + "/VSWAP.WL1");
    // The page file opens with three 16-bit numbers: the page count, the first sprite page and the
    // first sound page. The 32-bit page offsets follow from byte 6.
    const std::uint32_t pageCount = LittleEndian(vswap, 0, 2);
    EXPECT_EQ(Value(json, "page_count"), std::to_string(pageCount));
    EXPECT_EQ(Value(json, "first_sprite_page"), std::to_string(LittleEndian(vswap, 2, 2)));
    EXPECT_EQ(Value(json, "first_sound_page"), std::to_string(LittleEndian(vswap, 4, 2)));
    EXPECT_EQ(Value(json, "wall_size"), "64");
    // Walls fill the pages before the first sprite, so their count equals the first sprite page.
    EXPECT_EQ(Value(json, "wall_page_count"), std::to_string(LittleEndian(vswap, 2, 2)));
    const std::uint32_t wall0 = LittleEndian(vswap, 6, 4);
    // The tool hashes the wall row by row while the file holds columns, so the test turns it
    // first. The byte at column 1, row 0 is read from offset 64 of the page and goes to index 1.
    std::vector<std::uint8_t> rows(4096);
    for (std::size_t column = 0; column < 64; ++column)
        for (std::size_t row = 0; row < 64; ++row)
            rows[row * 64 + column] = static_cast<std::uint8_t>(vswap[wall0 + column * 64 + row]);
    EXPECT_EQ(Value(json, "wall0_sha256"), "\"" + Sha256Hex(rows) + "\"");
    // Sound 0's length is the first entry of the last chunk, the sound list.
    const std::uint32_t soundList = LittleEndian(vswap, 6 + 4 * (pageCount - 1), 4);
    // The length is the second 16-bit word of the entry, hence the 2 added to its start.
    EXPECT_EQ(Value(json, "sound0_length"), std::to_string(LittleEndian(vswap, soundList + 2, 2)));
    EXPECT_TRUE(IsQuotedHash(Value(json, "sprite0_sha256")));

    // AUDIOHED holds one offset more than there are chunks; the shareware
    // game has 87 sounds in three forms, then its 27 songs.
    EXPECT_EQ(Value(json, "chunk_count"), std::to_string(1156 / 4 - 1));
    EXPECT_EQ(Value(json, "num_sounds"), "87");
    EXPECT_EQ(Value(json, "first_music_chunk"), "261");
    EXPECT_EQ(Value(json, "music_count"), "27");
    EXPECT_TRUE(IsNumber(Value(json, "adlib_sound0_priority")));

    // Three bytes per VGAHEAD offset.
    EXPECT_EQ(Value(json, "last_chunk_index"), std::to_string(471 / 3 - 1));
    EXPECT_EQ(Value(json, "first_font_chunk"), "1");
    EXPECT_EQ(Value(json, "font_count"), "2");
    EXPECT_EQ(Value(json, "first_picture_chunk"), "3");
    EXPECT_EQ(Value(json, "picture_count"), "144");
    EXPECT_EQ(Value(json, "masked_count"), "0");
    EXPECT_EQ(Value(json, "picture_chunk_end"), "147");
    const std::size_t pictures = json.find("\"pictures\":[[");
    ASSERT_NE(pictures, std::string::npos);
    const std::string table = json.substr(pictures, json.find("]]", pictures) - pictures);
    // The cut-out text starts at the key and stops before the closing ]], so it holds one bracket
    // for the list itself and one for each picture's size pair.
    EXPECT_EQ(std::count(table.begin(), table.end(), '['), 1 + 144);
    EXPECT_NE(table.find("[320,200]"), std::string::npos); // the title screen
    EXPECT_TRUE(IsQuotedHash(Value(json, "picture0_sha256")));
    EXPECT_TRUE(IsNumber(Value(json, "font1_height")));
    EXPECT_NE(Value(json, "font1_height"), "0");
}

// Checks that the text and JSON forms agree on the extension and the map count. The palette check
// at the end reads state left behind by the tool, so it has to follow the runs.
TEST(DataInfo, TextNamesTheSetAndTheDemoSetsSpearPalette) {
    VELMORA_REQUIRE_GAMEDATA(folder, "sod-demo");
    const ToolRun text = RunTool({"info", folder});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("extension SDM, VGA set"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Maps: 2 "), std::string::npos) << text.out;
    const ToolRun json = RunTool({"info", folder, "--json"});
    EXPECT_EQ(Value(json.out, "extension"), "\"SDM\"");
    EXPECT_EQ(Value(json.out, "count"), "2");
    // The session built the game palette of the set it opened.
    EXPECT_EQ(PaletteColour(166), 0x003800u);
}

TEST(DataInfo, TextGivesTheChunksThatHoldData) {
    // The header's final offset is the graphics file's length: no chunk starts
    // there. Bytes after it make one more chunk.
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    // The JSON gives 156 as the last index of this header, while the text stops at 155 because the
    // final offset has no data behind it.
    ToolRun run = RunTool({"info", folder});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Graphics: chunks 0-155, "), std::string::npos) << run.out;

    test::TempDir dir;
    const fs::path set = dir.Path() / "set";
    fs::create_directories(set);
    WriteDataSet(set.string(), SampleDataSet(false));
    const std::string header = test::ReadFile((set / "VGAHEAD.TST").string());
    // The header holds size / 3 offsets. The last index is one less than that, and the last chunk
    // with data is one less again, which is the number expected before the graphics file grows.
    const std::string last = std::to_string(header.size() / 3 - 1);
    run = RunTool({"info", set.string()});
    EXPECT_NE(run.out.find("Graphics: chunks 0-" + std::to_string(header.size() / 3 - 2) + ", "),
              std::string::npos)
        << run.out;
    const fs::path graphics = set / "VGAGRAPH.TST";
    // The header is left alone and only the graphics file gets longer. Its final offset now lies 8
    // bytes before the end of the file, so the same index counts as a chunk with data.
    test::WriteFile(graphics.string(), test::ReadFile(graphics.string()) + std::string(8, '\0'));
    run = RunTool({"info", set.string()});
    EXPECT_NE(run.out.find("Graphics: chunks 0-" + last + ", "), std::string::npos) << run.out;
}

// A decoded image, four bytes per pixel in the order red, green, blue, alpha, row by row from the
// top.
struct Png {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

Png ReadPng(const fs::path& path) {
    Png png;
    int channels = 0;
    // The 4 asks stb_image for RGBA whatever the file stores, so pixel n starts at byte 4 * n in
    // the tests. The file's own channel count lands in channels and is not used.
    unsigned char* pixels = stbi_load(path.c_str(), &png.width, &png.height, &channels, 4);
    // A file that cannot be read leaves rgba empty instead of failing here. Callers check the
    // width or the height first, or compare pixel data, to notice it.
    if (pixels != nullptr) {
        png.rgba.assign(pixels, pixels + png.width * png.height * 4);
        stbi_image_free(pixels);
    }
    return png;
}

// A folder that does not exist counts as 0, so a test can expect no output without caring whether
// the tool made the folder. Subfolders would be counted as well as files.
std::size_t CountFiles(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return 0;
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(DataExport, SharewareSetInTheGameColours) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    test::TempDir out;
    const ToolRun run = RunTool({"export", folder, out / "export"});
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path root = out.Path() / "export";
    EXPECT_EQ(CountFiles(root / "pictures"), 144u);
    EXPECT_EQ(CountFiles(root / "maps"), 10u);
    EXPECT_EQ(CountFiles(root / "fonts"), 2u);
    EXPECT_EQ(CountFiles(root / "tiles"), 1u);
    EXPECT_EQ(CountFiles(root / "palettes"), 0u); // the shareware set has no palette chunk
    EXPECT_GT(CountFiles(root / "walls"), 0u);
    EXPECT_GT(CountFiles(root / "sprites"), 0u);
    EXPECT_GT(CountFiles(root / "sounds"), 0u);
    // Adds up the eleven output folders. A file written anywhere else, or reported but not
    // written, makes the total differ from the one the tool prints.
    const std::size_t total = CountFiles(root / "pictures") + CountFiles(root / "maps") +
                              CountFiles(root / "fonts") + CountFiles(root / "tiles") +
                              CountFiles(root / "walls") + CountFiles(root / "sprites") +
                              CountFiles(root / "sounds") + CountFiles(root / "palettes") +
                              CountFiles(root / "pcspeaker") + CountFiles(root / "adlib") +
                              CountFiles(root / "music");
    EXPECT_NE(run.out.find("wrote " + std::to_string(total) + " files"), std::string::npos)
        << run.out;

    // The title screen's colours are all colours of the game palette, and
    // plenty of them.
    const Png title = ReadPng(root / "pictures" / "picture_099.png");
    ASSERT_EQ(title.width, 320);
    ASSERT_EQ(title.height, 200);
    // Colours are packed as 0xRRGGBB for a quick lookup. CurrentPalette is read after the export,
    // when the palette of the exported set is in place.
    std::set<std::uint32_t> palette;
    for (const PaletteEntry& entry : CurrentPalette())
        palette.insert(static_cast<std::uint32_t>(entry.red << 16 | entry.green << 8 | entry.blue));
    std::set<std::uint32_t> used;
    for (std::size_t i = 0; i < title.rgba.size(); i += 4) {
        const auto colour = static_cast<std::uint32_t>(title.rgba[i] << 16 |
                                                       title.rgba[i + 1] << 8 | title.rgba[i + 2]);
        // Stops at the first foreign colour, since a wrong palette would otherwise report nearly
        // every one of the 64,000 pixels.
        ASSERT_TRUE(palette.count(colour)) << std::hex << colour;
        EXPECT_EQ(title.rgba[i + 3], 255);
        used.insert(colour);
    }
    // An image of one flat palette colour would pass the lookup above, so a good spread of colours
    // is required too.
    EXPECT_GT(used.size(), 64u);

    // A sprite has a transparent background around opaque pixels.
    const Png guard = ReadPng(root / "sprites" / "sprite_156.png");
    ASSERT_EQ(guard.width, 64);
    int clear = 0, opaque = 0;
    // Starts at byte 3 and steps by 4, which visits only the alpha bytes. Any alpha other than 0
    // counts as opaque.
    for (std::size_t i = 3; i < guard.rgba.size(); i += 4)
        (guard.rgba[i] == 0 ? clear : opaque) += 1;
    EXPECT_GT(clear, 1000);
    EXPECT_GT(opaque, 300);

    // Each map overview marks one player start.
    for (const auto& entry : fs::directory_iterator(root / "maps")) {
        const Png map = ReadPng(entry.path());
        ASSERT_EQ(map.width, 64 * 8) << entry.path();
        int startCells = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Each map cell is drawn as 8 x 8 pixels and is sampled at its pixel (4, 4), away
                // from the edges. For cell x = 1, y = 0 this is row 4, column 12, so byte (4 * 512
                // + 12) * 4 = 8240.
                const std::size_t at =
                    (static_cast<std::size_t>(y * 8 + 4) * map.width + x * 8 + 4) * 4;
                // Pure green marks the player start. The comparison adds 1 for a matching cell and
                // 0 for any other.
                startCells += map.rgba[at] == 0 && map.rgba[at + 1] == 255 && map.rgba[at + 2] == 0;
            }
        EXPECT_EQ(startCells, 1) << entry.path();
    }

    // Digitised sounds at their rate.
    const std::string wav = test::ReadFile((root / "sounds" / "sound_000.wav").string());
    // 44 bytes are the WAV header alone, so a larger file has samples. The rate lies at byte 24
    // and the size of the sample data at byte 40.
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(LittleEndian(wav, 24, 4), 7042u);
    EXPECT_EQ(LittleEndian(wav, 40, 4), 5996u);

    // PC-speaker sounds as their square waves at the digitised rate: 60
    // samples per note, only the two levels and silence.
    EXPECT_GE(CountFiles(root / "pcspeaker"), 80u);
    const std::string pc = test::ReadFile((root / "pcspeaker" / "pc_001.wav").string());
    ASSERT_GT(pc.size(), 44u);
    EXPECT_EQ(LittleEndian(pc, 24, 4), 7042u);
    // A multiple of 60 is also even, so the data needs no pad byte and the scan below sees samples
    // only.
    EXPECT_EQ(LittleEndian(pc, 40, 4) % 60, 0u) << "60 samples per note";
    EXPECT_TRUE(std::all_of(pc.begin() + 44, pc.end(), [](char c) {
        const auto v = static_cast<std::uint8_t>(c);
        return v == 0 || v == 127 || v == 255;
    }));

    // AdLib sounds and one pass of each of the set's 11 songs (the other 16
    // music chunks are empty), 16-bit at 44,100 Hz.
    EXPECT_GE(CountFiles(root / "adlib"), 80u);
    ASSERT_EQ(CountFiles(root / "music"), 11u);
    const std::string song = test::ReadFile((root / "music" / "song_00.wav").string());
    ASSERT_GT(song.size(), 44u);
    EXPECT_EQ(LittleEndian(song, 24, 4), 44100u);
    // Bytes per second: 44,100 samples of 2 bytes, so a single channel.
    EXPECT_EQ(LittleEndian(song, 28, 4), 88200u);
    EXPECT_EQ(LittleEndian(song, 34, 2), 16u);
    // Song 0 (the corner music) runs 62 s: its delays sum to 42,893 ticks
    // of 128 bytes, its last command lying past the end.
    EXPECT_EQ(LittleEndian(song, 40, 4), song.size() - 44);
    // 42,893 * 128 = 5,490,304 bytes, and divided by 88,200 that is about 62.25 seconds, inside
    // the tolerance.
    EXPECT_NEAR(LittleEndian(song, 40, 4) / 88200.0, 62.2, 0.1);
    int peak = 0;
    // Each pair of bytes goes through a signed 16-bit type, so FF FF counts as -1 and not 65535.
    // Widening to int before abs keeps -32768 in range.
    for (std::size_t i = 44; i + 1 < song.size(); i += 2)
        peak = std::max(
            peak, std::abs(static_cast<int>(static_cast<std::int16_t>(LittleEndian(song, i, 2)))));
    EXPECT_GT(peak, 1000) << "the music is heard";
    const std::string shot = test::ReadFile((root / "adlib" / "adlib_001.wav").string());
    ASSERT_GT(shot.size(), 44u);
    // At 2 bytes per sample a note takes 320 samples.
    EXPECT_EQ(LittleEndian(shot, 40, 4) % 640, 0u) << "640 bytes per note";
}

TEST(DataExport, DemoTitleAlsoComesInItsOwnPalette) {
    VELMORA_REQUIRE_GAMEDATA(folder, "sod-demo");
    test::TempDir out;
    const ToolRun run = RunTool({"export", folder, out / "export"});
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path palettes = out.Path() / "export" / "palettes";
    std::vector<std::string> swatches;
    // The folder also holds pictures drawn in these palettes, so only names that start with
    // palette_ are collected.
    for (const auto& entry : fs::directory_iterator(palettes))
        if (entry.path().filename().string().rfind("palette_", 0) == 0)
            swatches.push_back(entry.path().filename().string());
    ASSERT_EQ(swatches.size(), 1u);
    // The title's upper half: 320 x 80, in the title palette, not the game's.
    const std::string chunk = swatches[0].substr(8, 3);
    const Png own = ReadPng(palettes / ("picture_074_in_palette_" + chunk + ".png"));
    const Png game = ReadPng(out.Path() / "export" / "pictures" / "picture_074.png");
    ASSERT_EQ(own.width, 320);
    ASSERT_EQ(own.height, 80);
    // Equal sizes are required first, so the difference checked next can only come from the pixel
    // values.
    ASSERT_EQ(game.rgba.size(), own.rgba.size());
    EXPECT_NE(own.rgba, game.rgba);
    const Png swatch = ReadPng(palettes / swatches[0]);
    EXPECT_EQ(swatch.width, 128);
}

// The EGA sample set with its five small header files kept inside a packed
// CAT3D.EXE, as Catacomb 3-D v1.00 ships them: the tool finds the set only
// through the unpacker, and leaves the game folder as it was.
TEST(DataInfo, EgaSetWithItsHeadersInsideThePackedExecutable) {
    test::TempDir dir;
    const fs::path plain = dir.Path() / "plain";
    const fs::path game = dir.Path() / "game";
    DataSetContent content = SampleDataSet(true);
    // The extension is set before writing because it becomes part of the file names and is what
    // the tool must report later.
    content.Extension = "C3D";
    fs::create_directories(plain);
    WriteDataSet(plain.string(), content);
    // The plain copy keeps its header files and gives the expected output, while the game copy is
    // packed and tested.
    fs::copy(plain, game);

    // The pointer is used after the loop, so the settings must live longer than the loop's own
    // range.
    const UnpackSetting* build = nullptr;
    for (const UnpackSetting& setting : UnpackSettings())
        if (setting.section == "Catacomb 3D - v1.00")
            build = &setting;
    ASSERT_NE(build, nullptr);
    PackFilesIntoExecutable(game.string(), *build, LzexeVersion::V091);
    // If a header file were still in the folder, the tool could find the set without the unpacker
    // and the test would prove nothing.
    for (const UnpackFile& file : build->files)
        ASSERT_FALSE(fs::exists(game / file.name)) << file.name;
    // Records name and size of each file once packing is done. Directory order is unspecified, so
    // the list is sorted before it is compared.
    std::vector<std::string> before;
    for (const auto& entry : fs::directory_iterator(game))
        before.push_back(entry.path().filename().string() + ":" +
                         std::to_string(fs::file_size(entry.path())));
    std::sort(before.begin(), before.end());

    const ToolRun expected = RunTool({"info", plain.string(), "--json"});
    const ToolRun run = RunTool({"info", game.string(), "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Value(run.out, "extension"), "\"C3D\"");
    EXPECT_EQ(Value(run.out, "ega"), "true");
    EXPECT_EQ(Value(run.out, "page_count"), "0");
    EXPECT_EQ(Value(run.out, "wall0_sha256"), "null");
    // 0x59D is 1437 bytes, which makes 479 offsets and a last index of 478.
    EXPECT_EQ(Value(run.out, "last_chunk_index"), std::to_string(0x59D / 3 - 1));
    // Cuts out the text from one marker up to, but not including, the next. When the first marker
    // is absent, substr throws and the test fails.
    const auto between = [](const std::string& json, const std::string& from,
                            const std::string& to) {
        const std::size_t a = json.find(from);
        return json.substr(a, json.find(to, a) - a);
    };
    EXPECT_EQ(between(run.out, "\"maps\"", "\"pages\""),
              between(expected.out, "\"maps\"", "\"pages\""));
    // The comparison starts after last_chunk_index, which is checked by itself above, and runs to
    // the end of the graphics object.
    EXPECT_EQ(between(run.out, "\"first_font_chunk\"", "}"),
              between(expected.out, "\"first_font_chunk\"", "}"));

    std::vector<std::string> after;
    for (const auto& entry : fs::directory_iterator(game))
        after.push_back(entry.path().filename().string() + ":" +
                        std::to_string(fs::file_size(entry.path())));
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
}

TEST(DataExport, DamagedAudioChunksAreSkippedWithTheReason) {
    // The sample's AdLib sounds are chunks 3-5 and its songs chunks 9-10.
    test::TempDir dir;
    DataSetContent content = SampleDataSet(false);
    // A reference into content, so the change below reaches the files written later. Chunk 4 is
    // the second of chunks 3-5 and is therefore reported as sound 1.
    std::vector<std::uint8_t>& sound = *content.Audio.Chunks.at(4);
    // The first four bytes are the note count. All ones give the 4294967295 that the message below
    // must repeat.
    sound[0] = sound[1] = sound[2] = sound[3] = 0xFF; // far more notes than the chunk holds
    // 300 delays of 65535 ticks: 2.5 GB, past what a 32-bit size holds.
    std::vector<std::uint8_t> song(2 + 4 * 301, 0);
    // The first word is the length of the commands in bytes: 4 * 301 = 1204, or 0x04B4, stored low
    // byte first.
    song[0] = static_cast<std::uint8_t>((song.size() - 2) & 0xFF);
    song[1] = static_cast<std::uint8_t>((song.size() - 2) >> 8);
    // Command c starts at 2 + 4 * c and keeps its delay in its last two bytes, at 4 + 4 * c and 5
    // + 4 * c.
    for (std::size_t c = 0; c < 301; ++c)
        song[4 + 4 * c] = song[5 + 4 * c] = 0xFF;
    content.Audio.Chunks.at(9) = song;
    // A whole song beside it: two commands of 2 ticks are played.
    content.Audio.Chunks.at(10) =
        std::vector<std::uint8_t>{12, 0, 0xA0, 0x44, 2, 0, 0xB0, 0x32, 2, 0, 0, 0, 0, 0};
    fs::create_directories(dir.Path() / "set");
    WriteDataSet((dir.Path() / "set").string(), content);

    const ToolRun run = RunTool({"export", (dir.Path() / "set").string(), dir / "out"});
    // A damaged chunk does not fail the export: the status stays 0 and the reason goes to the
    // normal output.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("skipped AdLib sound 1 (audio chunk 4): the sound effect's 4294967295 "
                           "notes run past the chunk, which holds "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("skipped song 0 (audio chunk 9): one pass of the song lasts more than "
                           "1800 seconds\n"),
              std::string::npos)
        << run.out;
    EXPECT_FALSE(fs::exists(dir.Path() / "out/music/song_00.wav"));
    // Files are numbered by song, so skipping song 0 leaves a gap and song 1 keeps its name. Its
    // two played commands last 2 ticks of 128 bytes each: 44 + 512 = 556 bytes.
    EXPECT_EQ(fs::file_size(dir.Path() / "out/music/song_01.wav"), 44u + 2 * 2 * 128) << run.out;
    EXPECT_FALSE(fs::exists(dir.Path() / "out/adlib/adlib_001.wav"));

    // A header cut in half puts the chunks anywhere: no sound or song is made of them.
    const fs::path header = dir.Path() / "set/AUDIOHED.TST";
    fs::resize_file(header, fs::file_size(header) / 2);
    // Exports to a new folder, so the zero counts below cannot be upset by files of the first run.
    const ToolRun cut = RunTool({"export", (dir.Path() / "set").string(), dir / "cut"});
    ASSERT_EQ(cut.status, 0) << cut.err;
    for (const char* what : {"the AdLib sounds", "the songs"})
        EXPECT_NE(cut.out.find(std::string("skipped ") + what + ": AUDIOHED.TST is cut short or damaged: its "
                                                                 "last offset is "),
                  std::string::npos)
            << cut.out;
    EXPECT_EQ(CountFiles(dir.Path() / "cut/music"), 0u);
    EXPECT_EQ(CountFiles(dir.Path() / "cut/adlib"), 0u);
}

TEST(DataExport, EgaSetHasPicturesButNoPageFileOutput) {
    test::TempDir dir;
    DataSetContent content = SampleDataSet(true);
    fs::create_directories(dir.Path() / "set");
    WriteDataSet((dir.Path() / "set").string(), content);
    const ToolRun run = RunTool({"export", (dir.Path() / "set").string(), dir / "out"});
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path root = dir.Path() / "out";
    EXPECT_EQ(CountFiles(root / "walls"), 0u);
    EXPECT_EQ(CountFiles(root / "sounds"), 0u);
    EXPECT_EQ(CountFiles(root / "maps"), content.Maps.Maps.size());
    std::size_t masked = 0;
    // The prefix test is true or false and adds 1 or 0, which counts the masked pictures among the
    // ordinary ones.
    for (const auto& entry : fs::directory_iterator(root / "pictures"))
        masked += entry.path().filename().string().rfind("masked_", 0) == 0;
    EXPECT_EQ(masked, content.Graphics.MaskedPictures.size());
    // EGA pictures use the 16 EGA colours only.
    for (const auto& entry : fs::directory_iterator(root / "pictures")) {
        const Png png = ReadPng(entry.path());
        for (std::size_t i = 0; i < png.rgba.size(); i += 4) {
            // A transparent pixel shows no colour, so its stored values are left out of the check.
            if (png.rgba[i + 3] == 0)
                continue;
            // The accepted levels are 0, 21, 42 and 63 times 4, the steps of EGA colours on a
            // 6-bit scale.
            for (int c = 0; c < 3; ++c)
                ASSERT_TRUE(png.rgba[i + c] == 0 || png.rgba[i + c] == 84 ||
                            png.rgba[i + c] == 168 || png.rgba[i + c] == 252)
                    << entry.path();
        }
    }
}

TEST(DataTool, DataSetErrorsAreOneLine) {
    test::TempDir dir;
    fs::create_directories(dir.Path() / "empty");
    // The cases up to the game data line need only a temporary folder, and the whole message is
    // compared, path included.
    ToolRun run = RunTool({"info", dir / "empty"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velmora-data: Could not find data files at: " + (dir / "empty") + "\n");
    run = RunTool({"export", dir / "missing", dir / "out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velmora-data: " + (dir / "missing") + " is not a folder\n");

    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    // A copy of the shareware set with its page file cut short.
    const fs::path damaged = dir.Path() / "damaged";
    fs::create_directories(damaged);
    for (const char* name : {"AUDIOHED.WL1", "AUDIOT.WL1", "GAMEMAPS.WL1", "MAPHEAD.WL1",
                             "VGADICT.WL1", "VGAGRAPH.WL1", "VGAHEAD.WL1"})
        fs::copy_file(fs::path(folder) / name, damaged / name);
    // 1000 bytes still hold the three numbers at the start but at most 248 page offsets, as (1000
    // - 6) / 4 = 248.5.
    test::WriteFile((damaged / "VSWAP.WL1").string(),
                    test::ReadFile(folder + "/VSWAP.WL1").substr(0, 1000));
    run = RunTool({"info", damaged.string(), "--json"});
    EXPECT_EQ(run.status, 1);
    // Nothing may be printed before the failure is known, or a reader of the JSON would get half
    // an object.
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(run.err.rfind("velmora-data: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

} // namespace
} // namespace velmora
