// Sound effects synthesised for the demo sets in the three forms the audio
// readers take: digitised PCM (unsigned 8-bit, 7042 Hz), AdLib instrument
// effects (a 23-byte header, then one frequency byte per note) and
// PC-speaker effects (one divisor byte per note).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::demo {

enum class Timbre { Square, Noise, Thud, Bell, Buzz, Voice };

// One effect: a pitch glide with an envelope. Pitches in Hz.
struct SoundRecipe {
    std::string Name;
    Timbre Kind = Timbre::Square;
    double StartHz = 440;
    double EndHz = 440;
    int Milliseconds = 200;
    double Vibrato = 0;   // depth as a fraction of the pitch
    int Priority = 10;
    int Repeats = 1;      // the glide runs this many times in the duration
};

inline constexpr int kDigitisedRate = 7042;

std::vector<std::uint8_t> SynthesisePcm(const SoundRecipe& recipe);
std::vector<std::uint8_t> AdLibSoundChunk(const SoundRecipe& recipe);
std::vector<std::uint8_t> PcSpeakerChunk(const SoundRecipe& recipe);

// The demo's sound list, in audio-chunk order (sound n is chunk n, its AdLib
// version chunk count + n).
std::vector<SoundRecipe> DemoSoundRecipes();
int DemoSoundIndex(const std::string& name); // throws for an unknown name

} // namespace velmora::demo
