// Writes graphics chunk files for VGA and EGA sets: header of 3-byte offsets,
// a Huffman dictionary built from the data, and the chunks: picture table
// (EGA: masked-picture table and an unused chunk 2), fonts, pictures, EGA
// masked pictures, then further chunks (tiles, palettes, texts, raw data,
// sparse entries).
#pragma once

#include "data/Picture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

struct FontContent {
    int Height = 0;
    std::array<int, 256> Widths{};
    // Width x Height bytes row by row, non-zero = ink; empty = no glyph.
    std::array<std::vector<std::uint8_t>, 256> Glyphs;
};

struct MaskedPictureContent {
    IndexedPicture Picture; // colours 0-15
    std::vector<std::uint8_t> Mask; // non-zero = transparent
};

enum class GraphicsChunkKind {
    Compressed, // expanded length, then Huffman data
    Tile,       // Huffman data without a length field
    Stored,     // fewer than 5 bytes, kept as they are
    Sparse,     // no data: the offset has all 24 bits set
};

struct GraphicsChunk {
    GraphicsChunkKind Kind = GraphicsChunkKind::Compressed;
    std::vector<std::uint8_t> Bytes; // the expanded bytes
};

struct GraphicsContent {
    bool Ega = false;
    std::vector<FontContent> Fonts;
    std::vector<IndexedPicture> Pictures; // VGA widths multiples of 4, EGA of 8
    std::vector<MaskedPictureContent> MaskedPictures; // EGA sets only
    std::vector<GraphicsChunk> Extra;               // after the pictures
    // Replaces the picture table made from Pictures (damaged-table fixtures).
    std::optional<std::vector<std::uint8_t>> PictureTableBytes;
    // Replaces the expanded bytes of single chunks by number (damaged fixtures).
    std::vector<std::pair<int, std::vector<std::uint8_t>>> ReplaceChunks;
};

struct GraphicsFiles {
    std::vector<std::uint8_t> Header;
    std::vector<std::uint8_t> Dictionary;
    std::vector<std::uint8_t> Data;
    int FirstExtraChunk = 0; // chunk number of Extra[0]
};

GraphicsFiles WriteGraphicsFiles(const GraphicsContent& content);

// Expanded forms of single chunks.
std::vector<std::uint8_t> EncodeVgaPicture(const IndexedPicture& picture);
std::vector<std::uint8_t> EncodeEgaPicture(const IndexedPicture& picture);
std::vector<std::uint8_t> EncodeFont(const FontContent& font, bool ega);
// 35 VGA tiles or 104 EGA tiles, each 8 x 8, as the tile chunk's bytes.
std::vector<std::uint8_t> EncodeTiles(const std::vector<IndexedPicture>& tiles, bool ega);
// 256 colours of 6-bit red, green, blue.
std::vector<std::uint8_t> EncodePalette(const std::array<std::uint8_t, 768>& rgb);
// Area names as a text chunk: two leading bytes, then each name and CR LF.
std::vector<std::uint8_t> EncodeTextLines(const std::vector<std::string>& lines);

} // namespace velmora
