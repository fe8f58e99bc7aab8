/*
 * Turns the open data set into PNG and WAV files, one subfolder per kind of output. ExportDataSet
 * runs the list from ExportSteps in order and passes a single ExportContext through it; a step
 * reads decoded data from the shared state of the data modules, writes files and raises
 * filesWritten, whose growth gives the step's count in the log. The data set must therefore be
 * open before the first step. An item that does not load is passed over, while a folder that
 * cannot be made throws and ends the whole run.
 */
#include "tools/DataExport.h"

#include "audio/PcSpeaker.h"
#include "audio/TonemillLibrary.h"
#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"
#include "render/modPalette.h"
#include "tools/OutputFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace velmora {

namespace {

// Pixels per map cell in the overviews and per colour in palette swatches.
constexpr int Cell = 8;

// Pads with zeros to at least the given digits and never shortens a number: 7 with three digits
// becomes wall_007.png, 1234 becomes wall_1234.png. The buffer holds 63 characters and the
// terminator, so prefix, number and extension together must fit in that.
std::string Numbered(const char* prefix, int number, int digits, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%0*d%s", prefix, digits, number, extension);
    return name;
}

// The count goes up only after WritePng has returned, so a write that throws is not counted. Steps
// that write WAV files do not pass through here and raise the count themselves.
void Png(ExportContext& context, const std::string& folder, const std::string& name,
         const RgbaImage& image) {
    WritePng(context.Folder(folder) + "/" + name, image);
    ++context.filesWritten;
}

void ExportWalls(ExportContext& context) {
    if (DataPath().EgaDataSet)
        return; // EGA walls are pictures of the graphics chunk file
    // One picture serves all pages. Its contents count only when LoadWall returns true; a page
    // that fails leaves a gap in the file numbers, because the name carries the page and not a
    // running count.
    IndexedPicture wall;
    for (int page = 0; page < PageFile().WallPageCount; ++page)
        if (LoadWall(page, wall))
            Png(context, "walls", Numbered("wall_", page, 3, ".png"),
                ColourImage(wall.Width, wall.Height, wall.Pixels, CurrentPalette()));
}

void ExportSprites(ExportContext& context) {
    if (DataPath().EgaDataSet)
        return;
    // Sprite pages are numbered from the start of the page file, so with FirstSpritePage at 106
    // the first file is sprite_106.png.
    const PageFileState& pages = PageFile();
    IndexedPicture sprite;
    for (int page = pages.FirstSpritePage; page < pages.FirstSpritePage + pages.SpritePageCount;
         ++page)
        if (LoadSprite(page, sprite))
            Png(context, "sprites", Numbered("sprite_", page, 3, ".png"),
                ColourImage(sprite.Width, sprite.Height, sprite.Pixels, CurrentPalette(),
                            kTransparentIndex));
}

void ExportPictures(ExportContext& context) {
    // Plain and masked pictures share one folder and are told apart by prefix. Both are named by
    // chunk number, not by their place in the picture table, so a file can be traced back to its
    // chunk.
    const GraphicsState& graphics = Graphics();
    IndexedPicture picture;
    for (int i = 0; i < graphics.PictureCount; ++i) {
        const int chunk = graphics.FirstPictureChunk + i;
        if (LoadVGAGRAPHPicture(chunk, picture) && picture.Width > 0 && picture.Height > 0)
            Png(context, "pictures", Numbered("picture_", chunk, 3, ".png"),
                ColourImage(picture.Width, picture.Height, picture.Pixels, CurrentPalette()));
    }
    // Runs zero times when the set has no masked pictures. Unlike the loop above, it gives
    // ColourImage a transparent colour.
    for (int i = 0; i < graphics.MaskedCount; ++i) {
        const int chunk = graphics.FirstMaskedChunk + i;
        if (LoadVGAGRAPHMaskPicture(chunk, picture) && picture.Width > 0 && picture.Height > 0)
            Png(context, "pictures", Numbered("masked_", chunk, 3, ".png"),
                ColourImage(picture.Width, picture.Height, picture.Pixels, CurrentPalette(),
                            kEgaTransparentColour));
    }
}

void ExportTiles(ExportContext& context) {
    // These games keep their 8 x 8 tiles in the chunk that follows the
    // pictures; which chunk plays that role is otherwise the script's to say.
    const int chunk = Graphics().PictureChunkEnd;
    // The range tests must come first: they keep the index into HeaderOffsets valid. The chunk at
    // LastChunkIndex is left out too, and a sparse entry has no data to load.
    if (chunk <= 0 || chunk >= Graphics().LastChunkIndex ||
        Graphics().HeaderOffsets[static_cast<std::size_t>(chunk)] == kSparseGraphicsChunk)
        return;
    IndexedPicture atlas;
    if (LoadTileAtlas(chunk, atlas) && atlas.Width > 0 && atlas.Height > 0)
        Png(context, "tiles", Numbered("tiles_", chunk, 3, ".png"),
            ColourImage(atlas.Width, atlas.Height, atlas.Pixels, CurrentPalette()));
}

// All 256 characters in a 16 x 16 grid of cells as wide as the widest one;
// ink white, the rest transparent.
void ExportFonts(ExportContext& context) {
    const GraphicsState& graphics = Graphics();
    // Fonts are counted from 1 and stored under that number, so slot 0 is skipped. With FontCount
    // 2 and three slots, fonts 1 and 2 are written; the second test stops the loop when fewer
    // slots exist than FontCount promises.
    for (int f = 1; f <= graphics.FontCount && f < static_cast<int>(graphics.Fonts.size()); ++f) {
        const WolfFont& font = graphics.Fonts[static_cast<std::size_t>(f)];
        // The lower bound of 1, here and for the height, keeps the sheet from having a zero side
        // when a font has no measurable characters. A widest character of 9 and a height of 10
        // give a sheet of 144 x 160.
        const int cellWidth = std::max(1, *std::max_element(font.Widths.begin(), font.Widths.end()));
        const int cellHeight = std::max(1, font.Height);
        RgbaImage sheet(16 * cellWidth, 16 * cellHeight);
        for (int c = 0; c < 256; ++c) {
            const auto& glyph = font.Glyphs[static_cast<std::size_t>(c)];
            const int width = font.Widths[static_cast<std::size_t>(c)];
            if (!font.HasGlyph[static_cast<std::size_t>(c)] || width <= 0)
                continue;
            for (int y = 0; y < font.Height; ++y)
                for (int x = 0; x < width; ++x) {
                    // Glyph rows are packed at the character's own width, not at the cell width,
                    // so the row step is width. For a character 5 wide, the pixel at x 2, y 3 is
                    // byte 17.
                    const std::size_t at = static_cast<std::size_t>(y * width + x);
                    // The size test drops pixels past the end of a short glyph. Character 65 goes
                    // to column 1 (65 % 16) and row 4 (65 / 16) of the grid.
                    if (at < glyph.size() && glyph[at] != 0)
                        sheet.Set(c % 16 * cellWidth + x, c / 16 * cellHeight + y, 0xFFFFFF);
                }
        }
        Png(context, "fonts", Numbered("font_", f, 1, ".png"), sheet);
    }
}

// Palette chunks (768 bytes of 6-bit values, after the pictures) as 16 x 16
// swatches. Some screens are shown in a palette chunk of their own (which one
// is the script's to say), so every screen-wide picture is also written once
// more in each palette chunk's colours.
void ExportPalettes(ExportContext& context) {
    const GraphicsState& graphics = Graphics();
    std::vector<std::uint8_t> bytes;
    // Begins at chunk 1 at the earliest, so an end of 0 or less cannot give a bad index, and stops
    // before LastChunkIndex.
    for (int chunk = std::max(graphics.PictureChunkEnd, 1); chunk < graphics.LastChunkIndex;
         ++chunk) {
        // Only size and value range mark a chunk as a palette. The order matters: the sparse test
        // avoids a pointless load, and the exact size of 768 makes the reads below, up to byte
        // 767, valid.
        if (graphics.HeaderOffsets[static_cast<std::size_t>(chunk)] == kSparseGraphicsChunk ||
            !LoadCachedChunk(chunk, bytes) || bytes.size() != 768 ||
            !std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b <= 63; }))
            continue;
        PaletteTable palette{};
        RgbaImage swatch(16 * Cell, 16 * Cell);
        for (int i = 0; i < 256; ++i) {
            const auto at = static_cast<std::size_t>(3 * i);
            // Scales 6-bit values to 8 bits by 4, so the brightest value, 63, becomes 252 and not
            // 255.
            palette[static_cast<std::size_t>(i)] =
                MakePaletteEntry(4 * bytes[at], 4 * bytes[at + 1], 4 * bytes[at + 2]);
            // The same scaled colour packed as 0xRRGGBB for the swatch: 63, 0, 0 gives 0xFC0000.
            const std::uint32_t colour = static_cast<std::uint32_t>(
                (4 * bytes[at]) << 16 | (4 * bytes[at + 1]) << 8 | (4 * bytes[at + 2]));
            // Entry 17 fills the cell in column 1, row 1, starting at pixel 8, 8.
            for (int y = 0; y < Cell; ++y)
                for (int x = 0; x < Cell; ++x)
                    swatch.Set(i % 16 * Cell + x, i / 16 * Cell + y, colour);
        }
        Png(context, "palettes", Numbered("palette_", chunk, 3, ".png"), swatch);
        IndexedPicture picture;
        for (int i = 0; i < graphics.PictureCount; ++i) {
            const int pictureChunk = graphics.FirstPictureChunk + i;
            // The width comes from the table, so narrower pictures are never decoded here. The
            // inner name serves as the outer one's extension: picture chunk 87 in palette chunk
            // 135 becomes picture_087_in_palette_135.png. The inner string lives until the whole
            // call ends, which keeps its c_str() valid.
            if (graphics.PictureTable[static_cast<std::size_t>(i)].Width == 320 &&
                LoadVGAGRAPHPicture(pictureChunk, picture))
                Png(context, "palettes",
                    Numbered("picture_", pictureChunk, 3,
                             Numbered("_in_palette_", chunk, 3, ".png").c_str()),
                    ColourImage(picture.Width, picture.Height, picture.Pixels, palette));
        }
    }
}

void ExportSounds(ExportContext& context) {
    if (DataPath().EgaDataSet)
        return;
    std::vector<std::uint8_t> samples;
    for (int sound = 0; sound < PageFile().DigitisedSoundCount; ++sound)
        if (LoadSound(sound, samples) && !samples.empty()) {
            // The folder is made only when there is a sound to write, so a set without digitised
            // sounds gets no sounds folder.
            WriteWav(context.Folder("sounds") + "/" + Numbered("sound_", sound, 3, ".wav"),
                     samples, kDigitisedSoundRate);
            ++context.filesWritten;
        }
}

// PC-speaker sound effects as the game plays them: the square waves of
// ConvertPCSound at the digitised sounds' rate.
void ExportPcSounds(ExportContext& context) {
    const AudioChunkState& audio = AudioChunks();
    AudioChunk chunk;
    // The PC-speaker effects are the first NumSounds audio chunks; the AdLib versions follow them
    // in the same order.
    for (int sound = 0; sound < audio.NumSounds; ++sound) {
        if (!LoadAUDIOTChunk(sound, chunk))
            continue;
        // Copies the chunk's own bytes, since ConvertPCSound replaces its argument with the
        // samples. The count is the smaller of the buffer size and Length, with a negative Length
        // taken as 0: a buffer of 121 bytes and a Length of 120 give 120.
        std::vector<std::uint8_t> samples(
            chunk.Bytes.begin(),
            chunk.Bytes.begin() + static_cast<std::ptrdiff_t>(std::min(
                                      chunk.Bytes.size(),
                                      static_cast<std::size_t>(std::max(0, chunk.Length)))));
        if (!ConvertPCSound(samples))
            continue;
        WriteWav(context.Folder("pcspeaker") + "/" + Numbered("pc_", sound, 3, ".wav"), samples,
                 kDigitisedSoundRate);
        ++context.filesWritten;
    }
}

// AdLib sound effects and songs, synthesised through libtonemill.so at its
// own rate; nothing when the library cannot be loaded.
constexpr int kSynthesisRate = 44100;

// The chunk's own bytes: the read holds one byte more than its length.
std::span<const std::uint8_t> ChunkBytes(const AudioChunk& chunk) {
    // Returns a view, not a copy: the chunk must outlive it and must not be loaded again while it
    // is in use. A negative length is raised to 0 before the cast, which would otherwise turn it
    // into a huge size.
    return std::span<const std::uint8_t>(chunk.Bytes)
        .first(std::min(chunk.Bytes.size(), static_cast<std::size_t>(std::max(chunk.Length, 0))));
}

// A damaged header puts the chunks anywhere in the file: what they would
// render is noise, possibly gigabytes of it.
bool AudioChunksAreWhole(const ExportContext& context, const char* what) {
    // An empty text means the header is sound. Otherwise the whole step is given up with one log
    // line, not one for each chunk.
    const std::string damage = AudioHeaderDamage();
    if (damage.empty())
        return true;
    context.Skip(what, damage);
    return false;
}

void ExportAdLibSounds(ExportContext& context) {
    const AudioChunkState& audio = AudioChunks();
    // The library is asked first, so without it the step ends silently and header damage is not
    // logged.
    if (!Tonemill().Available() || !AudioChunksAreWhole(context, "the AdLib sounds"))
        return;
    AudioChunk chunk;
    std::vector<std::uint8_t> pcm;
    std::string error;
    for (int sound = 0; sound < audio.NumSounds; ++sound) {
        // AdLib effects start at chunk NumSounds: with 87 sounds, effect 5 is chunk 92. The file
        // keeps the effect's number, so adlib_005.wav and pc_005.wav belong to the same effect.
        const int number = audio.NumSounds + sound;
        if (!LoadAUDIOTChunk(number, chunk))
            continue;
        // A failed conversion is logged with the text left in error, and the loop goes on. A chunk
        // that does not load, or that gives no samples, is passed over without a word.
        if (!Tonemill().ConvertSoundChunk(ChunkBytes(chunk), pcm, error)) {
            context.Skip("AdLib sound " + std::to_string(sound) + " (audio chunk " +
                         std::to_string(number) + ")", error);
            continue;
        }
        if (pcm.empty())
            continue;
        WriteWav(context.Folder("adlib") + "/" + Numbered("adlib_", sound, 3, ".wav"), pcm,
                 kSynthesisRate, 16);
        ++context.filesWritten;
    }
}

// One pass through each song, not looped.
void ExportMusic(ExportContext& context) {
    const AudioChunkState& audio = AudioChunks();
    if (!Tonemill().Available() || !AudioChunksAreWhole(context, "the songs"))
        return;
    AudioChunk chunk;
    std::vector<std::uint8_t> pcm;
    std::string error;
    for (int song = 0; song < audio.MusicCount; ++song) {
        // Songs are numbered from 0 in the file names, while the log names the audio chunk as
        // well, so that a skipped song can be found in the data.
        const int number = audio.FirstMusicChunk + song;
        if (!LoadAUDIOTChunk(number, chunk))
            continue;
        if (!Tonemill().ConvertSongChunk(ChunkBytes(chunk), pcm, error)) {
            context.Skip("song " + std::to_string(song) + " (audio chunk " + std::to_string(number) + ")",
                         error);
            continue;
        }
        if (pcm.empty())
            continue;
        // The library produces 16-bit samples, so the depth is given here; the digitised and
        // PC-speaker sounds use the default of WriteWav.
        WriteWav(context.Folder("music") + "/" + Numbered("song_", song, 2, ".wav"), pcm,
                 kSynthesisRate, 16);
        ++context.filesWritten;
    }
}

// Map overview. The tile numbers follow these games' common
// layout: plane 0 holds walls (1-63, drawn as the average colour of their
// light wall page), doors (90-101) and floor codes; plane 1 the player start
// (19-22, facing north, east, south, west) and other objects.
std::vector<std::uint32_t> AverageWallColours() {
    // Holds one entry per wall page, so a page number is also an index. For an EGA set it stays
    // empty, and ExportMaps then falls back to a fixed grey.
    std::vector<std::uint32_t> colours;
    if (DataPath().EgaDataSet)
        return colours;
    IndexedPicture wall;
    const PaletteTable& palette = CurrentPalette();
    for (int page = 0; page < PageFile().WallPageCount; ++page) {
        std::uint64_t red = 0, green = 0, blue = 0;
        std::uint64_t count = 0;
        if (LoadWall(page, wall))
            for (const std::uint8_t index : wall.Pixels) {
                red += palette[index].red;
                green += palette[index].green;
                blue += palette[index].blue;
                ++count;
            }
        // A page that did not load still gets an entry, mid-grey, because leaving it out would
        // shift the colours of all later pages. The test also prevents a division by zero.
        // Averages drop the fraction: reds of 10 and 21 give 15.
        colours.push_back(count == 0 ? 0x808080u
                                     : static_cast<std::uint32_t>((red / count) << 16 |
                                                                  (green / count) << 8 |
                                                                  (blue / count)));
    }
    return colours;
}

// Takes cell coordinates, not pixels. An inset of 0 fills the full 8 x 8 cell; an inset of 2 fills
// the 4 x 4 block from 2 to 5 and leaves a border of what was drawn before.
void FillCell(RgbaImage& image, int cx, int cy, int inset, std::uint32_t colour) {
    for (int y = inset; y < Cell - inset; ++y)
        for (int x = inset; x < Cell - inset; ++x)
            image.Set(cx * Cell + x, cy * Cell + y, colour);
}

void DrawStart(RgbaImage& image, int cx, int cy, int facing) {
    FillCell(image, cx, cy, 0, 0x00FF00);
    // A dark notch on the side the player faces.
    const int x0 = cx * Cell, y0 = cy * Cell;
    // Facing runs from 0 to 3 for north, east, south and west, with north at the top of the image.
    // The notch is four pixels long and two deep.
    for (int i = 2; i < Cell - 2; ++i) {
        switch (facing) {
        case 0: image.Set(x0 + i, y0, 0x004000); image.Set(x0 + i, y0 + 1, 0x004000); break;
        case 1: image.Set(x0 + Cell - 1, y0 + i, 0x004000); image.Set(x0 + Cell - 2, y0 + i, 0x004000); break;
        case 2: image.Set(x0 + i, y0 + Cell - 1, 0x004000); image.Set(x0 + i, y0 + Cell - 2, 0x004000); break;
        default: image.Set(x0, y0 + i, 0x004000); image.Set(x0 + 1, y0 + i, 0x004000); break;
        }
    }
}

void ExportMaps(ExportContext& context) {
    const std::vector<std::uint32_t> wallColours = AverageWallColours();
    for (int m = 0; m < GameMaps().MapCount; ++m) {
        // LoadMap puts the map into the shared GameMaps state, replacing the one before, so size,
        // planes and name must be read after it and used before the next round.
        if (!LoadMap(m))
            continue;
        const GameMapsState& maps = GameMaps();
        const int width = maps.MapWidth, height = maps.MapHeight;
        if (width <= 0 || height <= 0 || maps.MapPlanes.empty())
            continue;
        RgbaImage image(width * Cell, height * Cell);
        const auto& tiles = maps.MapPlanes[0];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Planes are stored row by row, so each must hold at least width * height cells.
                const int tile = tiles[static_cast<std::size_t>(y * width + x)];
                std::uint32_t colour = 0x303030; // floor
                if (tile >= 1 && tile <= 63) {
                    // Walls use pages in pairs, with the light one first: tile 1 takes page 0,
                    // tile 2 page 2 and tile 63 page 124.
                    const auto page = static_cast<std::size_t>(2 * (tile - 1));
                    colour = page < wallColours.size() ? wallColours[page] : 0xA0A0A0;
                }
                FillCell(image, x, y, 0, colour);
                if (tile >= 90 && tile <= 101) {
                    // Doors: a bar along the door's run (even codes run north-south).
                    const bool northSouth = tile % 2 == 0;
                    // The bar covers the two middle pixels, 3 and 4, across its run, over the
                    // floor colour already filled in. Tile 90 gives a vertical bar, 91 a
                    // horizontal one.
                    for (int i = 0; i < Cell; ++i)
                        for (int t = 3; t < 5; ++t)
                            image.Set(x * Cell + (northSouth ? t : i), y * Cell + (northSouth ? i : t),
                                      0xFFC000);
                }
            }
        // Objects are drawn in a second pass, on top of walls and floor. Object 0 draws nothing;
        // the others, apart from player starts, leave a two-pixel frame of the cell's colour
        // visible.
        if (maps.MapPlanes.size() > 1) {
            const auto& objects = maps.MapPlanes[1];
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const int object = objects[static_cast<std::size_t>(y * width + x)];
                    if (object >= 19 && object <= 22)
                        DrawStart(image, x, y, object - 19);
                    else if (object != 0)
                        FillCell(image, x, y, 2, object >= 108 ? 0xFF2020 : 0x40A0FF);
                }
        }
        // Works on a copy, as the loop changes it. Replacing all but letters and digits keeps path
        // separators out of the file name: map 0 named "E1 L1" becomes map_00_E1_L1.png. The cast
        // is needed because isalnum is undefined for negative char values.
        std::string name = maps.MapName;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        Png(context, "maps", Numbered("map_", m, 2, ("_" + name + ".png").c_str()), image);
    }
}

} // namespace

std::string ExportContext::Folder(const std::string& sub) const {
    const std::string folder = outFolder + "/" + sub;
    std::error_code error;
    // A folder that already exists is no error, so this can be called again for each file.
    std::filesystem::create_directories(folder, error);
    if (error)
        throw std::runtime_error("cannot make " + folder + ": " + error.message());
    return folder;
}

void ExportContext::Skip(const std::string& what, const std::string& why) const {
    // The log is optional: without one, the message is dropped.
    if (log != nullptr)
        *log << "skipped " << what << ": " << why << '\n';
}

const std::vector<ExportStep>& ExportSteps() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<ExportStep> steps = {
        {"walls", ExportWalls},   {"sprites", ExportSprites}, {"pictures", ExportPictures},
        {"tiles", ExportTiles},   {"fonts", ExportFonts},     {"palettes", ExportPalettes},
        {"sounds", ExportSounds}, {"pcspeaker", ExportPcSounds}, {"adlib", ExportAdLibSounds}, {"music", ExportMusic},
        {"maps", ExportMaps},
    };
    return steps;
}

int ExportDataSet(const std::string& outFolder, std::ostream& log) {
    ExportContext context{outFolder, &log};
    std::error_code error;
    std::filesystem::create_directories(outFolder, error);
    if (error)
        throw std::runtime_error("cannot make " + outFolder + ": " + error.message());
    for (const ExportStep& step : ExportSteps()) {
        // The counter runs across all steps, so the step's share is the difference: 120 before and
        // 184 after are logged as 64 files.
        const int before = context.filesWritten;
        step.run(context);
        log << step.name << ": " << context.filesWritten - before << " files\n";
    }
    return context.filesWritten;
}

} // namespace velmora
