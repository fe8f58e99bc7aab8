// Packs a DOS program the way LZEXE 0.90 and 0.91 lay out their files, for
// test fixtures and for checking the unpacker: the packed image, a stub header
// at CS:0 and the relocation table in the version's form. The stub holds no
// working decompressor code, so the result does not run under DOS.
#pragma once

#include "data/Lzexe.h"

#include <cstdint>
#include <vector>

namespace velmora {

// version is V090 or V091. Relocations come back from UnpackLzexe in
// normalised form (offset below 16), sorted by address; 0.91 cannot hold a
// relocation at address 0 or two at one address (std::invalid_argument).
std::vector<std::uint8_t> PackLzexe(const DosExecutable& program, LzexeVersion version);

} // namespace velmora
