// Decoded images as the readers hand them out.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

// Width x Height palette indices (or EGA colour numbers 0-15), row by row, top
// row first.
struct IndexedPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;
};

// Palette index of transparent sprite pixels in VGA sets.
constexpr std::uint8_t kTransparentIndex = 255;
// Colour of transparent pixels in EGA masked pictures.
constexpr std::uint8_t kEgaTransparentColour = 5;

} // namespace velmora
