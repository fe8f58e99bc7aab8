/*
 * Decodes Huffman-packed chunks by walking a table of 256 nodes, one source bit at a time.
 * ParseHuffmanDictionary builds that table from the raw dictionary bytes, and HuffExpand needs it
 * for each chunk. The caller's expectedLength is both the stopping point and, with grow, a result
 * that HuffExpand raises as it writes.
 */
#include "data/modHuffmanExpand.h"

#include "core/modGlobal.h"
#include "data/ByteReader.h"
#include "data/DataLimits.h"

namespace velmora {

// Each node takes two 16-bit values, so 256 nodes use 256 * 4 = 1024 bytes; anything after that is
// ignored.
HuffmanNodes ParseHuffmanDictionary(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHuffmanDictionarySize)
        throw DataError("Huffman dictionary is shorter than 1024 bytes");
    ByteReader reader(bytes);
    HuffmanNodes nodes;
    for (auto& node : nodes) {
        node.Bit0 = reader.U16();
        node.Bit1 = reader.U16();
    }
    return nodes;
}

bool HuffExpand(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& output,
                std::int64_t& expectedLength, const HuffmanNodes& dictionary, bool grow,
                const std::string& file) {
    try {
        // A damaged length field must not make us reserve gigabytes.
        if (expectedLength < 0 || expectedLength > kMaxExpandedChunkSize)
            throw DataError("Expanded length " + std::to_string(expectedLength) +
                            " is out of range");
        if (output.size() < static_cast<std::size_t>(expectedLength))
            output.resize(static_cast<std::size_t>(expectedLength));
        const std::size_t inputSize = source.size();
        std::size_t input = 0;
        std::size_t out = 0;
        // Bits are taken from the lowest to the highest of each byte; when the mask passes bit 7
        // it starts again on the next byte.
        unsigned mask = 1;
        int node = kHuffmanHeadNode;
        while (input < inputSize) {
            if (grow) {
                // Once the expected length is reached, the last source byte is not decoded
                // further, so its leftover bits do not add bytes to the output.
                if (input == inputSize - 1 && static_cast<std::int64_t>(out) >= expectedLength)
                    break;
            } else if (static_cast<std::int64_t>(out) >= expectedLength) {
                break;
            }
            if (static_cast<std::int64_t>(out) == expectedLength) {
                if (expectedLength >= kMaxExpandedChunkSize)
                    throw DataError("Expanded chunk grows beyond " +
                                    std::to_string(kMaxExpandedChunkSize) + " bytes");
                ++expectedLength;
                output.resize(static_cast<std::size_t>(expectedLength));
            }
            const HuffmanNode& current = dictionary[static_cast<std::size_t>(node)];
            // At the head node, a value of 65 emits byte 65 and returns to the head, while 300
            // moves on to node 300 - 256 = 44. Values from 512 up would lie outside the table and
            // are rejected.
            const unsigned value = (source[input] & mask) != 0 ? current.Bit1 : current.Bit0;
            mask <<= 1;
            if (mask == 0x100) {
                mask = 1;
                ++input;
            }
            if (value < 256) {
                if (out >= output.size())
                    throw DataError("Output index out of range");
                output[out++] = static_cast<std::uint8_t>(value);
                node = kHuffmanHeadNode;
            } else if (value - 256 < 256) {
                node = static_cast<int>(value - 256);
            } else {
                throw DataError("Huffman node value " + std::to_string(value) + " is invalid");
            }
        }
        return true;
    } catch (const QuitRequest&) {
        throw;
    } catch (const std::exception& error) {
        QuitWithMessage("modHuffmanExpand.HuffExpand: " + DescribeDataError(error, file));
    }
}

} // namespace velmora
