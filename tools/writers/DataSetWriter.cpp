/*
 * Encodes a whole data set in memory and puts each buffer into the folder as a file of its own,
 * and can fold such files into a packed executable afterwards. WriteDataSet runs the map, audio,
 * graphics and page encoders before its first write, so content they refuse leaves the folder
 * untouched. PackFilesIntoExecutable reads files that are already in the folder, so it has to come
 * after they are written. Both send their output through WriteBinaryFile. SampleDataSet computes
 * its content by plain arithmetic, which makes its output repeatable.
 */
#include "tools/writers/DataSetWriter.h"

#include "tools/LzexeWriter.h"
#include "tools/writers/ByteWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace velmora {

void WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            throw WriterError("Cannot create " + temporary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Closing flushes what is still buffered, so a full disk shows in the stream state here,
        // before the rename could put a short file in place.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            throw WriterError("Cannot write " + temporary);
        }
    }
    std::error_code error;
    // The rename replaces a file already at path. Until it succeeds that old file keeps its
    // content, and on failure only the temporary is removed.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        throw WriterError("Cannot rename " + temporary + ": " + error.message());
    }
}

void PackFilesIntoExecutable(const std::string& folder, const UnpackSetting& build,
                             LzexeVersion version) {
    constexpr std::size_t headerBytes = 0x20; // MZ header without relocations
    if (build.endSize < static_cast<std::int64_t>(headerBytes) || build.names.empty())
        throw WriterError("PackFilesIntoExecutable: " + build.section + " has no size");
    DosExecutable program;
    // The image leaves out the header that endSize counts: an endSize of 0x1020 gives 0x1000 image
    // bytes.
    program.image.assign(static_cast<std::size_t>(build.endSize) - headerBytes, 0x90);
    for (const UnpackFile& file : build.files) {
        const std::filesystem::path path = std::filesystem::path(folder) / file.name;
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as no bytes and is refused here like an empty one. An
        // offset below 0x20 would fall into the header, which the image does not hold.
        if (bytes.empty() || bytes.size() > static_cast<std::size_t>(file.length) ||
            file.offset < static_cast<std::int64_t>(headerBytes))
            throw WriterError("PackFilesIntoExecutable: " + file.name + " does not fit its range");
        const bool header = file.name.rfind("AUDIOHED", 0) == 0 || file.name.rfind("EGAHEAD", 0) == 0;
        // The entry width of the offset tables: EGAHEAD uses 3-byte offsets, AUDIOHED 4-byte ones,
        // as their writers emit them. Only the start of the name is compared, so the extension
        // does not matter.
        const std::size_t width = file.name.rfind("EGAHEAD", 0) == 0 ? 3 : 4;
        while (bytes.size() < static_cast<std::size_t>(file.length)) {
            if (header && bytes.size() >= width)
                bytes.insert(bytes.end(), bytes.end() - static_cast<std::ptrdiff_t>(width), bytes.end());
            else
                bytes.push_back(0);
        }
        // Whole entries are appended above, so the last one can run past the range. An EGAHEAD of
        // 6 bytes in a range of 10 grows to 9, then 12, and is cut back to 10 here.
        bytes.resize(static_cast<std::size_t>(file.length));
        // file.offset counts from the start of the executable with its header, the image from the
        // header's end: offset 0x120 lands at image index 0x100.
        std::copy(bytes.begin(), bytes.end(),
                  program.image.begin() + static_cast<std::ptrdiff_t>(file.offset) -
                      static_cast<std::ptrdiff_t>(headerBytes));
        std::filesystem::remove(path);
    }
    WriteBinaryFile((std::filesystem::path(folder) / build.names.front()).string(),
                    PackLzexe(program, version));
}

void WriteDataSet(const std::string& folder, const DataSetContent& content) {
    const std::string ext = "." + content.Extension;
    const auto file = [&folder](const std::string& name) {
        return (std::filesystem::path(folder) / name).string();
    };
    const MapFiles maps = WriteMapFiles(content.Maps);
    const AudioFiles audio = WriteAudioFiles(content.Audio);
    const GraphicsFiles graphics = WriteGraphicsFiles(content.Graphics);
    const bool ega = content.Graphics.Ega;
    const std::vector<std::uint8_t> pages = ega ? std::vector<std::uint8_t>{}
                                                : WritePageFile(content.Pages);
    const std::vector<std::uint8_t> extra =
        content.ExtraSounds ? WriteExtraSoundFile(*content.ExtraSounds) : std::vector<std::uint8_t>{};

    WriteBinaryFile(file("MAPHEAD" + ext), maps.Header);
    WriteBinaryFile(file((content.Maps.RlewOnly ? "MAPTEMP" : "GAMEMAPS") + ext), maps.Data);
    WriteBinaryFile(file("AUDIOHED" + ext), audio.Header);
    WriteBinaryFile(file((content.OldAudioName ? "AUDIO" : "AUDIOT") + ext), audio.Data);
    // The dictionary is filled only when the audio was compressed, so an uncompressed set gets no
    // AUDIODCT file.
    if (!audio.Dictionary.empty())
        WriteBinaryFile(file("AUDIODCT" + ext), audio.Dictionary);
    const std::string g = ega ? "EGA" : "VGA";
    WriteBinaryFile(file(g + "HEAD" + ext), graphics.Header);
    WriteBinaryFile(file(g + "DICT" + ext), graphics.Dictionary);
    WriteBinaryFile(file(g + "GRAPH" + ext), graphics.Data);
    if (!ega)
        WriteBinaryFile(file((content.AlternatePageFileName ? "GFXTILES" : "VSWAP") + ext), pages);
    if (content.ExtraSounds)
        WriteBinaryFile(file("AUDIOMUS" + ext), extra);
}

namespace {

// A deterministic pattern, so tests can tell pictures apart.
std::vector<std::uint8_t> Pattern(std::size_t count, unsigned seed, unsigned modulo) {
    std::vector<std::uint8_t> bytes(count);
    unsigned value = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        value = value * 1103515245u + 12345u;
        // The low bits of this kind of generator repeat quickly (bit 0 merely alternates), so the
        // result is taken from bit 16 up. The modulo sets the range: 16 gives EGA colours 0 to 15,
        // 2 gives a mask of zeros and ones.
        b = static_cast<std::uint8_t>((value >> 16) % modulo);
    }
    return bytes;
}

// Only codes 32 to 127 get a glyph; the others keep width 0 and no bytes, which EncodeFont skips.
// Widths run from 3 to 8: 'A' is 65, 65 % 6 is 5, so it is 8 wide, while 'B' is 3 wide.
FontContent SampleFont(int height, bool ega) {
    FontContent font;
    font.Height = height;
    for (int c = 32; c < 128; ++c) {
        const int width = c == ' ' ? 4 : 3 + c % 6;
        font.Widths[static_cast<std::size_t>(c)] = width;
        if (c == ' ')
            continue; // width without ink: a glyph of background
        std::vector<std::uint8_t> glyph(static_cast<std::size_t>(width * height));
        for (std::size_t i = 0; i < glyph.size(); ++i)
            glyph[i] = ((i * 7 + static_cast<std::size_t>(c)) % 3 == 0) ? (ega ? 1 : 15) : 0;
        font.Glyphs[static_cast<std::size_t>(c)] = glyph;
    }
    // Its size has to match the width of 4 set in the loop, because EncodeFont refuses a glyph
    // whose bytes differ from width times height.
    font.Glyphs[' '] = std::vector<std::uint8_t>(static_cast<std::size_t>(4 * height), 0);
    return font;
}

// Returns the cells row by row. Plane 0 has a closed border of 1s, and its inside depends on the
// map number, so the two sample maps differ in more than size: cell (1, 3) is 90 in map 0, since 3
// % 3 is 0, but 108 in map 1, since 4 % 3 is 1.
std::vector<std::uint16_t> SamplePlane(int width, int height, int plane, int map) {
    std::vector<std::uint16_t> cells(static_cast<std::size_t>(width * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            std::uint16_t value = 0;
            if (plane == 0)
                value = edge ? 1 : static_cast<std::uint16_t>((x * y + map) % 3 == 0 ? 90 : 108);
            else if (plane == 1)
                value = (x == 2 && y == 2) ? 19 : static_cast<std::uint16_t>((x + y) % 17 == 0 ? 0xA7F0 : 0);
            else
                value = static_cast<std::uint16_t>(x % 5 == 0 ? 0xA812 : 0);
            cells[static_cast<std::size_t>(y * width + x)] = value;
        }
    return cells;
}

} // namespace

DataSetContent SampleDataSet(bool ega) {
    DataSetContent set;
    set.Extension = ega ? "EGT" : "TST";
    for (int m = 0; m < 2; ++m) {
        MapContent map;
        map.Name = m == 0 ? "Sample One" : "Sample Two";
        map.Width = m == 0 ? 64 : 32;
        map.Height = m == 0 ? 64 : 16;
        for (int p = 0; p < 3; ++p)
            map.Planes.push_back(SamplePlane(map.Width, map.Height, p, m));
        set.Maps.Maps.push_back(map);
    }

    // Three sounds: PC-speaker and AdLib chunks, empty digitised-sound
    // placeholders, then two songs led by their 16-bit length.
    for (int group = 0; group < 2; ++group)
        for (int s = 0; s < 3; ++s)
            set.Audio.Chunks.push_back(
                Pattern(30 + static_cast<std::size_t>(s) * 11, group * 3u + s, 256));
    for (int i = 0; i < 3; ++i)
        set.Audio.Chunks.push_back(std::vector<std::uint8_t>{});
    for (int song = 0; song < 2; ++song) {
        std::vector<std::uint8_t> music =
            Pattern(400 + static_cast<std::size_t>(song) * 100, 77u + song, 256);
        // The length goes low byte first and leaves out its own two bytes: the 400-byte song
        // stores 398, or 0x018E, as 8E 01. This overwrites the first two pattern bytes, so the
        // chunk's size stays the same.
        music[0] = static_cast<std::uint8_t>((music.size() - 2) & 0xFF);
        music[1] = static_cast<std::uint8_t>((music.size() - 2) >> 8);
        set.Audio.Chunks.push_back(music);
    }
    set.Audio.Huffman = ega;

    GraphicsContent& g = set.Graphics;
    g.Ega = ega;
    g.Fonts = {SampleFont(10, ega), SampleFont(8, ega)};
    const unsigned colours = ega ? 16 : 256;
    g.Pictures.push_back({320, 200, Pattern(320 * 200, 1, colours)});
    g.Pictures.push_back({16, 8, Pattern(16 * 8, 2, colours)});
    g.Pictures.push_back({64, 64, Pattern(64 * 64, 3, colours)});
    if (ega) {
        for (int i = 0; i < 2; ++i) {
            MaskedPictureContent masked;
            masked.Picture = {32, 16, Pattern(32 * 16, 10u + i, 16)};
            masked.Mask = Pattern(32 * 16, 20u + i, 2);
            g.MaskedPictures.push_back(masked);
        }
    }
    std::vector<IndexedPicture> tiles;
    // Exactly the number of tiles EncodeTiles has room for in each kind of set; one more would
    // make it throw.
    for (int t = 0; t < (ega ? 104 : 35); ++t)
        tiles.push_back({8, 8, Pattern(64, 100u + t, colours)});
    g.Extra.push_back({GraphicsChunkKind::Tile, EncodeTiles(tiles, ega)});
    std::array<std::uint8_t, 768> palette{};
    // The modulo keeps each component within the 6 bits a palette entry may use, 0 to 63.
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<std::uint8_t>((i * 5) % 64);
    g.Extra.push_back({GraphicsChunkKind::Compressed, EncodePalette(palette)});
    g.Extra.push_back({GraphicsChunkKind::Sparse, {}});
    g.Extra.push_back({GraphicsChunkKind::Compressed,
                       EncodeTextLines({"Cellar", "Great Hall", "Armoury"})});

    if (!ega) {
        set.Pages.WallSize = 64;
        for (int w = 0; w < 4; ++w)
            set.Pages.Walls.push_back(Pattern(64 * 64, 200u + w, 256));
        set.Pages.Walls.push_back({}); // an empty wall page
        for (int s = 0; s < 3; ++s) {
            // 255 fills the background. Drawn pixels are taken modulo 255 below, so they stay
            // within 0 to 254 and cannot be mistaken for it.
            std::vector<std::uint8_t> sprite(64 * 64, 255);
            for (int y = 8 + s; y < 56; ++y)
                for (int x = 16; x < 48 - s; ++x)
                    if ((x + y) % 7 != 0)
                        sprite[static_cast<std::size_t>(y * 64 + x)] =
                            static_cast<std::uint8_t>((x * 3 + y + s) % 255);
            set.Pages.Sprites.push_back(sprite);
        }
        set.Pages.Sounds = {Pattern(3000, 300, 256), Pattern(9000, 301, 256), {}};
        set.Pages.UnusedSoundEntries = 2;
    }
    return set;
}

} // namespace velmora
