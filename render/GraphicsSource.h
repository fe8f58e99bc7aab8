// What the screens and the texture building read from the game data: linear
// 8-bit pictures, the 8x8 tile atlas, fonts, palette chunks, and the walls
// and sprites of the page file. The game window installs an adapter over the
// data file readers; tests install small fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

struct IndexedImage {
    std::vector<std::uint8_t> pixels; // width x height, row by row, top row first
    int width = 0;
    int height = 0;
};

// A font as the graphics chunk file holds it: height, width per character
// and each character's glyph of width x height bytes (non-zero = ink).
struct FontRecord {
    int height = 0;
    std::array<int, 256> widths{};
    std::array<std::vector<std::uint8_t>, 256> glyphs{};
};

class GraphicsSource {
public:
    virtual ~GraphicsSource() = default;
    virtual bool EgaDataSet() const = 0;
    // The first picture chunk (PictureTable starts there).
    virtual int FirstPictureChunk() const = 0;
    virtual bool LoadPicture(int chunk, IndexedImage& image) = 0;
    virtual bool LoadTileAtlas(int chunk, IndexedImage& image) = 0;
    // The font held in a font chunk, or nullptr.
    virtual const FontRecord* Font(int chunk) = 0;
    // The 768 bytes of a palette chunk; false when it cannot be read.
    virtual bool LoadPaletteBytes(int chunk, std::vector<std::uint8_t>& bytes) = 0;

    // Page file (VGA data sets): walls and sprites as square images.
    virtual int WallPageCount() const { return 0; }
    virtual int FirstSpritePage() const { return 0; }
    virtual int SpritePageCount() const { return 0; }
    virtual int WallSize() const { return 64; }
    // False for an empty page.
    virtual bool LoadWall(int page, IndexedImage& image) { return false; }
    virtual bool LoadSprite(int page, IndexedImage& image) { return false; }
    // EGA data sets: masked pictures (transparent pixels 5) and the chunk
    // count below which textures are kept.
    virtual bool LoadMaskedPicture(int chunk, IndexedImage& image) { return false; }
    virtual int PictureChunkEnd() const { return 0; }
};

} // namespace velmora
