/*
 * Hands a copy of the bytes to WriteFileAtomically and turns a nonzero error number into text
 * naming the path.
 */
#include "core/FileWrite.h"

#include "core/modGlobal.h"

#include <cstring>

namespace velmora {

std::string WriteWholeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    const int error = WriteFileAtomically(path, std::string(bytes.begin(), bytes.end()));
    return error == 0 ? std::string() : "cannot write " + path + ": " + std::strerror(error);
}

} // namespace velmora
