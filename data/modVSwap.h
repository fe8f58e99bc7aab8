// The page file of VGA sets (VSWAP or GFXTILES): wall pages, sprite pages and
// digitised-sound pages, plus the optional extra sound file AUDIOMUS whose
// pages and sounds are numbered after the page file's. Walls and sprites come
// out as square pictures of palette indices; sounds as raw 8-bit samples.
#pragma once

#include "data/ByteReader.h"
#include "data/Picture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

// One digitised sound: its first page, counted from FirstSoundPage, and its
// length in bytes.
struct SoundInfo {
    std::int32_t StartPage = 0;
    std::uint32_t Length = 0;
};

// Samples per second of the digitised sounds (unsigned 8-bit mono).
constexpr int kDigitisedSoundRate = 7042;

struct PageFileState {
    int PageCount = 0;
    int FirstSpritePage = 0;
    int FirstSoundPage = 0;
    int FirstExtraPage = 0;  // first chunk of AUDIOMUS (= the page file's count)
    int FirstExtraSound = 0; // first sound of AUDIOMUS
    std::vector<std::int64_t> ChunkOffsets;
    std::vector<std::uint32_t> ChunkLengths;
    int WallSize = 64; // 128 when chunk 0 is 16384 bytes
    int SpriteSize = 64;
    int WallPageCount = 0;
    int SpritePageCount = 0;
    int DigitisedSoundCount = 0; // valid sound numbers are 0 .. count - 1
    std::vector<SoundInfo> SoundInfoTable;
    std::unique_ptr<DataFile> PageFile;
    std::unique_ptr<DataFile> ExtraSoundFile;
};

const PageFileState& PageFile();

// Opens the page file when the data set has one.
bool InitializeVSWAP();
bool LoadSwapFile();
// The chunk's bytes; a one-byte array when it is empty.
std::vector<std::uint8_t> LoadVSWAPChunk(int chunk);
// WallSize x WallSize palette indices, row by row; false for an empty chunk.
bool LoadWall(int chunk, IndexedPicture& picture);
// SpriteSize squared palette indices, row by row, 255 where transparent.
bool LoadSprite(int chunk, IndexedPicture& picture);
// The whole sound's samples; false (no samples) when it is empty.
bool LoadSound(int sound, std::vector<std::uint8_t>& samples);
void ReleasePageFile();

} // namespace velmora
