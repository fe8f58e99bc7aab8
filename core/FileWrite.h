// Writing a whole file so that it is either complete or not there: for
// pictures and exports whose failure the user must hear about.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmora {

// Writes bytes into path + ".part", flushes it to the disk and closes it,
// checking every step, then renames it over path. Returns empty text, or what
// failed and why ("cannot write shot.png: No space left on device"); after a
// failure path is as it was and no ".part" file is left.
std::string WriteWholeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace velmora
