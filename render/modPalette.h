// The current 256-colour palette that pictures and textures take their
// colours from, the game palette (the script's, or the built-in default) and
// the sprite transparency colour. Pure data: no graphics device here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velmora {

struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t unused = 0;
    bool operator==(const PaletteEntry&) const = default;
};

using PaletteTable = std::array<PaletteEntry, 256>;

PaletteEntry MakePaletteEntry(int red, int green, int blue);

// What the game palette is made from: the kind of data set (EGA sets have 16
// colours; the SOD and SDM extensions change two entries) and the script's
// gamepal block, when it has one.
void SetPaletteDataSet(bool egaDataSet, const std::string& dataFileExtension);
void SetScriptGamePalette(const std::optional<PaletteTable>& gamePalette);

// Makes the game palette current. CurrentPaletteChunk becomes -1.
void InitGamePalette();

// Takes the kind of data set from the data set search just made and makes the
// game palette: the handler to install with SetDataSetFoundHandler.
void InitGamePaletteForDataSet();

// A 768-byte palette chunk (6-bit red, green, blue per colour) becomes the
// current palette. Quits with "LoadPaletteChunk: " on a short chunk or a value
// above 63, which does not fit the scaling to 8 bits.
bool LoadPaletteChunk(int chunk, std::span<const std::uint8_t> chunkBytes);
// The same with the chunk read from the open graphics chunk file.
bool LoadPaletteChunk(int chunk);

// 0x00RRGGBB of entry index (0-255).
std::uint32_t PaletteColour(int index);

const PaletteTable& CurrentPalette();
int CurrentPaletteChunk();
// ARGB of the transparent index with alpha 0xFF; 0 until a built-in palette
// was made.
std::uint32_t SpriteColourKey();
// The palette index drawn transparent in sprites: 255 on VGA sets, 5 on EGA.
int TransparentIndex();

// The built-in VGA palette's 6-bit values, red, green, blue per entry.
const std::array<std::uint8_t, 768>& StandardVgaPalette();

} // namespace velmora
