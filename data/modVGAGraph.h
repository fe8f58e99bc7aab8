// The graphics chunk file (VGAGRAPH, or EGAGRAPH in EGA sets) with its header
// of 3-byte offsets and its Huffman dictionary. It holds the picture tables,
// fonts, pictures, EGA masked pictures, 8 x 8 tile chunks, palettes and texts.
// VGA pictures are stored in four interleaved planes and come out as palette
// indices; EGA pictures are four bit planes and come out as colours 0-15.
#pragma once

#include "data/ByteReader.h"
#include "data/Picture.h"
#include "data/modHuffmanExpand.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// An offset with all 24 bits set: the chunk has no data.
constexpr std::uint32_t kSparseGraphicsChunk = 0xFFFFFF;
constexpr int kAreaNameCount = 27;
// Fixed expanded sizes of the tile chunk, which has no length field.
constexpr int kVgaTileChunkSize = 7 * 5 * 64;
constexpr int kEgaTileChunkSize = 13 * 8 * 64;
// No font is taller than the screen; taller is damage.
constexpr int kMaxFontHeight = 256;
// A table entry above this in either value ends the picture table.
constexpr int kMaxPictureSide = 2048;

struct PictureSize {
    int Width = 0; // pixels (EGA widths already multiplied by 8)
    int Height = 0;
};

// One font: height and, per character code, the width in pixels and the glyph
// (Width x Height bytes row by row, non-zero = ink). A character with width 0
// or no glyph offset has no glyph.
struct WolfFont {
    int Height = 0;
    std::array<int, 256> Widths{};
    std::array<bool, 256> HasGlyph{};
    std::array<std::vector<std::uint8_t>, 256> Glyphs;
};

struct GraphicsState {
    std::unique_ptr<DataFile> GraphicsFile;
    std::vector<std::uint32_t> HeaderOffsets;
    int LastChunkIndex = -1; // the header's offset count - 1
    std::vector<PictureSize> PictureTable;
    std::vector<PictureSize> MaskedPictureTable; // EGA sets
    int PictureCount = 0;
    int MaskedCount = 0;
    int FirstFontChunk = 1; // 3 in EGA sets
    int FontCount = 0;
    int FirstPictureChunk = 0;
    int FirstMaskedChunk = 0;
    int PictureChunkEnd = 0; // first chunk after the pictures and masked pictures
    HuffmanNodes Dictionary{};
    std::vector<WolfFont> Fonts; // 1 .. FontCount; entry 0 is empty
    std::vector<std::vector<std::uint8_t>> ChunkCache;
    std::vector<std::vector<std::uint8_t>> MaskCache; // EGA masked pictures, set bits = 15
    std::vector<std::string> AreaNames = std::vector<std::string>(kAreaNameCount);
};

const GraphicsState& Graphics();

// LoadHuffman, LoadHeader, LoadPictureDimensions, then the fonts.
bool InitializeVGAGRAPH();
namespace modVGAGraph {
bool LoadHuffman();
} // namespace modVGAGraph
bool LoadHeader();
bool LoadPictureDimensions();
// The raw (compressed) bytes of a chunk; a sparse chunk ends the program.
bool LoadChunk(int chunk, std::vector<std::uint8_t>& raw);
// Expands raw into the chunk's cache slot (a tile chunk has no length field).
bool ExpandGraphicsChunk(int chunk, std::span<const std::uint8_t> raw, bool tile);
// The expanded bytes, from the cache when present.
bool LoadCachedChunk(int chunk, std::vector<std::uint8_t>& bytes);

// A picture chunk as a linear picture.
bool LoadVGAGRAPHPicture(int chunk, IndexedPicture& picture);
// An EGA masked picture; transparent pixels are 5.
bool LoadVGAGRAPHMaskPicture(int chunk, IndexedPicture& picture);
// The tile chunk as an atlas: 40 x 56 (VGA, 5 x 7 tiles) or 64 x 104 (EGA,
// 8 x 13 tiles); tile t sits at column t mod across, row t div across.
bool LoadTileAtlas(int chunk, IndexedPicture& atlas);

// Palette chunks: LoadCachedChunk gives the 768 bytes that render's
// LoadPaletteChunk turns into the current palette.

// Fills AreaNames from a text chunk of CR LF ended lines (from byte 2 on).
bool LoadAreaNames(int chunk);

bool LoadWolfFonts();
bool LoadWolfFont(int chunk);

// Text rendered in a font: each line at the left, ink where a glyph has ink,
// background elsewhere; the width is raised to a multiple of 4. An empty text
// gives a single byte and leaves the sizes unset; a text of width 0 fails.
struct TextImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;
};
bool ConvertTextToFont(int font, const std::string& text, std::uint8_t background,
                       std::uint8_t ink, TextImage& image);

// The table's size of a picture (or, in EGA sets, masked-picture) chunk; 0
// outside the tables.
int PictureWidth(int chunk);
int PictureHeight(int chunk);

// Reorders four-plane bytes into rows: output[4k + p + row * w] takes the input
// in order of p, then row, then k.
bool FixPicturePlanesForBMP(std::span<const std::uint8_t> bytes, int width, int height,
                            std::vector<std::uint8_t>& output);

void ReleaseVGAGRAPH();

} // namespace velmora
