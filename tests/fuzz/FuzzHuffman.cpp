// HuffExpand alone. Flags: bit 0 grow; the next two bytes are the expected
// length; then the 1024-byte dictionary and the compressed data.
#include "data/modHuffmanExpand.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 + kHuffmanDictionarySize)
        return 0;
    const bool grow = (data[0] & 1) != 0;
    std::int64_t expected = data[1] | (data[2] << 8);
    const HuffmanNodes nodes =
        ParseHuffmanDictionary(std::span<const std::uint8_t>(data + 3, kHuffmanDictionarySize));
    const std::span<const std::uint8_t> source(data + 3 + kHuffmanDictionarySize,
                                               size - 3 - kHuffmanDictionarySize);
    fuzz::RunReader([&] {
        std::vector<std::uint8_t> out;
        HuffExpand(source, out, expected, nodes, grow);
    });
    return 0;
}
