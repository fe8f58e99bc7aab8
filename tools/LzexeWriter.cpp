/*
 * Builds an LZEXE-style file from a DOS program in memory. PackImage compresses the image with a
 * greedy search for earlier matches and sends the codes through PackedStream, which mixes flag
 * bits with data bytes. PackLzexe then lays out header, padded packed image, stub and relocation
 * table, and fills in the header last because its sizes depend on all of these. The two versions
 * differ here in the stub's length, the table's form and the mark in the header.
 */
#include "tools/LzexeWriter.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace velmora {

namespace {

constexpr std::size_t Window = 8192;
constexpr std::size_t MaxMatch = 256;
constexpr std::size_t ChainDepth = 64;
// How often a segment change mark goes into the stream (the unpacker skips
// them; they are written so that the fixtures exercise that path).
constexpr std::size_t SegmentMarkEvery = 0x4000;

// Flag words are reserved in the output where the unpacker will fetch them:
// at the start, and right after the last bit of the previous word was used.
class PackedStream {
  public:
    PackedStream() { Reserve(); }
    void Bit(int bit) {
        // Bits fill the word from the lowest position up. The next word must be reserved as soon
        // as the sixteenth bit is in, before the current code's data bytes are added, or the
        // reader would take those bytes for flags.
        word_ = static_cast<std::uint16_t>(word_ | (bit << count_));
        if (++count_ == 16) {
            Store();
            Reserve();
        }
    }
    void Byte(std::uint8_t value) { out_.push_back(value); }
    std::vector<std::uint8_t> Finish() {
        // Stores the last, possibly partly filled word; its unused bits stay 0. The buffer is
        // moved out, so the stream is finished after this call.
        Store();
        return std::move(out_);
    }

  private:
    void Reserve() {
        flagAt_ = out_.size();
        out_.push_back(0);
        out_.push_back(0);
        word_ = 0;
        count_ = 0;
    }
    void Store() {
        out_[flagAt_] = static_cast<std::uint8_t>(word_ & 0xFF);
        out_[flagAt_ + 1] = static_cast<std::uint8_t>(word_ >> 8);
    }
    std::vector<std::uint8_t> out_;
    std::size_t flagAt_ = 0;
    std::uint16_t word_ = 0;
    int count_ = 0;
};

void LongCode(PackedStream& stream, std::size_t distance, std::size_t length) {
    // Distances 1 to 8192 become 8191 to 0, which fits 13 bits: eight in the first byte, five at
    // the top of the second. Distance 300 gives 7892, or 0x1ED4, so the bytes are 0xD4 and 0xF0
    // before the length is added.
    const std::size_t value = Window - distance;
    stream.Bit(0);
    stream.Bit(1);
    stream.Byte(static_cast<std::uint8_t>(value & 0xFF));
    const std::size_t high = (value >> 8) << 3;
    // Lengths 3 to 9 fit the low three bits as 1 to 7; length 5 at distance 300 makes the second
    // byte 0xF3. Zero there announces an extra byte. Longer matches store at least 9 in it, so
    // they cannot collide with 0, the end, or 1, the segment mark.
    if (length >= 3 && length <= 9) {
        stream.Byte(static_cast<std::uint8_t>(high | (length - 2)));
    } else {
        stream.Byte(static_cast<std::uint8_t>(high));
        stream.Byte(static_cast<std::uint8_t>(length - 1));
    }
}

std::vector<std::uint8_t> PackImage(const std::vector<std::uint8_t>& image) {
    PackedStream stream;
    std::vector<std::int64_t> head(1 << 16, -1);
    std::vector<std::int64_t> previous(image.size(), -1);
    const auto hash = [&](std::size_t at) {
        // Different triples can share a hash, so a chain entry is only a candidate and its bytes
        // are still compared. Callers must make sure that two more bytes follow the position.
        return ((image[at] << 8) ^ (image[at + 1] << 4) ^ image[at + 2]) & 0xFFFF;
    };
    const auto insert = [&](std::size_t at) {
        if (at + 2 < image.size()) {
            const auto h = static_cast<std::size_t>(hash(at));
            // head holds the newest position for a hash and previous links to the next older one,
            // with -1 ending the chain.
            previous[at] = head[h];
            head[h] = static_cast<std::int64_t>(at);
        }
    };
    std::size_t nextMark = SegmentMarkEvery;
    std::size_t at = 0;
    while (at < image.size()) {
        if (at >= nextMark) {
            stream.Bit(0);
            stream.Bit(1);
            stream.Byte(0);
            stream.Byte(0xF0);
            stream.Byte(1);
            nextMark += SegmentMarkEvery;
        }
        std::size_t bestLength = 0;
        std::size_t bestDistance = 0;
        const std::size_t limit = std::min(MaxMatch, image.size() - at);
        if (at + 2 < image.size()) {
            std::int64_t candidate = head[static_cast<std::size_t>(hash(at))];
            for (std::size_t depth = 0; candidate >= 0 && depth < ChainDepth; ++depth) {
                const auto from = static_cast<std::size_t>(candidate);
                // Chains run from newest to oldest, so once one entry is too far back, the rest
                // are too.
                if (at - from > Window)
                    break;
                std::size_t length = 0;
                // The source may run into the bytes being matched: after one literal, a run of
                // equal bytes is copied from distance 1.
                while (length < limit && image[from + length] == image[at + length])
                    ++length;
                // Only a strictly longer match replaces the best, so ties keep the shorter
                // distance.
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = at - from;
                }
                candidate = previous[from];
            }
        }
        if (bestLength < 3 && limit >= 2) {
            // Two-byte matches only pay off in the short form.
            for (std::size_t distance = 1; distance <= std::min<std::size_t>(256, at); ++distance)
                if (image[at - distance] == image[at] &&
                    image[at - distance + 1] == image[at + 1]) {
                    bestLength = 2;
                    bestDistance = distance;
                    break;
                }
        }
        // The short code holds length minus 2 in two bits, high bit first, and the distance in one
        // byte: length 4 at distance 10 sends bits 0, 0, 1, 0 and byte 246.
        if (bestLength >= 2 && bestLength <= 5 && bestDistance <= 256) {
            const std::size_t code = bestLength - 2;
            stream.Bit(0);
            stream.Bit(0);
            stream.Bit(static_cast<int>(code >> 1));
            stream.Bit(static_cast<int>(code & 1));
            stream.Byte(static_cast<std::uint8_t>(256 - bestDistance));
        } else if (bestLength >= 3) {
            LongCode(stream, bestDistance, bestLength);
        } else {
            // A two-byte match too far away for the short code also ends here, so the length is
            // set back to one literal.
            bestLength = 1;
            stream.Bit(1);
            stream.Byte(image[at]);
        }
        // Positions inside a match are entered too, so later matches can start there. This comes
        // after the search, so a position never finds itself.
        for (std::size_t i = 0; i < bestLength; ++i)
            insert(at + i);
        at += bestLength;
    }
    // End of the stream: a long code whose extra length byte is 0.
    stream.Bit(0);
    stream.Bit(1);
    stream.Byte(0);
    stream.Byte(0xF0);
    stream.Byte(0);
    return stream.Finish();
}

void PutWord(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void AppendWord(std::vector<std::uint8_t>& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

std::vector<std::uint32_t> SortedAddresses(const DosExecutable& program) {
    std::vector<std::uint32_t> addresses;
    for (const DosExecutable::Relocation& relocation : program.relocations)
        addresses.push_back(static_cast<std::uint32_t>(relocation.segment) * 16 +
                            relocation.offset);
    std::sort(addresses.begin(), addresses.end());
    return addresses;
}

std::vector<std::uint8_t> RelocationTable090(const DosExecutable& program) {
    std::array<std::vector<std::uint32_t>, 16> frames;
    for (const std::uint32_t address : SortedAddresses(program)) {
        // Segment and offset together can exceed 1 MiB, and the index below would then pass the
        // sixteen frames.
        if (address >= 0x100000)
            throw std::invalid_argument("PackLzexe: relocation beyond 1 MiB");
        frames[address >> 16].push_back(address & 0xFFFF);
    }
    std::vector<std::uint8_t> table;
    for (const auto& frame : frames) {
        // Empty frames still write a zero count, as a frame's number is given only by its place in
        // the table. Address 0x12345 goes to frame 1 as 0x2345.
        AppendWord(table, frame.size());
        for (const std::uint32_t offset : frame)
            AppendWord(table, offset);
    }
    return table;
}

std::vector<std::uint8_t> RelocationTable091(const DosExecutable& program) {
    std::vector<std::uint8_t> table;
    std::uint32_t last = 0;
    for (const std::uint32_t address : SortedAddresses(program)) {
        // A step of 0 would read as the escape byte that introduces a word.
        if (address == last)
            throw std::invalid_argument("PackLzexe: 0.91 cannot hold this relocation");
        std::uint32_t step = address - last;
        while (step > 0xFFFF) {
            // A zero word moves on by 0xFFF paragraphs without a relocation.
            table.push_back(0);
            AppendWord(table, 0);
            // A step of 0x12345 writes one skip and leaves 0x2355, stored as 0 and a word. The
            // remainder after a skip is at least 0x10, so it cannot become 0.
            step -= 0xFFF0;
        }
        if (step < 256) {
            table.push_back(static_cast<std::uint8_t>(step));
        } else {
            table.push_back(0);
            AppendWord(table, step);
        }
        last = address;
    }
    // Word 1 ends the table. It is free for this because steps below 256 are stored as single
    // bytes.
    table.push_back(0);
    AppendWord(table, 1);
    return table;
}

} // namespace

std::vector<std::uint8_t> PackLzexe(const DosExecutable& program, LzexeVersion version) {
    if (version == LzexeVersion::None)
        throw std::invalid_argument("PackLzexe: no version");
    constexpr std::size_t headerBytes = 0x20;
    std::vector<std::uint8_t> packed = PackImage(program.image);
    // The stub is addressed by segment, so it must start on a 16-byte boundary.
    packed.resize((packed.size() + 15) / 16 * 16, 0);
    const std::size_t packedParagraphs = packed.size() / 16;

    const std::size_t stub = headerBytes + packed.size();
    const std::size_t tableAt = version == LzexeVersion::V090 ? 0x19D : 0x158;
    std::vector<std::uint8_t> out(stub + tableAt, 0x90); // 0x90: room for the stub's code
    std::fill_n(out.begin(), headerBytes, std::uint8_t{0});
    std::copy(packed.begin(), packed.end(), out.begin() + headerBytes);
    PutWord(out, stub, program.initialIP);
    PutWord(out, stub + 2, program.initialCS);
    PutWord(out, stub + 4, program.initialSP);
    PutWord(out, stub + 6, program.initialSS);
    PutWord(out, stub + 8, packedParagraphs);
    PutWord(out, stub + 10, 0);
    PutWord(out, stub + 12, tableAt);
    const std::vector<std::uint8_t> table =
        version == LzexeVersion::V090 ? RelocationTable090(program) : RelocationTable091(program);
    out.insert(out.end(), table.begin(), table.end());

    const std::size_t total = out.size();
    const std::size_t loaded = (total - headerBytes + 15) / 16;
    const std::size_t unpacked = (program.image.size() + 15) / 16;
    const std::size_t need = program.minAlloc + unpacked;
    out[0] = 'M';
    out[1] = 'Z';
    PutWord(out, 0x02, total % 512);
    PutWord(out, 0x04, (total + 511) / 512);
    PutWord(out, 0x08, headerBytes / 16);
    // Asks for the memory that the unpacked image and the program's own minimum need beyond what
    // loading this file takes up. With a need of 1016 paragraphs and 600 loaded, this is 416.
    PutWord(out, 0x0A, std::min<std::size_t>(need > loaded ? need - loaded : 0, 0xFFFF));
    PutWord(out, 0x0C, program.maxAlloc);
    PutWord(out, 0x0E, packedParagraphs + 0x100); // the stub's own stack
    PutWord(out, 0x10, 0x80);
    // Entry is at offset 14, just past the seven words stored at the start of the stub.
    PutWord(out, 0x14, 0x0E);
    PutWord(out, 0x16, packedParagraphs);
    PutWord(out, 0x18, 0x1C);
    const char* mark = version == LzexeVersion::V090 ? "LZ09" : "LZ91";
    std::copy(mark, mark + 4, out.begin() + 0x1C);
    return out;
}

} // namespace velmora
