// Huffman expansion of graphics chunks and of EGA-set audio chunks, with the
// 256-node dictionaries that VGADICT / EGADICT / AUDIODCT hold.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// One dictionary node: the value for a 0 bit and the value for a 1 bit. Below
// 256 a value is the decoded byte, from 256 on it points to node value - 256.
struct HuffmanNode {
    std::uint16_t Bit0 = 0;
    std::uint16_t Bit1 = 0;
};
using HuffmanNodes = std::array<HuffmanNode, 256>;

// Decoding starts here; node 255 is never reached in valid data.
constexpr int kHuffmanHeadNode = 254;
// Bytes of a dictionary file that are read.
constexpr std::size_t kHuffmanDictionarySize = 1024;

// The first 1024 bytes of a dictionary file; throws DataError when shorter.
HuffmanNodes ParseHuffmanDictionary(std::span<const std::uint8_t> bytes);

// Decodes source into output. Without grow, it stops once expectedLength
// bytes are out or the source runs out; output is first sized to
// expectedLength (bytes that are never decoded keep their content). With
// grow, it keeps decoding while source bytes remain, lengthening output and
// expectedLength one byte at a time. Errors end the program through
// QuitWithMessage("modHuffmanExpand.HuffExpand: ..."), naming file (the data
// files the source and the dictionary come from) when it is given.
bool HuffExpand(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& output,
                std::int64_t& expectedLength, const HuffmanNodes& dictionary, bool grow,
                const std::string& file = {});

} // namespace velmora
