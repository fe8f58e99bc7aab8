/*
 * Lays the chunks end to end in one data buffer while a parallel header collects their 32-bit
 * start offsets; an optional dictionary is built from the present chunks before any of them is
 * compressed.
 */
#include "tools/writers/AudioWriter.h"

#include "tools/writers/ByteWriter.h"
#include "tools/writers/HuffmanWriter.h"

namespace velmora {

AudioFiles WriteAudioFiles(const AudioContent& content) {
    HuffmanNodes nodes{};
    if (content.Huffman) {
        std::vector<std::span<const std::uint8_t>> all;
        for (const auto& chunk : content.Chunks)
            if (chunk)
                all.emplace_back(*chunk);
        nodes = BuildHuffmanDictionary(all);
    }
    ByteWriter header;
    ByteWriter data;
    for (const auto& chunk : content.Chunks) {
        if (!chunk) {
            header.U32(0xFFFFFFFF);
            continue;
        }
        header.U32(static_cast<std::uint32_t>(data.Size()));
        if (content.Huffman && !chunk->empty()) {
            data.U32(static_cast<std::uint32_t>(chunk->size()));
            data.Bytes(HuffCompress(*chunk, nodes));
        } else {
            data.Bytes(*chunk);
        }
    }
    // One more offset than there are chunks: the total data size, which tells a reader where the
    // last chunk ends.
    header.U32(static_cast<std::uint32_t>(data.Size()));
    AudioFiles files{header.Take(), data.Take(), {}};
    if (content.Huffman)
        files.Dictionary = HuffmanDictionaryBytes(nodes);
    return files;
}

} // namespace velmora
