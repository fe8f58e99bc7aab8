/*
 * Turns pixels and samples into files, with all output ending in WriteBytesFile. Pictures and
 * sounds are first encoded completely in memory, so an encoding failure leaves the target path
 * untouched. ColourImage prepares the RGBA pixels that WritePng expects, and WavBytes can be used
 * without writing a file.
 */
#include "tools/OutputFiles.h"

#include "core/FileWrite.h"

#include <algorithm>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace velmora {

void RgbaImage::Set(int x, int y, std::uint32_t rgb, std::uint8_t alpha) {
    // Drawing outside the picture is ignored, so callers may let shapes run over the edge.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    // Rows follow each other without padding: in a picture 320 wide, x 10 and y 2 give pixel 650,
    // byte 2600.
    std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    pixel[0] = static_cast<std::uint8_t>(rgb >> 16);
    pixel[1] = static_cast<std::uint8_t>(rgb >> 8);
    pixel[2] = static_cast<std::uint8_t>(rgb);
    pixel[3] = alpha;
}

RgbaImage ColourImage(int width, int height, std::span<const std::uint8_t> indices,
                      const PaletteTable& palette, int transparentIndex) {
    RgbaImage image(width, height);
    // Extra indices are ignored. With too few, the remaining pixels keep the zeros from the
    // constructor and stay fully transparent.
    const std::size_t count = std::min(indices.size(), static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t index = indices[i];
        const PaletteEntry& colour = palette[index];
        std::uint8_t* pixel = &image.pixels[i * 4];
        pixel[0] = colour.red;
        pixel[1] = colour.green;
        pixel[2] = colour.blue;
        // The default of -1 matches no byte value, so every pixel covered by an index is then
        // opaque.
        pixel[3] = index == transparentIndex ? 0 : 255;
    }
    return image;
}

void WriteBytesFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    // The writer reports success as an empty string and otherwise returns the message to throw.
    const std::string failure = WriteWholeFileAtomically(path, bytes);
    if (!failure.empty())
        throw std::runtime_error(failure);
}

void WritePng(const std::string& path, const RgbaImage& image) {
    if (image.width <= 0 || image.height <= 0)
        throw std::runtime_error("cannot write " + path + ": empty picture");
    std::vector<std::uint8_t> encoded;
    const auto append = [](void* context, void* data, int size) {
        // Adds to the vector instead of replacing it, so the result is right even if the encoder
        // delivers its output in several pieces.
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* begin = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), begin, begin + size);
    };
    if (stbi_write_png_to_func(append, &encoded, image.width, image.height, 4, image.pixels.data(),
                               image.width * 4) == 0)
        throw std::runtime_error("cannot encode " + path);
    WriteBytesFile(path, encoded);
}

std::vector<std::uint8_t> WavBytes(std::span<const std::uint8_t> samples, int sampleRate,
                                   int bitsPerSample) {
    const auto blockAlign = static_cast<std::uint16_t>(bitsPerSample / 8);
    const auto size = static_cast<std::uint32_t>(samples.size());
    // Five 8-bit samples are padded to 6, giving 50 bytes in all. The RIFF size is then 42 and
    // includes the pad byte, while the data size stays 5.
    const std::size_t padded = size + (size & 1); // chunks have an even length
    std::vector<std::uint8_t> out(44 + padded, 0);
    std::size_t at = 0;
    const auto text = [&](const char* four) {
        for (int i = 0; i < 4; ++i)
            out[at++] = static_cast<std::uint8_t>(four[i]);
    };
    const auto u32 = [&](std::uint32_t v) {
        // Lowest byte first whatever the host's byte order. Each helper moves at forward, so the
        // calls below must stay in file order.
        for (int i = 0; i < 4; ++i)
            out[at++] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    const auto u16 = [&](std::uint16_t v) {
        out[at++] = static_cast<std::uint8_t>(v);
        out[at++] = static_cast<std::uint8_t>(v >> 8);
    };
    text("RIFF");
    u32(static_cast<std::uint32_t>(36 + padded));
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(static_cast<std::uint32_t>(sampleRate));
    u32(static_cast<std::uint32_t>(sampleRate) * blockAlign); // bytes per second
    u16(blockAlign);
    u16(static_cast<std::uint16_t>(bitsPerSample));
    text("data");
    u32(size);
    std::copy(samples.begin(), samples.end(), out.begin() + 44);
    return out;
}

void WriteWav(const std::string& path, std::span<const std::uint8_t> samples, int sampleRate,
              int bitsPerSample) {
    WriteBytesFile(path, WavBytes(samples, sampleRate, bitsPerSample));
}

} // namespace velmora
