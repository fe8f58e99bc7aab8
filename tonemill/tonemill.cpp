// The conversion interface: IMF songs stream through the music chip, AdLib
// sound effects render in one go through the effect chip.
#include "tonemill/tonemill.h"

#include "tonemill/FmChip.h"

#include <algorithm>

namespace {

using namespace velmora::tonemill;

constexpr int kSamplesPerTick = 64;           // 689.0625 IMF ticks per second
constexpr int kBytesPerTick = 2 * kSamplesPerTick;
constexpr int kTicksPerNote = 5;              // 320 samples per sound-effect note byte
constexpr std::int32_t kBytesPerNote = kTicksPerNote * kBytesPerTick;
// The sizes saturate here, the largest whole number of 128-byte blocks that
// fits the 32-bit result: no song or sound effect of the games comes near.
constexpr std::int32_t kMaxSizeResult = 0x7FFFFF80;

std::uint32_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

std::uint32_t ReadU32(const std::uint8_t* p) {
    return ReadU16(p) | (ReadU16(p + 2) << 16);
}

struct Conversion {
    std::int32_t active;
    const std::uint8_t* start;
    const std::uint8_t* read; // next command
    const std::uint8_t* end;  // start + L
    std::int32_t pendingDelay; // ticks still to render before the next command
};
Conversion conversion;

// A command is whole only when all four of its bytes lie before the end.
bool WholeCommandAt(const std::uint8_t* p) { return p + 3 < conversion.end; }

std::int32_t Offset(const std::uint8_t* p) { return static_cast<std::int32_t>(p - conversion.start); }

} // namespace

TONEMILL_EXPORT std::int32_t StartConversion(const std::uint8_t* imfBlock) {
    if (conversion.active != 0)
        StopConversion();
    if (StartOPL() == 0)
        return 1;
    ClearRegisters(MusicChip);
    conversion.start = imfBlock;
    conversion.pendingDelay = 0;
    conversion.read = imfBlock + 2;
    conversion.end = imfBlock + ReadU16(imfBlock);
    conversion.active = 1;
    return 0;
}

TONEMILL_EXPORT std::int32_t StopConversion() {
    if (conversion.active != 0) {
        ClearRegisters(MusicChip);
        conversion.active = 0;
    }
    return 0;
}

TONEMILL_EXPORT std::int32_t GetNextIMFBuffer(std::uint8_t* destination, std::int32_t* count,
                                              std::int32_t loop) {
    if (conversion.active == 0) {
        *count = 0;
        return 0;
    }
    const std::int32_t capacity = *count;
    std::int32_t written = 0;
    // Set on each restart; a song without any delay would otherwise loop for ever.
    bool renderedSinceRestart = true;
    do {
        while (conversion.pendingDelay <= 0) {
            if (!WholeCommandAt(conversion.read)) {
                if (loop == 0 || !renderedSinceRestart) {
                    *count = written;
                    return Offset(conversion.end);
                }
                conversion.pendingDelay = 0;
                conversion.read = conversion.start + 2;
                ClearRegisters(MusicChip);
                renderedSinceRestart = false;
                continue;
            }
            const std::uint8_t* command = conversion.read;
            conversion.read += 4;
            conversion.pendingDelay += static_cast<std::int32_t>(ReadU16(command + 2));
            WriteRegister(MusicChip, command[0], command[1]);
        }
        conversion.pendingDelay -= 1;
        GenerateSamples(MusicChip, destination + written, kSamplesPerTick);
        written += kBytesPerTick;
        renderedSinceRestart = true;
    } while (conversion.read < conversion.end && written < capacity);
    *count = written;
    return Offset(conversion.read);
}

TONEMILL_EXPORT std::int32_t CalcWAVSize() {
    if (conversion.active == 0)
        return 0;
    // A damaged song's delays can add up to far more than 32 bits hold.
    std::int64_t size = 0;
    for (const std::uint8_t* p = conversion.start + 2; WholeCommandAt(p); p += 4) {
        size += static_cast<std::int64_t>(ReadU16(p + 2)) * kBytesPerTick;
        if (size >= kMaxSizeResult)
            return kMaxSizeResult;
    }
    return static_cast<std::int32_t>(size);
}

TONEMILL_EXPORT std::int32_t CalcSoundWAVSize(const std::uint8_t* sound) {
    const std::int64_t size = static_cast<std::int64_t>(ReadU32(sound)) * kBytesPerNote;
    return static_cast<std::int32_t>(std::min<std::int64_t>(size, kMaxSizeResult));
}

TONEMILL_EXPORT std::int32_t ConvertSoundToWAV(const std::uint8_t* sound,
                                               std::uint8_t* destination) {
    if (StartOPL() == 0)
        return -1;
    ClearRegisters(EffectChip);
    // The instrument: both operators of channel 0. Register 0xC0 is left at 0,
    // so the channel keeps frequency modulation without feedback.
    static constexpr int kInstrumentRegisters[10] = {0x20, 0x23, 0x40, 0x43, 0x60,
                                                     0x63, 0x80, 0x83, 0xE0, 0xE3};
    for (int i = 0; i < 10; ++i)
        WriteRegister(EffectChip, kInstrumentRegisters[i], sound[6 + i]);
    const int key = ((sound[22] & 7) | 8) << 2;
    const std::uint32_t notes = ReadU32(sound);
    const std::uint8_t* note = sound + 23;
    for (std::uint32_t i = 0; i < notes; ++i) {
        // A repeated note is not keyed again: the envelope goes on.
        if (note[i] == 0) {
            WriteRegister(EffectChip, 0xB0, 0);
        } else {
            WriteRegister(EffectChip, 0xA0, note[i]);
            WriteRegister(EffectChip, 0xB0, key);
        }
        for (int t = 0; t < kTicksPerNote; ++t) {
            GenerateSamples(EffectChip, destination, kSamplesPerTick);
            destination += kBytesPerTick;
        }
    }
    return 0;
}
