/*
 * Turns a recipe of pitch glide, timbre and envelope into three byte forms of one effect. The
 * three builders sample the same pitch curve by a position t that runs from 0 towards 1, so an
 * effect follows one contour in each form. The PCM path runs an oscillator through an envelope,
 * while the AdLib and PC-speaker paths write a header and then one byte per note. The recipe table
 * fixes the sound numbers, and a name lookup turns a name into its place there. No state outlives
 * a call, so equal recipes give equal bytes.
 */
#include "tools/demo/DemoSound.h"

#include "tools/writers/ByteWriter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace velmora::demo {

namespace {

// The pitch at a point of the effect, t in 0..1.
double PitchAt(const SoundRecipe& r, double t) {
    // Wraps t so the glide restarts for each repeat; a count below 1 is treated as 1. With Repeats
    // 3, t = 0.5 gives 1.5, which wraps to 0.5, halfway through the second glide.
    const double cycle = std::fmod(t * std::max(r.Repeats, 1), 1.0);
    // The glide is geometric, so equal steps of t are equal musical intervals: 523 to 1047 Hz
    // passes about 740 at the midpoint. StartHz must not be zero, and both ends need the same
    // sign.
    const double hz = r.StartHz * std::pow(r.EndHz / r.StartHz, cycle);
    // Twelve vibrato swings span the whole effect whatever its length, so shorter effects wobble
    // faster.
    return hz * (1.0 + r.Vibrato * std::sin(t * 2 * std::numbers::pi * 12));
}

// A short attack, then a decay; noise-like effects fall away faster.
double EnvelopeAt(const SoundRecipe& r, double t) {
    // Full level is reached at t = 0.025, which is 5 ms into a 200 ms effect; starting from zero
    // avoids a click.
    const double attack = std::min(1.0, t * 40.0);
    // By the end the exponential has fallen to about 0.02, while the straight line still stands at
    // 0.3.
    const double decay = r.Kind == Timbre::Noise || r.Kind == Timbre::Thud ? std::exp(-t * 4.0)
                                                                             : 1.0 - 0.7 * t;
    return attack * decay;
}

} // namespace

std::vector<std::uint8_t> SynthesisePcm(const SoundRecipe& r) {
    // The division truncates: 200 ms gives 1408 samples. A zero length gives an empty result, and
    // the loop that divides by count is then not entered.
    const int count = r.Milliseconds * kDigitisedRate / 1000;
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(count));
    // A fixed seed plus the name's length makes the noise repeatable. It must not be zero, because
    // the xor-shift steps below would then stay at zero.
    std::uint32_t noise = 0x1234567u + static_cast<std::uint32_t>(r.Name.size());
    double phase = 0;
    double held = 0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / count;
        const double hz = PitchAt(r, t);
        // Summing the phase step by step keeps the wave continuous while the pitch glides;
        // computing it from the current pitch times t would distort the glide.
        phase += hz / kDigitisedRate;
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        // Maps the low 16 bits to -1 up to just under 1.
        const double white = (noise & 0xFFFF) / 32768.0 - 1.0;
        double v = 0;
        switch (r.Kind) {
        case Timbre::Square: v = std::fmod(phase, 1.0) < 0.5 ? 0.6 : -0.6; break;
        // The phase is below one step's length just after it wraps, so a new value is taken about
        // once per cycle: at 300 Hz, roughly every 23 samples.
        case Timbre::Noise:
            // Sample-and-hold noise at the pitch: higher pitch, brighter hiss.
            if (std::fmod(phase, 1.0) < hz / kDigitisedRate)
                held = white;
            v = held;
            break;
        case Timbre::Thud: v = std::sin(phase * 2 * std::numbers::pi) * 0.8 + white * 0.2; break;
        case Timbre::Bell:
            v = 0.5 * std::sin(phase * 2 * std::numbers::pi) + 0.3 * std::sin(phase * 2 * std::numbers::pi * 2.76);
            break;
        case Timbre::Buzz: v = (std::fmod(phase, 1.0) * 2.0 - 1.0) * 0.6; break;
        case Timbre::Voice: {
            // A buzzing source through two vowel-like resonances.
            const double saw = std::fmod(phase, 1.0) * 2.0 - 1.0;
            v = 0.4 * saw * (0.6 + 0.4 * std::sin(t * 2 * std::numbers::pi * 700 * t)) + 0.1 * white;
            break;
        }
        }
        v *= EnvelopeAt(r, t);
        // Silence is 128 in unsigned 8-bit. A level of 0.6 gives 200 and -0.6 gives 56; the clamp
        // guards the cast against anything louder.
        samples[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(std::clamp(128.0 + v * 120.0, 0.0, 255.0));
    }
    return samples;
}

namespace {

// The instrument bytes an effect is played with: modulator and carrier of
// 0x20, 0x40, 0x60, 0x80 and 0xE0 in the AdLib chunk's order.
std::array<std::uint8_t, 10> InstrumentOf(Timbre kind) {
    switch (kind) {
    case Timbre::Square: return {0x21, 0x21, 0x1A, 0x00, 0xF4, 0xF3, 0x22, 0x24, 0x02, 0x00};
    case Timbre::Noise: return {0x0F, 0x00, 0x00, 0x00, 0xF8, 0xF6, 0x0F, 0x48, 0x00, 0x00};
    case Timbre::Thud: return {0x01, 0x01, 0x0A, 0x00, 0xF9, 0xF6, 0x47, 0x46, 0x00, 0x00};
    case Timbre::Bell: return {0x07, 0x01, 0x1C, 0x00, 0xF2, 0xF2, 0x35, 0x24, 0x00, 0x00};
    case Timbre::Buzz: return {0x31, 0x21, 0x16, 0x00, 0xF5, 0xF4, 0x13, 0x13, 0x01, 0x00};
    case Timbre::Voice: return {0x22, 0x21, 0x1E, 0x04, 0xC4, 0xD4, 0x35, 0x34, 0x01, 0x00};
    }
    return {};
}

constexpr double kOplClock = 49716.0;
constexpr double kAdLibNotesPerSecond = 44100.0 / 320.0;
constexpr double kPcNotesPerSecond = 140.0;
constexpr double kPitClock = 1193181.0;

} // namespace

std::vector<std::uint8_t> AdLibSoundChunk(const SoundRecipe& r) {
    // At least one note is written, even for a zero length; 700 ms gives 96.
    const int notes = std::max(1, static_cast<int>(std::lround(r.Milliseconds * kAdLibNotesPerSecond / 1000)));
    // One block for the whole effect: the highest that holds the lowest F-number.
    const double top = std::max(r.StartHz, r.EndHz) * (1 + r.Vibrato);
    int block = 0;
    // Each block step halves the F-number, and the smallest block that fits a byte keeps the
    // finest pitch steps. For a steady 440 Hz, block 5 needs 290 and block 6 needs 145, so 6 is
    // chosen. At block 7, pitches above about 1550 Hz are held at 255.
    while (block < 7 && top * std::pow(2.0, 20 - block) / kOplClock > 255)
        ++block;
    ByteWriter out;
    out.U32(static_cast<std::uint32_t>(notes));
    out.U16(static_cast<std::uint32_t>(r.Priority));
    for (const std::uint8_t b : InstrumentOf(r.Kind))
        out.U8(b);
    out.U8(0);  // connection byte (not used by the player)
    out.Zeros(5); // voice, mode and padding
    out.U8(static_cast<std::uint32_t>(block));
    for (int i = 0; i < notes; ++i) {
        const double t = static_cast<double>(i) / notes;
        const double f = PitchAt(r, t) * std::pow(2.0, 20 - block) / kOplClock;
        // The last notes are silent, so the effect ends keyed off.
        const bool off = i >= notes - 1 && notes > 2;
        // Zero means silence here, so sounding notes are kept at 1 or more. Effects of one or two
        // notes skip the silent ending and stay audible.
        out.U8(off ? 0 : static_cast<std::uint32_t>(std::clamp(std::lround(f), 1L, 255L)));
    }
    return out.Take();
}

std::vector<std::uint8_t> PcSpeakerChunk(const SoundRecipe& r) {
    const int notes = std::max(1, static_cast<int>(std::lround(r.Milliseconds * kPcNotesPerSecond / 1000)));
    ByteWriter out;
    out.U32(static_cast<std::uint32_t>(notes));
    out.U16(static_cast<std::uint32_t>(r.Priority));
    for (int i = 0; i < notes; ++i) {
        const double t = static_cast<double>(i) / notes;
        double hz = PitchAt(r, t);
        // The remainder steps through a fixed 13-note pattern, raising the pitch by up to 37
        // percent without a random source.
        if (r.Kind == Timbre::Noise || r.Kind == Timbre::Thud)
            hz *= 1.0 + 0.4 * ((i * 7919) % 13) / 13.0; // a rough, noisy warble
        // The note byte times 60 is the timer divisor.
        const long note = std::lround(kPitClock / hz / 60.0);
        // 440 Hz gives 45. Lower pitches give larger bytes, and those under about 78 Hz are held
        // at 255.
        out.U8(static_cast<std::uint32_t>(std::clamp(note, 1L, 255L)));
    }
    out.U8(0); // a trailing silence, as the games end their effects
    std::vector<std::uint8_t> bytes = out.Take();
    // The count at the front was written before the closing zero, so it is replaced, low byte
    // first, with one that includes it: 8 notes become 9.
    const std::uint32_t total = static_cast<std::uint32_t>(notes + 1);
    for (int b = 0; b < 4; ++b)
        bytes[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(total >> (8 * b));
    return bytes;
}

// Rows that stop after the priority keep Repeats at 1. Inserting or moving a row renumbers the
// sounds after it.
std::vector<SoundRecipe> DemoSoundRecipes() {
    return {
        {"HITWALL", Timbre::Thud, 110, 70, 120, 0, 5},
        {"OPENDOOR", Timbre::Buzz, 90, 160, 450, 0.02, 20},
        {"CLOSEDOOR", Timbre::Buzz, 160, 80, 400, 0.02, 20},
        {"DONOTHING", Timbre::Square, 220, 200, 90, 0, 5},
        {"NOWAY", Timbre::Square, 180, 120, 250, 0, 20},
        {"PUSHWALL", Timbre::Noise, 300, 150, 900, 0, 30},
        {"LEVELDONE", Timbre::Bell, 523, 1047, 700, 0, 60, 3},
        {"PLAYERDEATH", Timbre::Voice, 300, 90, 900, 0.05, 90},
        {"MENUMOVE", Timbre::Square, 880, 990, 60, 0, 5},
        {"MENUCONFIRM", Timbre::Square, 660, 1320, 120, 0, 5},
        {"MENUCANCEL", Timbre::Square, 990, 440, 120, 0, 5},
        {"BONUSTIC", Timbre::Bell, 1200, 1200, 60, 0, 10},
        {"BONUS100", Timbre::Bell, 660, 1320, 600, 0, 40, 4},
        {"BONUSOTHER", Timbre::Bell, 880, 1100, 300, 0, 30},
        {"BONUS0", Timbre::Buzz, 200, 100, 400, 0, 30},
        {"YEAH", Timbre::Voice, 260, 420, 500, 0.04, 50},
        {"ONEUP", Timbre::Bell, 523, 1568, 500, 0, 60, 3},
        {"GETAMMO", Timbre::Square, 600, 900, 150, 0, 25},
        {"GETKEY", Timbre::Bell, 990, 1480, 300, 0, 30},
        {"HEALTH", Timbre::Bell, 440, 880, 250, 0, 25},
        {"TREASURE", Timbre::Bell, 1320, 1760, 300, 0, 30, 2},
        {"GETWEAPON", Timbre::Square, 330, 990, 350, 0, 35},
        {"BATON", Timbre::Noise, 900, 300, 160, 0, 10},
        {"PISTOL", Timbre::Noise, 1800, 200, 250, 0, 40},
        {"REPEATER", Timbre::Noise, 2400, 300, 140, 0, 40},
        {"HALT", Timbre::Voice, 200, 260, 450, 0.06, 50},
        {"ENEMYSHOT", Timbre::Noise, 1500, 180, 250, 0, 40},
        {"ENEMYDEATH", Timbre::Voice, 320, 110, 700, 0.08, 60},
        {"ENEMYDEATH2", Timbre::Voice, 260, 90, 800, 0.1, 60},
        {"TAKEDAMAGE", Timbre::Thud, 160, 60, 200, 0, 35},
        {"STEP", Timbre::Thud, 90, 60, 80, 0, 2},
    };
}

int DemoSoundIndex(const std::string& name) {
    // The list is rebuilt on each call and searched for an exact, case-sensitive match; HITWALL
    // gives 0.
    const std::vector<SoundRecipe> recipes = DemoSoundRecipes();
    for (std::size_t i = 0; i < recipes.size(); ++i)
        if (recipes[i].Name == name)
            return static_cast<int>(i);
    throw std::runtime_error("no demo sound " + name);
}

} // namespace velmora::demo
