// Writes IMF music chunks: a 16-bit length word, then 4-byte commands
// (register, value, 16-bit delay in ticks of 1/689 s).
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

struct ImfCommand {
    std::uint8_t Register = 0;
    std::uint8_t Value = 0;
    std::uint16_t Delay = 0;
};

inline constexpr double kImfTicksPerSecond = 44100.0 / 64.0;

// The length word counts itself too: the player ends a song at the block's
// start plus the word, so a word of only the commands' bytes would drop the
// last command.
std::vector<std::uint8_t> WriteImfChunk(const std::vector<ImfCommand>& commands);

} // namespace velmora
