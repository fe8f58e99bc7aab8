#include "audio/PcSpeaker.h"

#include <cmath>

namespace velmora {

namespace {

constexpr std::size_t kHeaderBytes = 6;

// The square wave's level at sample b of the sound (counted from the sound's
// start, not the note's, so a note's phase depends on where it falls).
std::uint8_t SquareSample(std::uint8_t note, std::size_t b) {
    const double x = static_cast<double>(static_cast<float>(255 - note)) * 6.283180236816406 *
                     240.0 * static_cast<double>(b);
    const double v = std::nearbyint(std::sin(x) * 127.0 + 128.0);
    return v >= 128.0 ? 255 : 127;
}

} // namespace

bool ConvertPCSound(std::vector<std::uint8_t>& chunk) {
    if (chunk.size() < kHeaderBytes)
        return false;
    const std::uint32_t count =
        static_cast<std::uint32_t>(chunk[0]) | static_cast<std::uint32_t>(chunk[1]) << 8 |
        static_cast<std::uint32_t>(chunk[2]) << 16 | static_cast<std::uint32_t>(chunk[3]) << 24;
    // The count is signed in the file's own reading: a top bit set is "N <= 0".
    if (count == 0 || count > 0x7FFFFFFFu || count > chunk.size() - kHeaderBytes)
        return false;
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(count) * PcSamplesPerNote, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t note = chunk[kHeaderBytes + i];
        if (note == 0)
            continue;
        for (std::size_t j = 0; j < PcSamplesPerNote; ++j) {
            const std::size_t b = i * PcSamplesPerNote + j;
            samples[b] = SquareSample(note, b);
        }
    }
    chunk.swap(samples);
    return true;
}

} // namespace velmora
