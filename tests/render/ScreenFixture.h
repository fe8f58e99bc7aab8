// A small graphics source for screen tests: pictures, a tile atlas, a font
// and a palette chunk made in memory, with the game palette in force.
#pragma once

#include "render/GraphicsSource.h"
#include "render/modPalette.h"
#include "render/modScreen.h"
#include "tests/support/DeviceFixture.h"

#include <map>

namespace velmora::test {

// Stands in for the game's graphics file. Requests for a chunk it does not hold return false or
// null and leave the output as it was, which lets tests reach the failure paths.
class FixtureSource final : public GraphicsSource {
public:
    // Picture chunks run from First up to, but not including, Tiles, the range given to
    // SizePictureTable. Numbers 14 to 19 hold no picture, and a test relies on 15 being missing.
    static constexpr int First = 10;
    static constexpr int SmallPicture = 10;  // 4 x 2, indices 1..8
    // LowerHalf must stay the next number after UpperHalf: drawing the upper half as a full screen
    // fetches the lower one from the following chunk.
    static constexpr int UpperHalf = 11;     // 320 x 100 of index 1
    static constexpr int LowerHalf = 12;     // 320 x 100 of index 2
    static constexpr int FullScreen = 13;    // 320 x 200 of index 3
    static constexpr int Tiles = 20;         // 35 tiles, tile t all index 100 + t
    static constexpr int FontChunk = 1;
    static constexpr int RedPalette = 30;

    FixtureSource() {
        pictures[SmallPicture] = {{1, 2, 3, 4, 5, 6, 7, 8}, 4, 2};
        pictures[UpperHalf] = {std::vector<std::uint8_t>(320 * 100, 1), 320, 100};
        pictures[LowerHalf] = {std::vector<std::uint8_t>(320 * 100, 2), 320, 100};
        pictures[FullScreen] = {std::vector<std::uint8_t>(320 * 200, 3), 320, 200};
        atlas.width = 40;
        atlas.height = 56;
        atlas.pixels.resize(40 * 56);
        // Five tiles to a row: pixel (17, 9) lies in row 1, column 2, so it is tile 7 and gets
        // index 107.
        for (int y = 0; y < 56; ++y)
            for (int x = 0; x < 40; ++x)
                atlas.pixels[y * 40 + x] = static_cast<std::uint8_t>(100 + (y / 8) * 5 + x / 8);
        // Must be set before the first SetGlyph, which sizes each glyph's cells by it.
        font.height = 10;
        SetGlyph('A', 8, true);
        SetGlyph('B', 8, true);
        SetGlyph('C', 5, true);
        // At 100 wide, a centred D starts at (320 - 100) / 2 = 110.
        SetGlyph('D', 100, true);
        SetGlyph('W', 101, false);
        SetGlyph(' ', 4, false);
        SetGlyph('0', 6, true);
        for (char c = 'a'; c <= 'z'; ++c)
            SetGlyph(c, 6, true);
        // 'x' inks its top-left cell only.
        SetGlyph('x', 1, false);
        font.glyphs['x'][0] = 1;
        SetGlyph('_', 6, true);
    }

    void SetGlyph(char c, int width, bool ink) {
        // Through unsigned char, so that a negative char cannot become a bad index.
        const auto i = static_cast<unsigned char>(c);
        font.widths[i] = width;
        font.glyphs[i].assign(static_cast<std::size_t>(width) * font.height, ink ? 1 : 0);
    }

    bool EgaDataSet() const override { return false; }
    int FirstPictureChunk() const override { return First; }
    bool LoadPicture(int chunk, IndexedImage& image) override {
        // Counted before the lookup, so failed requests show up too; tests use the counts to tell
        // a cached picture from a reloaded one.
        ++loads[chunk];
        const auto it = pictures.find(chunk);
        if (it == pictures.end())
            return false;
        image = it->second;
        return true;
    }
    bool LoadTileAtlas(int chunk, IndexedImage& image) override {
        if (chunk != Tiles)
            return false;
        image = atlas;
        return true;
    }
    const FontRecord* Font(int chunk) override { return chunk == FontChunk ? &font : nullptr; }
    bool LoadPaletteBytes(int chunk, std::vector<std::uint8_t>& bytes) override {
        if (chunk != RedPalette)
            return false;
        bytes.assign(768, 0);
        // Red is 63 and the rest 0, so after scaling by 4 any index shows as 0xFC0000.
        for (int i = 0; i < 256; ++i)
            bytes[i * 3] = 63;
        return true;
    }

    std::map<int, IndexedImage> pictures;
    std::map<int, int> loads;
    IndexedImage atlas;
    FontRecord font;
};

// The device at a size, the fixture installed and its pictures cached on
// demand, the game palette current and the full screen black.
class ScreenTestBase : public ::testing::Test {
protected:
    explicit ScreenTestBase(int width = 640, int height = 400) : device_(width, height) {
        SetPaletteDataSet(false, "WL1");
        SetScriptGamePalette(std::nullopt);
        InitGamePalette();
        ScreenRoles roles;
        roles.tile8Chunk = FixtureSource::Tiles;
        roles.endArtFont = FixtureSource::FontChunk;
        roles.backgroundColour = 4;
        // The screen code is given the address of a member, so the destructor has to take it back.
        // The source is set before the calls below that name its chunks.
        SetScreenSource(&source_, roles);
        SizePictureTable(FixtureSource::First, FixtureSource::Tiles);
        SetFont(FixtureSource::FontChunk);
        SetViewport(FullViewPort());
        // Tests read 0 as "nothing was drawn here".
        Clear(nullptr, 0);
    }
    ~ScreenTestBase() override {
        // This body runs before the members are destroyed, so the device and the source both still
        // exist while the table is released.
        ReleasePictureTable();
        SetScreenSource(nullptr, {});
    }
    // Takes back-buffer pixels, not 320 x 200 design units: at 640 x 400, design (10, 20) is pixel
    // (20, 40).
    std::uint32_t At(int x, int y) const { return BackBufferPixel(x, y); }

    ScopedDevice device_;
    FixtureSource source_;
};

} // namespace velmora::test
