// SHA-256 of a byte block, as lower-case hexadecimal text (libmd).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmora {

std::string Sha256Hex(std::span<const std::uint8_t> bytes);

} // namespace velmora
