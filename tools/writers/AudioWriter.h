// Writes audio chunk files: AUDIOHED offsets and AUDIOT chunks, optionally
// Huffman-compressed with an AUDIODCT dictionary (EGA sets).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

struct AudioContent {
    // One entry per chunk; nullopt writes a sparse chunk (offset -1).
    std::vector<std::optional<std::vector<std::uint8_t>>> Chunks;
    // Compress every non-empty chunk (expanded length, then Huffman data)
    // with a dictionary built from the chunks.
    bool Huffman = false;
};

struct AudioFiles {
    std::vector<std::uint8_t> Header;     // AUDIOHED
    std::vector<std::uint8_t> Data;       // AUDIOT
    std::vector<std::uint8_t> Dictionary; // AUDIODCT; empty without Huffman
};

AudioFiles WriteAudioFiles(const AudioContent& content);

} // namespace velmora
