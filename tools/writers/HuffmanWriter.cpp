/*
 * Builds a Huffman tree from byte counts, stores it as a node table, and packs bytes with the
 * codes read from that table. The same nodes must go to HuffmanDictionaryBytes and HuffCompress,
 * or the data will not match its dictionary. In a node, values below 256 are bytes and higher ones
 * are 256 plus a node's index.
 */
#include "tools/writers/HuffmanWriter.h"

#include "tools/writers/ByteWriter.h"

#include <array>
#include <functional>
#include <queue>
#include <tuple>

namespace velmora {

HuffmanNodes BuildHuffmanDictionary(const std::vector<std::span<const std::uint8_t>>& data) {
    std::array<std::uint64_t, 256> counts{};
    for (const auto& part : data)
        for (const std::uint8_t b : part)
            ++counts[b];
    // Entries: (weight, order, value); order breaks ties so the result is
    // the same on every run. Values below 256 are leaves, from 256 nodes.
    using Entry = std::tuple<std::uint64_t, int, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    int order = 0;
    // Bytes that never occur are queued too, with weight 0, so each byte value gets a code and
    // even empty input yields a full table.
    for (int b = 0; b < 256; ++b)
        queue.emplace(counts[static_cast<std::size_t>(b)], order++, b);
    HuffmanNodes nodes{};
    int next = 0;
    while (queue.size() > 1) {
        const auto [w0, o0, v0] = queue.top();
        queue.pop();
        const auto [w1, o1, v1] = queue.top();
        queue.pop();
        // The lighter entry goes to bit 0, the next to bit 1; on equal weights the one queued
        // earlier comes first.
        nodes[static_cast<std::size_t>(next)] = {static_cast<std::uint16_t>(v0),
                                                 static_cast<std::uint16_t>(v1)};
        queue.emplace(w0 + w1, order++, 256 + next);
        ++next;
    }
    // 256 leaves make 255 inner nodes, so the root is node 254, the head.
    return nodes;
}

std::vector<std::uint8_t> HuffmanDictionaryBytes(const HuffmanNodes& nodes) {
    ByteWriter out;
    for (const HuffmanNode& node : nodes) {
        out.U16(node.Bit0);
        out.U16(node.Bit1);
    }
    return out.Take();
}

std::vector<std::uint8_t> HuffCompress(std::span<const std::uint8_t> data,
                                       const HuffmanNodes& nodes) {
    // Codes from the head down: the path of bits to each leaf.
    std::array<std::vector<bool>, 256> codes;
    std::vector<std::pair<int, std::vector<bool>>> pending{{kHuffmanHeadNode, {}}};
    while (!pending.empty()) {
        auto [node, path] = pending.back();
        pending.pop_back();
        const HuffmanNode& current = nodes[static_cast<std::size_t>(node)];
        for (int bit = 0; bit < 2; ++bit) {
            const int value = bit == 0 ? current.Bit0 : current.Bit1;
            std::vector<bool> code = path;
            code.push_back(bit == 1);
            if (value < 256)
                codes[static_cast<std::size_t>(value)] = code;
            else
                pending.emplace_back(value - 256, code);
        }
    }
    std::vector<std::uint8_t> out;
    // Bits fill each byte from the lowest up: the code 1, 1, 0 at the start of a byte gives 0x03.
    unsigned mask = 1;
    std::uint8_t current = 0;
    for (const std::uint8_t b : data) {
        const auto& code = codes[b];
        if (code.empty())
            throw WriterError("Huffman dictionary has no code for byte " + std::to_string(b));
        for (const bool bit : code) {
            if (bit)
                current = static_cast<std::uint8_t>(current | mask);
            mask <<= 1;
            if (mask == 0x100) {
                out.push_back(current);
                current = 0;
                mask = 1;
            }
        }
    }
    // The last byte is padded with zero bits. These can look like codes, so a reader must know the
    // expanded length.
    if (mask != 1)
        out.push_back(current);
    return out;
}

} // namespace velmora
