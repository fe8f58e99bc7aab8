// The FM chip: its tables, its register map and the sound it makes.
#include "tests/tonemill/ChipTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velmora {
namespace {

using namespace tonemill;
using test::Decibels;
using test::NewChip;
using test::Peak;
using test::Render;
using test::Samples;

// Checks the FM chip at three depths: the shared lookup tables, the fields that a register write
// changes, and the samples that come out. The register tests take a private chip from NewChip,
// write to it and read its operators directly. Several sound tests describe a voice in SineVoice,
// let KeyVoice turn it into register writes and PlayVoice render it, then measure pitch, level or
// fall time. NewChip builds the tables and resets the chip, so one measurement cannot inherit
// phase or envelope from another.
TEST(ChipTables, SpotValues) {
    // No chip is made in this test, so the tables NewChip would have filled must be built here.
    BuildTables();
    // Steps 0 to 14 lie 16 units apart (14 * 16 = 224), but step 15 jumps to 31 * 16 = 496, far
    // below the rest.
    EXPECT_EQ(SustainLevelTable[15], 496u);
    EXPECT_EQ(SustainLevelTable[14], 224u);
    // The lowest index bit is the sign, so entries 0 and 1 are one magnitude. That leaves 256
    // magnitudes for each halving: index 512 gives 4084 / 2 = 2042.
    EXPECT_EQ(LevelTable[0], 4084);
    EXPECT_EQ(LevelTable[1], -4084);
    EXPECT_EQ(LevelTable[512], 2042); // one factor of two down
    EXPECT_EQ(LevelTable[kLevelTableSize - 1], -1);
    // Waveform entries use the same sign bit: 4274 and 4275 are equal attenuation with opposite
    // signs. The absolute sine therefore ends on 4274 where the plain sine ends on 4275.
    EXPECT_EQ(WaveformTable[0], 4274u);    // sine just after zero, positive
    EXPECT_EQ(WaveformTable[256], 0u);     // the crest: no attenuation
    EXPECT_EQ(WaveformTable[1023], 4275u); // just before zero, negative
    EXPECT_EQ(WaveformTable[1024 + 512], kSilentEntry);      // half sine: silent half
    EXPECT_EQ(WaveformTable[2048 + 1023], 4274u);            // absolute sine
    EXPECT_EQ(WaveformTable[4 * 1024 - 1], kSilentEntry);    // quarter sine
}

TEST(ChipTables, FrequencyBaseAndStepsAtTheAdLibClock) {
    const auto chip = NewChip();
    // Chip samples per output sample: 49716 / 44100 is about 1.1273.
    EXPECT_NEAR(chip->frequencyBase, 1.12734, 1e-5);
    // The steps are fixed point with 16 fraction bits: 1.12734 * 65536 truncates to 73881. The
    // tremolo step is four times that and the vibrato step a quarter, each truncated from the
    // unrounded product.
    EXPECT_EQ(chip->eg_clockStep, 73881u);
    EXPECT_EQ(chip->noiseStep, 73881u);
    EXPECT_EQ(chip->amStep, 295526u);
    EXPECT_EQ(chip->vibratoStep, 18470u);
    EXPECT_EQ(chip->frequencyTable[0], 0u);
    // F-number times frequencyBase times 4096: 580 * 1.12734 * 4096 is about 2678200, and the
    // unrounded base gives the exact entry.
    EXPECT_EQ(chip->frequencyTable[580], 2678210u);
    EXPECT_EQ(chip->frequencyTable[1023], 4723808u);
}

TEST(ChipRegisters, MapQuirks) {
    const auto chip = NewChip();
    // 0xD0..0xD8 alias the feedback/connection registers.
    WriteRegister(*chip, 0xD3, 0x0F);
    // Value 0x0F holds feedback 7 above connection bit 1. The shift is feedback plus 7, so 7 gives
    // 14 here and feedback 1 gives 8 below.
    EXPECT_EQ(chip->channels[3].op[0].feedbackShift, 14);
    EXPECT_EQ(chip->channels[3].op[0].connection, 1);
    // Connection 1 adds the modulator straight to the output; connection 0 makes it modulate the
    // phase of the carrier.
    EXPECT_EQ(chip->channels[3].op[0].modulatorDestination, &Scratch.sample);
    WriteRegister(*chip, 0xC3, 0x02);
    EXPECT_EQ(chip->channels[3].op[0].feedbackShift, 8);
    EXPECT_EQ(chip->channels[3].op[0].modulatorDestination, &Scratch.phaseModulation);

    // Waveforms only while register 0x01 enables them.
    WriteRegister(*chip, 0x01, 0x00);
    WriteRegister(*chip, 0xE3, 3);
    // The offset stays at the sine while waveform select is off, so the same value is written
    // again once bit 0x20 is set.
    EXPECT_EQ(chip->channels[0].op[1].waveformOffset, 0u);
    WriteRegister(*chip, 0x01, 0x20);
    WriteRegister(*chip, 0xE3, 3);
    EXPECT_EQ(chip->channels[0].op[1].waveformOffset, 3u * 1024);
    WriteRegister(*chip, 0xF5, 2); // channel 8 carrier
    EXPECT_EQ(chip->channels[8].op[1].waveformOffset, 2u * 1024);

    // Clearing keeps the waveforms and ends with waveform select on.
    ClearRegisters(*chip);
    EXPECT_EQ(chip->channels[0].op[1].waveformOffset, 3u * 1024);
    EXPECT_EQ(chip->waveformSelect, 0x20);

    // Unmapped operator slots and channels above 8 change nothing.
    std::vector<unsigned char> before(sizeof(FmChip));
    // Comparing the whole record as raw bytes catches a stray write to any field, not just the
    // ones a test would think to name.
    std::memcpy(before.data(), chip.get(), sizeof(FmChip));
    // 0x26, 0x47, 0x6E, 0x9F and 0xFF fall into gaps of the operator map (slots 6, 7, 14 and 31);
    // 0xA9, 0xBE and 0xCF address channels 9, 14 and 15.
    for (int reg : {0x26, 0x47, 0x6E, 0x9F, 0xA9, 0xBE, 0xCF, 0xFF})
        WriteRegister(*chip, reg, 0xFF);
    EXPECT_EQ(std::memcmp(before.data(), chip.get(), sizeof(FmChip)), 0);
}

TEST(ChipRegisters, ChannelAndRhythmKeysHoldTheOperatorTogether) {
    const auto chip = NewChip();
    FmOperator& drum = chip->channels[6].op[0];
    WriteRegister(*chip, 0xB6, 0x20); // channel key
    EXPECT_EQ(drum.eg_state, EnvelopeAttack);
    // A marker value: a restarted attack would set the phase back to 0, so finding it intact
    // proves the second key did not retrigger.
    drum.pg_counter = 12345;
    WriteRegister(*chip, 0xBD, 0x30); // bass drum key as well: no new attack
    // Each key source owns one bit, and 3 means both are down. The operator is released only when
    // the last bit clears.
    EXPECT_EQ(drum.key, 3u);
    EXPECT_EQ(drum.pg_counter, 12345u);
    WriteRegister(*chip, 0xB6, 0x00); // one key still holds it
    EXPECT_EQ(drum.eg_state, EnvelopeAttack);
    WriteRegister(*chip, 0xBD, 0x00); // leaving rhythm mode releases the drums
    EXPECT_EQ(drum.key, 0u);
    EXPECT_EQ(drum.eg_state, EnvelopeRelease);
    WriteRegister(*chip, 0xB6, 0x20); // a new key starts the phase again
    EXPECT_EQ(drum.pg_counter, 0u);
    EXPECT_EQ(drum.eg_state, EnvelopeAttack);
}

TEST(ChipRegisters, FastestAttackAtHighKeyScaleIsInstant) {
    for (const int block : {0, 7}) {
        const auto chip = NewChip();
        WriteRegister(*chip, 0x63, 0xF0);
        WriteRegister(*chip, 0xA0, 0xFF);
        // Bit 0x20 is the key and the low two bits complete F-number 0x3FF. Only the block differs
        // between the two runs, so any difference comes from key scaling of the rate.
        WriteRegister(*chip, 0xB0, 0x23 | (block << 2));
        // The envelope step of 73881 is more than 65536, so the very first sample already advances
        // the envelope once.
        Render(*chip, 1); // one envelope tick
        const FmOperator& carrier = chip->channels[0].op[1];
        if (block == 7) {
            EXPECT_EQ(carrier.eg_attenuation, 0);
            EXPECT_EQ(carrier.eg_state, EnvelopeDecay);
        } else {
            EXPECT_EQ(carrier.eg_attenuation, 255) << "halved by the fastest ordinary rate";
        }
    }
}

TEST(ChipRegisters, WriteRegisterAlwaysReturnsZero) {
    const auto chip = NewChip();
    for (int reg = 0; reg < 256; ++reg)
        for (int value = 0; value < 256; value += 15)
            ASSERT_EQ(WriteRegister(*chip, reg, value), 0) << reg << " " << value;
}

// Channel 0 with a silent modulator (attack rate 0 never starts) and a sine
// carrier that attacks at once and holds.
struct SineVoice {
    // 580 in block 4 is 580 * 49716 / 65536 = 439.99 Hz, about 100 output samples per period.
    // SamplesToFall relies on that period.
    int fnum = 580;
    int block = 4;
    int totalLevel = 0;
    int ksl = 0;
    int decay = 0;
    int sustain = 0;
    int release = 0;
    // The bit for register 0x23 that makes the envelope hold at the sustain level while the key is
    // down; 0 lets it fall on at the release rate.
    int sustainType = 0x20;
};

void KeyVoice(FmChip& chip, const SineVoice& v) {
    WriteRegister(chip, 0x01, 0x20);
    WriteRegister(chip, 0x20, 0x01);
    // Total level 0x3F and attack rate 0 keep the modulator from bending the carrier, which leaves
    // a pure sine.
    WriteRegister(chip, 0x40, 0x3F);
    WriteRegister(chip, 0x60, 0x00);
    WriteRegister(chip, 0x23, v.sustainType | 0x01);
    WriteRegister(chip, 0x43, (v.ksl << 6) | v.totalLevel);
    WriteRegister(chip, 0x63, 0xF0 | v.decay);
    WriteRegister(chip, 0x83, (v.sustain << 4) | v.release);
    WriteRegister(chip, 0xA0, v.fnum & 0xFF);
    // Must come last, because it carries the key bit and the attack should find the whole
    // instrument in place. F-number 580 is 0x244, so 0xA0 gets 0x44 and this register 0x20 | 0x10
    // | 2 = 0x32.
    WriteRegister(chip, 0xB0, 0x20 | (v.block << 2) | (v.fnum >> 8));
}

Samples PlayVoice(const SineVoice& v, int samples) {
    const auto chip = NewChip();
    KeyVoice(*chip, v);
    return Render(*chip, samples);
}

// Mean frequency from upward zero crossings, interpolated between samples.
double MeasuredPitch(const Samples& s, std::size_t skip) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = skip + 1; i < s.size(); ++i) {
        // Strictly below zero, then zero or above: a sample of exactly 0 counts once, and the
        // divisor in the interpolation cannot be 0.
        if (s[i - 1] < 0 && s[i] >= 0) {
            // From -300 to 100 the line crosses zero at 300 / 400, three quarters of the way to
            // sample i.
            const double t = (i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    // N crossings enclose N - 1 periods. Fewer than two give no period to measure, so the result
    // is 0.
    return crossings < 2 ? 0.0 : (crossings - 1) / (last - first) * kOutputRate;
}

TEST(ChipSound, SineVoiceSoundsAtTheFNumberPitch) {
    struct Case {
        int fnum, block;
    };
    for (const Case c : {Case{580, 4}, Case{290, 5}, Case{345, 3}, Case{1023, 6}, Case{600, 2}}) {
        SineVoice v;
        v.fnum = c.fnum;
        v.block = c.block;
        // Each block doubles the pitch, so 290 in block 5 must sound the same 439.99 Hz as 580 in
        // block 4.
        const double expected = c.fnum * 49716.0 / std::pow(2.0, 20 - c.block);
        const double measured = MeasuredPitch(PlayVoice(v, kOutputRate), 1000);
        const double cents = 1200.0 * std::log2(measured / expected);
        EXPECT_NEAR(cents, 0.0, 2.0) << "F-number " << c.fnum << " block " << c.block;
    }
    // A4.
    const double a4 = MeasuredPitch(PlayVoice(SineVoice{}, kOutputRate), 1000);
    EXPECT_NEAR(1200.0 * std::log2(a4 / 440.0), 0.0, 3.0) << a4;
}

TEST(ChipSound, TotalLevelStepsAreThreeQuartersOfADecibel) {
    const int full = Peak(PlayVoice(SineVoice{}, 4000), 2000);
    // The loudest entry of LevelTable, so a single voice at total level 0 loses nothing on its way
    // to the output.
    EXPECT_EQ(full, 4084);
    for (int tl : {1, 8, 20, 40}) {
        SineVoice v;
        v.totalLevel = tl;
        EXPECT_NEAR(Decibels(full, Peak(PlayVoice(v, 4000), 2000)), 0.75 * tl, 0.2) << "TL " << tl;
    }
}

TEST(ChipSound, KeyScaleLevelAttenuatesPerOctaveAsTheYM3812) {
    // dB per octave for KSL 0..3.
    const double perOctave[4] = {0.0, 3.0, 1.5, 6.0};
    for (int ksl = 0; ksl < 4; ++ksl) {
        SineVoice low, high;
        // The same F-number in neighbouring blocks is exactly one octave apart, so the difference
        // of the peaks is the slope itself. Setting 1 is steeper than setting 2, as the table
        // above shows.
        low.fnum = high.fnum = 0x3FF;
        low.block = 4;
        high.block = 5;
        low.ksl = high.ksl = ksl;
        const int lowPeak = Peak(PlayVoice(low, 4000), 2000);
        const int highPeak = Peak(PlayVoice(high, 4000), 2000);
        EXPECT_NEAR(Decibels(lowPeak, highPeak), perOctave[ksl], 0.1) << "KSL " << ksl;
    }
}

// Samples until the 64-sample block peak first falls below drop dB under the start.
int SamplesToFall(const Samples& s, double drop, std::size_t from) {
    const int start = Peak(s, from, from + 256);
    // At the default pitch a crest, up or down, comes every 50 samples or so. A block of 64
    // therefore always contains one, and its peak follows the envelope instead of the wave.
    for (std::size_t i = from; i + 64 <= s.size(); i += 64)
        if (Decibels(start, Peak(s, i, i + 64)) >= drop)
            return static_cast<int>(i - from);
    return -1;
}

TEST(ChipSound, EachDecayRateStepDoublesTheSpeed) {
    int previous = 0;
    for (int dr = 4; dr <= 8; ++dr) {
        SineVoice v;
        v.decay = dr;
        // The lowest sustain level lies far beyond the 24 dB measured, so the whole fall happens
        // in the decay stage.
        v.sustain = 15;
        v.sustainType = 0;
        const int t = SamplesToFall(PlayVoice(v, 3 * kOutputRate), 24.0, 100);
        ASSERT_GT(t, 0) << "DR " << dr;
        if (previous != 0) {
            // Times are multiples of 64 samples, which is why the ratio gets some room around 2.
            EXPECT_NEAR(double(previous) / t, 2.0, 0.15) << "DR " << dr;
        }
        previous = t;
    }
}

TEST(ChipSound, SustainLevelHoldsThreeDecibelsPerStep) {
    const int full = Peak(PlayVoice(SineVoice{}, 4000), 2000);
    for (int sl : {1, 4, 10}) {
        SineVoice v;
        v.decay = 12;
        v.sustain = sl;
        const Samples s = PlayVoice(v, kOutputRate);
        EXPECT_NEAR(Decibels(full, Peak(s, 30000)), 3.0 * sl, 0.2) << "SL " << sl;
        EXPECT_EQ(Peak(s, 30000, 35000), Peak(s, 40000)) << "the level holds";
    }
}

TEST(ChipSound, KeyOffReleasesToSilence) {
    SineVoice v;
    v.release = 8;
    const auto chip = NewChip();
    KeyVoice(*chip, v);
    const Samples held = Render(*chip, 8000);
    EXPECT_EQ(Peak(held, 4000), 4084);
    // Block and upper F-number bits are written again without 0x20, so the pitch stays the same
    // while the voice fades.
    WriteRegister(*chip, 0xB0, (v.block << 2) | (v.fnum >> 8)); // key off
    const Samples released = Render(*chip, kOutputRate);
    EXPECT_GT(Peak(released, 0, 64), 3000) << "the release starts from the held level";
    EXPECT_LT(Peak(released, 4000, 4064), Peak(released, 0, 64));
    EXPECT_EQ(Peak(released, kOutputRate / 2), 0);
    EXPECT_EQ(chip->channels[0].op[1].eg_state, EnvelopeOff);
}

TEST(ChipSound, AttackRateZeroNeverSounds) {
    const auto chip = NewChip();
    WriteRegister(*chip, 0xA0, 0x44);
    // Keys the channel with block 4 and F-number 0x244 but no instrument, so the attack rate is
    // still the 0 left by the reset.
    WriteRegister(*chip, 0xB0, 0x32);
    EXPECT_EQ(Peak(Render(*chip, 4000)), 0);
    EXPECT_EQ(chip->channels[0].op[1].eg_attenuation, kMaxAttenuation);
}

TEST(ChipSound, ClearedVoiceStaysWhereItWas) {
    const auto chip = NewChip();
    KeyVoice(*chip, SineVoice{});
    Render(*chip, 2000);
    ClearRegisters(*chip);
    const std::int32_t attenuation = chip->channels[0].op[1].eg_attenuation;
    const std::uint32_t phase = chip->channels[0].op[1].pg_counter;
    Render(*chip, 5000);
    EXPECT_EQ(chip->channels[0].op[1].eg_state, EnvelopeRelease);
    // Release rate 0 cannot move the envelope and F-number 0 cannot move the phase, so the voice
    // stays in release without ever reaching EnvelopeOff.
    EXPECT_EQ(chip->channels[0].op[1].eg_attenuation, attenuation);
    EXPECT_EQ(chip->channels[0].op[1].pg_counter, phase);
}

TEST(ChipSound, SumIsClampedToSixteenBits) {
    const auto chip = NewChip();
    for (int c = 0; c < 9; ++c) {
        // Operator slots come in groups of three with a gap: channel 4 gives 8 + 1 = 9, and its
        // carrier sits three further on, at 12.
        const int slot = (c / 3) * 8 + c % 3;
        for (int s : {slot, slot + 3}) {
            WriteRegister(*chip, 0x20 + s, 0x21);
            WriteRegister(*chip, 0x40 + s, 0x00);
            WriteRegister(*chip, 0x60 + s, 0xF0);
        }
        WriteRegister(*chip, 0xC0 + c, 0x01); // additive: both operators heard
        WriteRegister(*chip, 0xA0 + c, 0x44);
    }
    for (int c = 0; c < 9; ++c)
        WriteRegister(*chip, 0xB0 + c, 0x31);
    const Samples s = Render(*chip, 4000);
    // Eighteen operators in phase at 4084 would reach 73512, well past both limits of a 16-bit
    // sample.
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), 32767);
    EXPECT_EQ(*std::min_element(s.begin(), s.end()), -32768);
}

TEST(ChipSound, BassDrumWithConnectionOneHearsOnlyItsCarrier) {
    auto drum = [](int modulatorAttack) {
        const auto chip = NewChip();
        WriteRegister(*chip, 0x30, 0x01);
        WriteRegister(*chip, 0x50, 0x00);
        WriteRegister(*chip, 0x70, modulatorAttack);
        WriteRegister(*chip, 0x33, 0x21);
        WriteRegister(*chip, 0x53, 0x00);
        WriteRegister(*chip, 0x73, 0xF0);
        WriteRegister(*chip, 0xC6, 0x01);
        WriteRegister(*chip, 0xA6, 0x44);
        // Block and F-number without the key bit: the drum is struck by register 0xBD alone.
        WriteRegister(*chip, 0xB6, 0x11);
        WriteRegister(*chip, 0xBD, 0x30);
        return Render(*chip, 4000);
    };
    const Samples loudModulator = drum(0xF0);
    EXPECT_EQ(loudModulator, drum(0x00)); // attack rate 0: a silent modulator
    EXPECT_EQ(Peak(loudModulator, 2000), 2 * 4084) << "the drum voice is doubled";
}

} // namespace
} // namespace velmora
