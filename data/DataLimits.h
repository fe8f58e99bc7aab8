// Bounds that keep damaged length fields from turning into huge allocations.
#pragma once

#include <cstdint>

namespace velmora {

// No chunk of these games expands to more than a 2048 x 2048 picture; a length
// field above this is damage, not data.
constexpr std::int64_t kMaxExpandedChunkSize = 2048 * 2048 + 4096;

} // namespace velmora
