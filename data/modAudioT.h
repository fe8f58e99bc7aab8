// The audio chunk file (AUDIOT, or AUDIO in older sets) with its header
// AUDIOHED: PC-speaker sounds, AdLib sounds, digitised-sound placeholders and
// music as numbered chunks. In EGA sets with AUDIODCT the chunks are
// Huffman-compressed.
#pragma once

#include "data/ByteReader.h"
#include "data/modHuffmanExpand.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

struct AudioChunkState {
    std::vector<std::int32_t> AudioOffsets; // 0 .. AudioChunkCount; -1 marks a sparse chunk
    int AudioChunkCount = 0;
    int FirstMusicChunk = 0;
    int MusicCount = 0;
    // Sound n is PC-speaker chunk n, AdLib chunk NumSounds + n, digitised
    // placeholder chunk 2 * NumSounds + n.
    int NumSounds = 0;
    // The header's own final offset, which ends the last chunk: the audio
    // file's length in a whole header; -1 when the header has none.
    std::int64_t HeaderFinalOffset = -1;
    bool HasDictionary = false;
    HuffmanNodes AudioDictionary{};
    std::unique_ptr<DataFile> AudioFile;
};

const AudioChunkState& AudioChunks();

// One chunk as read: the bytes and the length reported for them.
struct AudioChunk {
    std::vector<std::uint8_t> Bytes;
    std::int32_t Length = 0;
};

// Reads the dictionary (EGA sets with AUDIODCT) and the header, opens the file
// and makes its length - 1 the final offset.
bool InitializeAUDIOT();
bool LoadAUDIOTHeader();
namespace modAudioT {
// Reads AUDIODCT when the set has one; otherwise succeeds doing nothing.
bool LoadHuffman();
} // namespace modAudioT
bool LoadAUDIOTChunk(int chunk, AudioChunk& result);
void ReleaseAudioT();

// What is wrong with the loaded header when its last offset is not the audio
// file's length (cut short or damaged: its chunks are not the file's), naming
// both files; empty text when it is whole or nothing is loaded.
std::string AudioHeaderDamage();

// The first music chunk by the tiny-chunk-run rule, over offsets 0 .. count.
int FindFirstMusicChunk(const std::vector<std::int32_t>& offsets, int chunkCount, bool ega);

} // namespace velmora
