// Helpers for the chip tests and the benchmark: a private chip record, IMF and
// sound-effect replay straight onto a chip, the audio chunks of a real data
// set, and level measurements.
#pragma once

#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "tonemill/FmChip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

using Samples = std::vector<std::int16_t>;
using Bytes = std::vector<std::uint8_t>;

// A chip of its own, in the power-on state the library's chips start from.
inline std::unique_ptr<tonemill::FmChip> NewChip() {
    tonemill::BuildTables();
    auto chip = std::make_unique<tonemill::FmChip>();
    tonemill::InitChip(*chip, tonemill::kMasterClock, tonemill::kOutputRate);
    tonemill::ResetChip(*chip);
    return chip;
}

enum class Path { Fast, Plain };

inline void Render(tonemill::FmChip& chip, Samples& out, int count, Path path) {
    std::vector<std::uint8_t> bytes(2 * static_cast<std::size_t>(count));
    if (path == Path::Fast)
        tonemill::GenerateSamples(chip, bytes.data(), count);
    else
        tonemill::GenerateSamplesPlain(chip, bytes.data(), count);
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
}

inline Samples Render(tonemill::FmChip& chip, int count, Path path = Path::Plain) {
    Samples out;
    Render(chip, out, count, path);
    return out;
}

inline unsigned U16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

// Plays the commands of an IMF block onto the chip for `ticks` ticks of 64
// samples, starting the song again from a cleared chip at its end.
inline Samples ReplayImf(tonemill::FmChip& chip, const Bytes& block, int ticks, Path path) {
    Samples out;
    const std::size_t end = U16(block.data());
    std::size_t read = 2;
    long pending = 0;
    for (int t = 0; t < ticks; ++t) {
        while (pending <= 0) {
            if (read + 3 >= end) {
                read = 2;
                pending = 0;
                tonemill::ClearRegisters(chip);
            }
            tonemill::WriteRegister(chip, block[read], block[read + 1]);
            pending += U16(&block[read + 2]);
            read += 4;
        }
        --pending;
        Render(chip, out, 64, path);
    }
    return out;
}

// An AdLib sound effect played note by note onto channel 0.
inline Samples ReplaySound(tonemill::FmChip& chip, const Bytes& sound, Path path) {
    Samples out;
    tonemill::ClearRegisters(chip);
    const int regs[10] = {0x20, 0x23, 0x40, 0x43, 0x60, 0x63, 0x80, 0x83, 0xE0, 0xE3};
    for (int i = 0; i < 10; ++i)
        tonemill::WriteRegister(chip, regs[i], sound[6 + i]);
    const std::uint32_t notes = U16(&sound[0]) | (U16(&sound[2]) << 16);
    for (std::uint32_t i = 0; i < notes; ++i) {
        const int note = sound[23 + i];
        if (note == 0) {
            tonemill::WriteRegister(chip, 0xB0, 0);
        } else {
            tonemill::WriteRegister(chip, 0xA0, note);
            tonemill::WriteRegister(chip, 0xB0, ((sound[22] & 7) | 8) << 2);
        }
        Render(chip, out, 320, path);
    }
    return out;
}

// The audio chunks of a data set, read by the game's own chunk reader.
struct AudioSet {
    std::vector<Bytes> chunks; // as long as the lengths the reader reports
    int numSounds = 0;         // sounds in each of the three groups
    int firstMusicChunk = 0;
};

inline AudioSet ReadAudioSet(const std::string& folder) {
    AudioSet set;
    if (!LoadDataPath(folder, "") || !InitializeAUDIOT())
        return set;
    const AudioChunkState& audio = AudioChunks();
    for (int i = 0; i < audio.AudioChunkCount; ++i) {
        AudioChunk chunk;
        if (audio.AudioOffsets[static_cast<std::size_t>(i)] < 0 || !LoadAUDIOTChunk(i, chunk)) {
            set.chunks.emplace_back();
            continue;
        }
        const auto length = std::min(chunk.Bytes.size(), static_cast<std::size_t>(chunk.Length));
        set.chunks.emplace_back(chunk.Bytes.begin(),
                                chunk.Bytes.begin() + static_cast<std::ptrdiff_t>(length));
    }
    set.numSounds = audio.NumSounds;
    set.firstMusicChunk = audio.FirstMusicChunk;
    ReleaseAudioT();
    return set;
}

// The songs that hold commands (the shareware set keeps empty placeholders).
inline std::vector<Bytes> RealSongs(const AudioSet& set) {
    std::vector<Bytes> songs;
    for (std::size_t i = static_cast<std::size_t>(set.firstMusicChunk); i < set.chunks.size(); ++i)
        if (set.chunks[i].size() > 64 && U16(set.chunks[i].data()) > 64)
            songs.push_back(set.chunks[i]);
    return songs;
}

inline int Peak(const Samples& s, std::size_t from = 0, std::size_t to = ~std::size_t{0}) {
    int peak = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

inline double Decibels(double a, double b) { return 20.0 * std::log10(a / b); }

} // namespace velmora::test
