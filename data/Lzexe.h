// Decompression of DOS executables packed with LZEXE 0.90 or 0.91.
//
// A packed file is an MZ executable whose entry point is a small stub: at the
// stub's CS:0 a header holds the original IP, CS, SP and SS; the packed load
// image (an LZ77 bit stream with 16-bit flag words) lies between the MZ header
// and the stub, and the original relocation table follows the stub's code.
// Unpacking rebuilds the executable as it was before packing: a fresh MZ
// header with its relocation table, padded to a whole paragraph, then the
// load image. Offsets into game executables that modders publish count from
// the start of that layout.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace velmora {

enum class LzexeVersion { None, V090, V091 };

// Damaged or unsupported packed data; the text says what is wrong.
class LzexeError : public std::runtime_error {
  public:
    explicit LzexeError(const std::string& text) : std::runtime_error(text) {}
};

// Which LZEXE version packed the file: the "LZ09" or "LZ91" mark at 0x1C of an
// MZ header. None for anything else, including files too short to tell.
LzexeVersion DetectLzexe(std::span<const std::uint8_t> exe);

// A packed program whose own header is gone: what is left after unpacking a
// program that was packed twice, since the outer packing kept only the inner
// one's load image. Its stub still tells the version: no relocations, the
// entry at CS:0x0E past the stub header, and the stub's stated size, the
// offset of its relocation table. None for anything else.
LzexeVersion DetectLzexeStub(std::span<const std::uint8_t> exe);

// The unpacked executable. Throws LzexeError when the file is not LZEXE-packed
// or its packed data is damaged; never reads or writes out of bounds.
std::vector<std::uint8_t> UnpackLzexe(std::span<const std::uint8_t> exe);
// The same for a file of a version found otherwise (DetectLzexeStub).
std::vector<std::uint8_t> UnpackLzexe(std::span<const std::uint8_t> exe, LzexeVersion version);

// A DOS program's load image, with its relocations, as the writers and the
// unpacker see it. Relocations are (offset, segment) pairs.
struct DosExecutable {
    struct Relocation {
        std::uint16_t offset;
        std::uint16_t segment;
    };
    std::vector<std::uint8_t> image;
    std::vector<Relocation> relocations;
    std::uint16_t initialIP = 0;
    std::uint16_t initialCS = 0;
    std::uint16_t initialSP = 0;
    std::uint16_t initialSS = 0;
    std::uint16_t minAlloc = 0;
    std::uint16_t maxAlloc = 0xFFFF;
};

// An MZ file: 0x1C-byte header, the relocation table, padding to a paragraph,
// then the image.
std::vector<std::uint8_t> WriteDosExecutable(const DosExecutable& program);

} // namespace velmora
