// PC-speaker sound effects as samples: each note byte of a PC-speaker chunk
// becomes 60 unsigned 8-bit samples at 7042 Hz, a two-level square wave for a
// tone and silence (0) for a zero note.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

inline constexpr int PcSamplesPerNote = 60;

// Replaces chunk (u32 note count N, u16 priority, N note bytes) by its
// N * 60 samples; false, chunk unchanged, when N is 0 or the notes are cut short.
bool ConvertPCSound(std::vector<std::uint8_t>& chunk);

} // namespace velmora
