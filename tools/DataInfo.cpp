/*
 * Describes the open data set without writing files, once as JSON and once as text for reading.
 * Both read the shared state of the data modules, so a data set must be open first. The JSON form
 * also loads maps and a few sample items and gives SHA-256 hashes or lengths for them, which lets
 * two readings of the data be compared; the text form uses only tables already in memory. Because
 * it loads each map in turn, the JSON form leaves a different current map in GameMaps than it
 * found.
 */
#include "tools/DataInfo.h"

#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"
#include "tools/Sha256.h"

#include <sstream>

namespace velmora {

namespace {

using Json = nlohmann::ordered_json;

// Map names are DOS text: bytes above 127 are taken as the Latin-1
// characters of the same number, so the output stays UTF-8.
std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // The cast comes first because char may be signed, and a negative value would fail the
        // test below and spoil the shift.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out.push_back(c);
        } else {
            // Two-byte UTF-8: the top two bits go into the first byte and the low six into the
            // second. 0xE9 becomes 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

// Covers the palette indices alone, neither size nor colours, so the hash does not depend on the
// palette in use.
std::string HashPixels(const std::vector<std::uint8_t>& pixels) {
    return Sha256Hex(pixels);
}

// A plane as the game files hold it: little-endian 16-bit words.
std::string HashPlane(const std::vector<std::int32_t>& plane) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(plane.size() * 2);
    for (const std::int32_t cell : plane) {
        // Low byte first, and bits above the sixteenth are dropped: cell 0x016B adds 0x6B, then
        // 0x01. Fixing the order here makes the hash independent of the machine.
        bytes.push_back(static_cast<std::uint8_t>(cell & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((cell >> 8) & 0xFF));
    }
    return Sha256Hex(bytes);
}

Json MapsJson() {
    const GameMapsState& maps = GameMaps();
    Json list = Json::array();
    for (int i = 0; i < maps.MapCount; ++i) {
        const MapHeaderRecord& header = maps.MapHeaderTable[static_cast<std::size_t>(i)];
        Json hashes = Json::array();
        // Name and size start from the header table, so a map that fails to load is still listed,
        // with an empty list of hashes.
        std::string name = CleanMapName(header.Name);
        int width = header.Width;
        int height = header.Height;
        // After a successful load the values of the loaded map replace those of the header. There
        // is one hash per plane, in plane order.
        if (LoadMap(i)) {
            for (const auto& plane : GameMaps().MapPlanes)
                hashes.push_back(HashPlane(plane));
            name = GameMaps().MapName;
            width = GameMaps().MapWidth;
            height = GameMaps().MapHeight;
        }
        list.push_back(Json{{"index", i},
                            {"name", Latin1ToUtf8(name)},
                            {"width", width},
                            {"height", height},
                            {"planes_sha256", hashes}});
    }
    return Json{{"count", maps.MapCount},
                        {"rlew_tag", static_cast<int>(maps.RlewTag)},
                        {"plane_count", maps.PlaneCount},
                        {"list", list}};
}

Json PagesJson() {
    // Both branches give the same keys, so a reader can look up each one whatever the set; here,
    // what does not exist is null and counts are 0.
    if (DataPath().EgaDataSet) {
        // No page file: walls and sprites are graphics chunks.
        return Json{{"page_count", 0},
                            {"first_sprite_page", nullptr},
                            {"first_sound_page", nullptr},
                            {"wall_size", nullptr},
                            {"wall_page_count", 0},
                            {"sprite_page_count", 0},
                            {"digitised_sound_count", 0},
                            {"wall0_sha256", nullptr},
                            {"sprite0_sha256", nullptr},
                            {"sound0_length", nullptr}};
    }
    const PageFileState& pages = PageFile();
    // The hashes stay null both when the set has no such page and when the page does not load.
    Json wall0 = nullptr;
    Json sprite0 = nullptr;
    IndexedPicture picture;
    if (pages.WallPageCount > 0 && LoadWall(0, picture))
        wall0 = HashPixels(picture.Pixels);
    // Sprites are addressed by page number in the page file, so the first one is FirstSpritePage
    // and not 0.
    if (pages.SpritePageCount > 0 && LoadSprite(pages.FirstSpritePage, picture))
        sprite0 = HashPixels(picture.Pixels);
    Json sound0 = nullptr;
    // Three outcomes: null without digitised sounds, 0 when the first one does not load, otherwise
    // its length in samples.
    if (pages.DigitisedSoundCount > 0) {
        std::vector<std::uint8_t> samples;
        sound0 = LoadSound(0, samples) ? static_cast<std::int64_t>(samples.size()) : 0;
    }
    return Json{{"page_count", pages.PageCount},
                        {"first_sprite_page", pages.FirstSpritePage},
                        {"first_sound_page", pages.FirstSoundPage},
                        {"wall_size", pages.WallSize},
                        {"wall_page_count", pages.WallPageCount},
                        {"sprite_page_count", pages.SpritePageCount},
                        {"digitised_sound_count", pages.DigitisedSoundCount},
                        {"wall0_sha256", wall0},
                        {"sprite0_sha256", sprite0},
                        {"sound0_length", sound0}};
}

Json AudioJson() {
    const AudioChunkState& audio = AudioChunks();
    Json priority = nullptr;
    // NumSounds is also the number of the first AdLib chunk, as the PC-speaker versions fill the
    // chunks before it.
    if (audio.NumSounds > 0) {
        AudioChunk chunk;
        // The priority is a little-endian word in bytes 4 and 5, so both the stated length and the
        // buffer must reach 6 bytes. Bytes 0x32 and 0x00 give 50. A shorter or unreadable chunk
        // leaves null.
        if (LoadAUDIOTChunk(audio.NumSounds, chunk) && chunk.Length >= 6 && chunk.Bytes.size() >= 6)
            priority = static_cast<int>(chunk.Bytes[4] | (chunk.Bytes[5] << 8));
    }
    return Json{{"chunk_count", audio.AudioChunkCount},
                        {"first_music_chunk", audio.FirstMusicChunk},
                        {"num_sounds", audio.NumSounds},
                        {"music_count", audio.MusicCount},
                        {"adlib_sound0_priority", priority}};
}

Json GraphicsJson() {
    const GraphicsState& graphics = Graphics();
    Json pictures = Json::array();
    // Keeps the table's order, so entry i is the size of chunk first_picture_chunk + i.
    for (const PictureSize& size : graphics.PictureTable)
        pictures.push_back(Json::array({size.Width, size.Height}));
    Json picture0 = nullptr;
    IndexedPicture picture;
    if (graphics.PictureCount > 0 && LoadVGAGRAPHPicture(graphics.FirstPictureChunk, picture))
        picture0 = HashPixels(picture.Pixels);
    Json font1 = nullptr;
    // Fonts are stored from slot 1 on, so at least two slots must exist before slot 1 is read.
    if (graphics.FontCount >= 1 && graphics.Fonts.size() > 1)
        font1 = graphics.Fonts[1].Height;
    return Json{{"last_chunk_index", graphics.LastChunkIndex},
                        {"first_font_chunk", graphics.FirstFontChunk},
                        {"font_count", graphics.FontCount},
                        {"first_picture_chunk", graphics.FirstPictureChunk},
                        {"picture_count", graphics.PictureCount},
                        {"masked_count", graphics.MaskedCount},
                        {"picture_chunk_end", graphics.PictureChunkEnd},
                        {"pictures", pictures},
                        {"picture0_sha256", picture0},
                        {"font1_height", font1}};
}

// The last chunk that holds data: in a well-formed header the final offset is
// the graphics file's length and starts no chunk of its own.
int LastRealChunk(const GraphicsState& graphics) {
    // With no chunks or no open graphics file there is nothing to compare with, and the index is
    // returned as it stands. This also keeps a negative index away from HeaderOffsets.
    if (graphics.LastChunkIndex < 0 || !graphics.GraphicsFile)
        return graphics.LastChunkIndex;
    const std::uint32_t last = graphics.HeaderOffsets[static_cast<std::size_t>(graphics.LastChunkIndex)];
    // The file size is cut to its low 24 bits before it is compared with the offset.
    const auto fileEnd = static_cast<std::uint32_t>(graphics.GraphicsFile->Size()) & 0xFFFFFF;
    // With LastChunkIndex 150 and a last offset of 1000 in a file of 1000 bytes, the result is
    // 149. If the offset lies inside the file, or the entry is sparse, 150 stays.
    return last != kSparseGraphicsChunk && last >= fileEnd ? graphics.LastChunkIndex - 1
                                                             : graphics.LastChunkIndex;
}

} // namespace

Json DataSetInfoJson() {
    // The ordered JSON type keeps the keys in the order written here, so output from two sets can
    // be compared line by line.
    return Json{{"extension", DataPath().DataFileExtension},
                        {"ega", DataPath().EgaDataSet},
                        {"maps", MapsJson()},
                        {"pages", PagesJson()},
                        {"audio", AudioJson()},
                        {"graphics", GraphicsJson()}};
}

std::string DataSetInfoText() {
    std::ostringstream text;
    const DataPathState& path = DataPath();
    text << "Data set " << path.GameDataFolder << "\n";
    text << "  extension " << path.DataFileExtension << ", " << (path.EgaDataSet ? "EGA" : "VGA")
         << " set" << (path.MapFileIsTemp ? ", maps in MAPTEMP" : "") << "\n";

    const GameMapsState& maps = GameMaps();
    // std::hex stays in force on the stream until it is changed, so std::dec must follow the tag
    // or the counts after it would be printed in hexadecimal.
    text << "Maps: " << maps.MapCount << " (" << maps.PlaneCount << " planes, RLEW tag 0x"
         << std::hex << maps.RlewTag << std::dec << ")\n";
    for (int i = 0; i < maps.MapCount; ++i) {
        // Names and sizes come straight from the header table; no map is loaded, and the current
        // one stays in place.
        const MapHeaderRecord& header = maps.MapHeaderTable[static_cast<std::size_t>(i)];
        text << "  " << i << ": " << CleanMapName(header.Name) << ", " << header.Width << " x "
             << header.Height << "\n";
    }

    if (!path.EgaDataSet) {
        const PageFileState& pages = PageFile();
        text << "Page file: " << pages.PageCount << " pages: " << pages.WallPageCount
             << " walls of " << pages.WallSize << " x " << pages.WallSize << ", "
             << pages.SpritePageCount << " sprites from page " << pages.FirstSpritePage
             << ", sounds from page " << pages.FirstSoundPage << " (" << pages.DigitisedSoundCount
             << " digitised sounds)\n";
    } else {
        text << "Page file: none (walls and sprites are graphics chunks)\n";
    }

    const AudioChunkState& audio = AudioChunks();
    text << "Audio: " << audio.AudioChunkCount << " chunks, " << audio.NumSounds
         << " sounds, music from chunk " << audio.FirstMusicChunk << " (" << audio.MusicCount
         << " songs)" << (audio.HasDictionary ? ", Huffman-compressed" : "") << "\n";

    const GraphicsState& graphics = Graphics();
    // Shows the last chunk with data, whereas the JSON reports LastChunkIndex unchanged, so the
    // two can differ by one.
    text << "Graphics: chunks 0-" << LastRealChunk(graphics) << ", " << graphics.FontCount
         << " fonts from chunk " << graphics.FirstFontChunk << ", " << graphics.PictureCount
         << " pictures from chunk " << graphics.FirstPictureChunk;
    if (path.EgaDataSet)
        text << ", " << graphics.MaskedCount << " masked pictures from chunk "
             << graphics.FirstMaskedChunk;
    text << "\n";
    // Lists each picture's place in the table beside its chunk number: with the first picture at
    // chunk 3, picture 10 is chunk 13.
    for (int i = 0; i < graphics.PictureCount; ++i) {
        const PictureSize& size = graphics.PictureTable[static_cast<std::size_t>(i)];
        text << "  picture " << i << " (chunk " << graphics.FirstPictureChunk + i
             << "): " << size.Width << " x " << size.Height << "\n";
    }
    return text.str();
}

} // namespace velmora
