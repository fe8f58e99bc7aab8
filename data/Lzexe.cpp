#include "data/Lzexe.h"

#include <algorithm>
#include <string>

namespace velmora {

namespace {

constexpr std::size_t MzHeaderSize = 0x1C;
// The decompression stub's header: original IP, CS, SP, SS, then sizes.
constexpr std::size_t StubHeaderSize = 14;
// Where each version's stub keeps the relocation table, from the stub's CS:0.
constexpr std::size_t RelocationsAt090 = 0x19D;
constexpr std::size_t RelocationsAt091 = 0x158;
// Real-mode memory holds at most 1 MiB; a longer image means damaged data.
constexpr std::size_t MaxImageSize = 0x100000;

std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Sequential reads inside [position, end) of the file; running out is damage.
class ByteSource {
  public:
    ByteSource(std::span<const std::uint8_t> bytes, std::size_t start, std::size_t end,
               const char* what)
        : bytes_(bytes), position_(start), end_(std::min(end, bytes.size())), what_(what) {}

    std::uint8_t Byte() {
        if (position_ >= end_)
            throw LzexeError(std::string(what_) + " ends early");
        return bytes_[position_++];
    }
    std::uint16_t Word() {
        const std::uint16_t low = Byte();
        return static_cast<std::uint16_t>(low | (Byte() << 8));
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_;
    std::size_t end_;
    const char* what_;
};

// Flag bits come lowest first from 16-bit words. The next word is fetched as
// soon as the last bit of the current one is taken, before any data byte that
// follows: the packer interleaves them in exactly that order.
class FlagBits {
  public:
    explicit FlagBits(ByteSource& source) : source_(source), word_(source.Word()) {}
    int Next() {
        const int bit = word_ & 1;
        word_ >>= 1;
        if (--left_ == 0) {
            word_ = source_.Word();
            left_ = 16;
        }
        return bit;
    }

  private:
    ByteSource& source_;
    std::uint16_t word_;
    int left_ = 16;
};

std::vector<std::uint8_t> ExpandImage(ByteSource& source) {
    std::vector<std::uint8_t> out;
    out.reserve(256 * 1024);
    FlagBits bits(source);
    for (;;) {
        if (bits.Next() == 1) {
            out.push_back(source.Byte());
        } else {
            std::size_t length;
            std::size_t distance;
            if (bits.Next() == 0) {
                const int high = bits.Next();
                length = static_cast<std::size_t>(high * 2 + bits.Next() + 2);
                distance = 256 - source.Byte();
            } else {
                const std::uint8_t low = source.Byte();
                const std::uint8_t high = source.Byte();
                distance = 8192 - (low | ((high & 0xF8) << 5));
                length = high & 7;
                if (length != 0) {
                    length += 2;
                } else {
                    length = source.Byte();
                    if (length == 0)
                        break; // end of the stream
                    if (length == 1)
                        continue; // segment change mark: nothing to copy
                    ++length;
                }
            }
            if (distance > out.size())
                throw LzexeError("packed image refers to data before its start");
            if (out.size() + length > MaxImageSize)
                throw LzexeError("unpacked image is larger than 1 MiB");
            // One byte at a time: the copy may overlap what it writes.
            for (std::size_t i = 0; i < length; ++i)
                out.push_back(out[out.size() - distance]);
            continue;
        }
        if (out.size() > MaxImageSize)
            throw LzexeError("unpacked image is larger than 1 MiB");
    }
    return out;
}

void AddRelocation(std::vector<DosExecutable::Relocation>& relocations, std::uint32_t segment,
                   std::uint32_t offset) {
    if (relocations.size() >= 0xFFFF)
        throw LzexeError("too many relocations");
    relocations.push_back(
        {static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(segment)});
}

// 0.90: for each 64 KiB frame in turn, a count and that many offsets.
std::vector<DosExecutable::Relocation> ReadRelocations090(ByteSource& source) {
    std::vector<DosExecutable::Relocation> relocations;
    for (std::uint32_t frame = 0; frame < 16; ++frame) {
        const std::uint16_t count = source.Word();
        for (std::uint16_t i = 0; i < count; ++i)
            AddRelocation(relocations, frame * 0x1000, source.Word());
    }
    return relocations;
}

// 0.91: byte distances from the previous relocation, normalised so that the
// offset stays below 16; 0 escapes to a word (0: move on by 0xFFF0 bytes,
// 1: end of the table).
std::vector<DosExecutable::Relocation> ReadRelocations091(ByteSource& source) {
    std::vector<DosExecutable::Relocation> relocations;
    std::uint32_t segment = 0;
    std::uint32_t offset = 0;
    for (;;) {
        std::uint32_t step = source.Byte();
        if (step == 0) {
            step = source.Word();
            if (step == 0) {
                segment += 0x0FFF;
                if (segment > 0xFFFF)
                    throw LzexeError("relocation beyond 1 MiB");
                continue;
            }
            if (step == 1)
                break;
        }
        offset += step;
        segment += offset >> 4;
        offset &= 0x0F;
        if (segment > 0xFFFF)
            throw LzexeError("relocation beyond 1 MiB");
        AddRelocation(relocations, segment, offset);
    }
    return relocations;
}

void PutWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

} // namespace

LzexeVersion DetectLzexe(std::span<const std::uint8_t> exe) {
    if (exe.size() < MzHeaderSize + 4)
        return LzexeVersion::None;
    const bool mz = (exe[0] == 'M' && exe[1] == 'Z') || (exe[0] == 'Z' && exe[1] == 'M');
    if (!mz)
        return LzexeVersion::None;
    const std::string mark(exe.begin() + MzHeaderSize, exe.begin() + MzHeaderSize + 4);
    if (mark == "LZ09")
        return LzexeVersion::V090;
    if (mark == "LZ91")
        return LzexeVersion::V091;
    return LzexeVersion::None;
}

LzexeVersion DetectLzexeStub(std::span<const std::uint8_t> exe) {
    if (exe.size() < MzHeaderSize || exe[0] != 'M' || exe[1] != 'Z' || Word(exe, 0x06) != 0 ||
        Word(exe, 0x14) != StubHeaderSize)
        return LzexeVersion::None;
    const std::size_t stub =
        static_cast<std::size_t>(Word(exe, 0x08)) * 16 + static_cast<std::size_t>(Word(exe, 0x16)) * 16;
    if (stub + StubHeaderSize > exe.size())
        return LzexeVersion::None;
    // The stub also states the packed image's length: all of it up to the stub.
    if (Word(exe, stub + 8) != Word(exe, 0x16))
        return LzexeVersion::None;
    const std::size_t stubSize = Word(exe, stub + 12);
    if (stubSize == RelocationsAt090)
        return LzexeVersion::V090;
    if (stubSize == RelocationsAt091)
        return LzexeVersion::V091;
    return LzexeVersion::None;
}

std::vector<std::uint8_t> UnpackLzexe(std::span<const std::uint8_t> exe) {
    return UnpackLzexe(exe, DetectLzexe(exe));
}

std::vector<std::uint8_t> UnpackLzexe(std::span<const std::uint8_t> exe, LzexeVersion version) {
    if (version == LzexeVersion::None || exe.size() < MzHeaderSize)
        throw LzexeError("not an LZEXE-packed executable");

    // The MZ header says where the program ends; anything after that is an
    // overlay that the program reads itself, kept as it is behind the image.
    const std::size_t pages = Word(exe, 0x04);
    const std::size_t lastPage = Word(exe, 0x02);
    const std::size_t declared =
        lastPage == 0 ? pages * 512 : (pages > 0 ? pages - 1 : 0) * 512 + lastPage;
    if (declared > exe.size())
        throw LzexeError("packed executable is truncated");
    const std::span<const std::uint8_t> programFile = exe.first(declared);

    const std::size_t headerBytes = static_cast<std::size_t>(Word(exe, 0x08)) * 16;
    const std::size_t stub = headerBytes + static_cast<std::size_t>(Word(exe, 0x16)) * 16;
    if (headerBytes < MzHeaderSize + 4 || stub + StubHeaderSize > declared)
        throw LzexeError("packed executable is truncated");

    DosExecutable program;
    program.initialIP = Word(exe, stub);
    program.initialCS = Word(exe, stub + 2);
    program.initialSP = Word(exe, stub + 4);
    program.initialSS = Word(exe, stub + 6);

    ByteSource packed(programFile, headerBytes, stub, "packed image");
    program.image = ExpandImage(packed);

    const std::size_t table =
        stub + (version == LzexeVersion::V090 ? RelocationsAt090 : RelocationsAt091);
    ByteSource relocations(programFile, table, declared, "relocation table");
    program.relocations = version == LzexeVersion::V090 ? ReadRelocations090(relocations)
                                                        : ReadRelocations091(relocations);

    // The packed program asked for room for the unpacked image and its own
    // extra memory; what is left beyond the unpacked image is the original's.
    const std::size_t packedParagraphs = (declared - headerBytes + 15) / 16;
    const std::size_t needed = packedParagraphs + Word(exe, 0x0A);
    const std::size_t unpackedParagraphs = (program.image.size() + 15) / 16;
    program.minAlloc = static_cast<std::uint16_t>(std::min<std::size_t>(
        needed > unpackedParagraphs ? needed - unpackedParagraphs : 0, 0xFFFF));
    program.maxAlloc = std::max(Word(exe, 0x0C), program.minAlloc);
    std::vector<std::uint8_t> out = WriteDosExecutable(program);
    out.insert(out.end(), exe.begin() + static_cast<std::ptrdiff_t>(declared), exe.end());
    return out;
}

std::vector<std::uint8_t> WriteDosExecutable(const DosExecutable& program) {
    if (program.relocations.size() > 0xFFFF)
        throw std::length_error("WriteDosExecutable: more than 65535 relocations");
    const std::size_t headerBytes = (MzHeaderSize + 4 * program.relocations.size() + 15) / 16 * 16;
    const std::size_t total = headerBytes + program.image.size();
    std::vector<std::uint8_t> out(headerBytes, 0);
    out[0] = 'M';
    out[1] = 'Z';
    PutWord(out, 0x02, static_cast<std::uint32_t>(total % 512));
    PutWord(out, 0x04, static_cast<std::uint32_t>((total + 511) / 512));
    PutWord(out, 0x06, static_cast<std::uint32_t>(program.relocations.size()));
    PutWord(out, 0x08, static_cast<std::uint32_t>(headerBytes / 16));
    PutWord(out, 0x0A, program.minAlloc);
    PutWord(out, 0x0C, program.maxAlloc);
    PutWord(out, 0x0E, program.initialSS);
    PutWord(out, 0x10, program.initialSP);
    PutWord(out, 0x14, program.initialIP);
    PutWord(out, 0x16, program.initialCS);
    PutWord(out, 0x18, MzHeaderSize);
    std::size_t at = MzHeaderSize;
    for (const DosExecutable::Relocation& relocation : program.relocations) {
        PutWord(out, at, relocation.offset);
        PutWord(out, at + 2, relocation.segment);
        at += 4;
    }
    out.insert(out.end(), program.image.begin(), program.image.end());
    return out;
}

} // namespace velmora
