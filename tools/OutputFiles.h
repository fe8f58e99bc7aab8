// Files the data tool writes: PNG pictures, WAV sounds and plain bytes. Each
// is written beside its final name and renamed into place, so that a failure
// never leaves a half-written file. Failures throw std::runtime_error with a
// one-line description.
#pragma once

#include "render/modPalette.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// width x height pixels of 4 bytes: red, green, blue, alpha.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h) * 4, 0) {}
    void Set(int x, int y, std::uint32_t rgb, std::uint8_t alpha = 255);
};

// Palette indices through the palette; the transparent index, when given,
// becomes fully transparent.
RgbaImage ColourImage(int width, int height, std::span<const std::uint8_t> indices,
                      const PaletteTable& palette, int transparentIndex = -1);

void WriteBytesFile(const std::string& path, std::span<const std::uint8_t> bytes);
void WritePng(const std::string& path, const RgbaImage& image);
// Mono PCM: unsigned 8-bit samples, or signed 16-bit little-endian ones with
// bitsPerSample 16.
std::vector<std::uint8_t> WavBytes(std::span<const std::uint8_t> samples, int sampleRate,
                                   int bitsPerSample = 8);
void WriteWav(const std::string& path, std::span<const std::uint8_t> samples, int sampleRate,
              int bitsPerSample = 8);

} // namespace velmora
