// Writes page files (walls column by column, sprites as posts, digitised
// sounds in 4096-byte pages with their sound information chunk) and the extra
// sound file AUDIOMUS.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

struct PageFileContent {
    int WallSize = 64; // 64 or 128; sprites are the same size
    // Row by row, WallSize squared bytes; an empty vector writes an empty chunk.
    std::vector<std::vector<std::uint8_t>> Walls;
    // Row by row with 255 transparent; an empty vector writes an empty chunk.
    std::vector<std::vector<std::uint8_t>> Sprites;
    // Unsigned 8-bit samples; an empty sound is listed with length 0xFFFF.
    std::vector<std::vector<std::uint8_t>> Sounds;
    // Entries with start page -1 after the real ones (not in use).
    int UnusedSoundEntries = 0;
    // False leaves out the sound information chunk (FirstSoundPage = PageCount).
    bool WithSoundInfo = true;
};

std::vector<std::uint8_t> WritePageFile(const PageFileContent& content);

// One sprite as its chunk: left and right columns, column offsets, pixel bytes
// and the post lists.
std::vector<std::uint8_t> EncodeSprite(const std::vector<std::uint8_t>& pixels, int size);

struct ExtraSoundContent {
    std::vector<std::vector<std::uint8_t>> Sounds;
    // The 8-byte entry form (start page, 2 ignored bytes, 32-bit length)
    // instead of the page file's 4-byte form.
    bool LongEntries = false;
};

// AUDIOMUS: sound pages, its sound information chunk, then a 4096-byte
// directory of offsets and lengths at the end.
std::vector<std::uint8_t> WriteExtraSoundFile(const ExtraSoundContent& content);

} // namespace velmora
