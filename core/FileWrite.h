// Writing a whole file of bytes so that it is either complete or not there,
// saying what failed: for pictures and exports whose failure the user must
// hear about.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmora {

// WriteFileAtomically (core/modGlobal.h) for bytes: a temporary file beside
// path, written, flushed to the disk and closed with every step checked, then
// renamed over it. Returns empty text, or what failed ("cannot write
// /x/shot.png: No space left on device"); after a failure path is as it was
// and no temporary file is left.
std::string WriteWholeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace velmora
