// Builds a Huffman dictionary from data and compresses chunks with it, the
// inverse of HuffExpand.
#pragma once

#include "data/modHuffmanExpand.h"

#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// A dictionary fitted to the byte frequencies of all the given data. Every
// byte value gets a code, so any data can be compressed with it.
HuffmanNodes BuildHuffmanDictionary(const std::vector<std::span<const std::uint8_t>>& data);
// The 1024-byte dictionary file.
std::vector<std::uint8_t> HuffmanDictionaryBytes(const HuffmanNodes& nodes);
// The bit stream of data, lowest bit of each byte first.
std::vector<std::uint8_t> HuffCompress(std::span<const std::uint8_t> data,
                                       const HuffmanNodes& nodes);

} // namespace velmora
