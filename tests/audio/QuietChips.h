// Brings tonemill's two chips to silence. A chip carries its operators'
// envelopes and phases from one conversion into the next (key-off only
// releases, at the release rate the registers last held), so two renderings
// of the same song or sound are alike only when both start from a silent chip.
#pragma once

#include "audio/TonemillLibrary.h"

#include <cstdint>
#include <vector>

namespace velmora::test {

// Every operator to the fastest release and every voice keyed off, then a
// fifth of a second of rendering.
inline void QuietMusicChip() {
    std::vector<std::uint8_t> song = {0, 0};
    auto command = [&song](int reg, int value, int delay) {
        song.insert(song.end(), {static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value),
                                 static_cast<std::uint8_t>(delay), 0});
    };
    for (int reg = 0x80; reg <= 0x95; ++reg)
        command(reg, 0x0F, 0);
    for (int reg = 0xB0; reg <= 0xB8; ++reg)
        command(reg, 0x00, 0);
    command(0xBD, 0x00, 138);
    song[0] = static_cast<std::uint8_t>(song.size());
    song[1] = static_cast<std::uint8_t>(song.size() >> 8);
    Tonemill().StartConversion(song.data());
    std::vector<std::uint8_t> area(32768);
    std::int32_t count = static_cast<std::int32_t>(area.size());
    Tonemill().GetNextIMFBuffer(area.data(), &count, 0);
    Tonemill().StopConversion();
}

// The sound-effect voice to the fastest release, keyed off for 100 notes.
inline void QuietEffectChip() {
    std::vector<std::uint8_t> sound(23 + 100, 0);
    sound[0] = 100;
    sound[12] = 0x0F; // modulator sustain/release
    sound[13] = 0x0F; // carrier sustain/release
    std::vector<std::uint8_t> area(
        static_cast<std::size_t>(Tonemill().CalcSoundWAVSize(sound.data())));
    Tonemill().ConvertSoundToWAV(sound.data(), area.data());
}

} // namespace velmora::test
