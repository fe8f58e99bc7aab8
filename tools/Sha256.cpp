/*
 * Has libmd write the digest text into a local buffer, returned as a string.
 */
#include "tools/Sha256.h"

#include <sha2.h>

namespace velmora {

std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
    char hex[SHA256_DIGEST_STRING_LENGTH];
    SHA256Data(bytes.data(), bytes.size(), hex);
    return hex;
}

} // namespace velmora
