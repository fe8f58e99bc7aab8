// FmChip: a software model of the AdLib card's two-operator FM synthesis chip
// (Yamaha YM3812, OPL2), driven through the chip's own register map.
//
// Nine channels of two operators, four waveforms, the rhythm section with its
// five percussion voices, the amplitude (tremolo) and vibrato oscillators and
// the 23-bit noise generator. Every per-sample quantity is integer arithmetic
// over tables that are computed once, from floating-point formulas, when the
// first chip is created.
//
// Levels are logarithmic attenuations: an envelope or total-level unit is
// 0.1875 dB (1/32 of a factor of two); LevelTable turns "16 x level + waveform
// entry" into a linear signed value.
//
// Not reentrant: the scratch accumulators of one sample are shared by all
// chips, so only one call may run at a time.
#pragma once

#include <array>
#include <cstdint>

namespace velmora::tonemill {

// --- Tables shared by every chip --------------------------------------------

inline constexpr int kLevelTableSize = 6144;   // 12 factors of two x 256 steps x sign
inline constexpr int kWaveformLength = 1024;   // phase steps per waveform
inline constexpr std::uint32_t kSilentEntry = 6144;

// Linear value for index 2 x attenuation step + sign (attenuation in 1/256 of
// a factor of two). Indexes of 6144 or more are silence.
extern std::int32_t LevelTable[kLevelTableSize];
// Four rows of 1024 phase steps (sine, half sine, absolute sine, quarter
// sine); each entry is a LevelTable index at full volume, or kSilentEntry.
extern std::uint32_t WaveformTable[4 * kWaveformLength];

// Fixed tables of the chip.
extern const std::array<std::int8_t, 32> OperatorMap;       // register & 0x1F -> operator, -1 none
extern const std::array<std::uint8_t, 16> MultiplierTable;   // twice the frequency multiple
extern const std::array<std::uint32_t, 16> SustainLevelTable; // SL -> attenuation
extern const std::array<std::uint32_t, 8 * 16> KeyScaleLevelTable; // block x 16 + F-number >> 6
extern const std::array<std::uint8_t, 4> LevelScalingShiftTable; // KSL -> key-scale level shift
extern const std::array<std::uint8_t, 15 * 8> EnvelopeIncrementTable; // row x 8 + tick phase
extern const std::array<std::uint8_t, 96> RateSelectTable; // rate + key scale -> row x 8
extern const std::array<std::uint8_t, 96> RateShiftTable;  // rate + key scale -> tick divider
extern const std::array<std::uint8_t, 210> AmplitudeTable; // tremolo waveform
extern const std::array<std::int8_t, 8 * 16> VibratoTable; // F-number bits 7..9 x vibrato index

// --- Chip records ----------------------------------------------------------

enum EnvelopeState : std::uint8_t {
    EnvelopeOff = 0,
    EnvelopeRelease = 1,
    EnvelopeSustain = 2,
    EnvelopeDecay = 3,
    EnvelopeAttack = 4,
};

inline constexpr std::int32_t kMaxAttenuation = 511;
inline constexpr std::int32_t kSilentLevel = 384; // operator level at which output stops

struct FmOperator {
    // Phase generator: 16.16 fixed point, bits 16..25 index the waveform.
    std::uint32_t pg_counter;
    std::uint32_t pg_step;       // frequency increment x multiplier
    std::uint8_t pg_multiplier;  // MultiplierTable[MULT]
    std::uint8_t pg_vibrato;     // 0x40 when vibrato is on

    // Envelope generator.
    std::uint8_t eg_state;
    std::int32_t eg_attenuation; // 0 loudest .. 511 silent
    std::uint32_t eg_attackRate; // 0, or 16 + 4 x nibble
    std::uint32_t eg_decayRate;
    std::uint32_t eg_releaseRate;
    std::uint32_t eg_sustainLevel;
    std::uint8_t eg_sustainType; // EGT: non-zero holds at the sustain level
    std::uint8_t eg_rateScalingShift; // 0 with KSR, else 2
    std::uint8_t eg_rateKeyScale;     // key code >> rate-scaling shift
    std::uint8_t eg_attackShift, eg_attackSelect;
    std::uint8_t eg_decayShift, eg_decaySelect;
    std::uint8_t eg_releaseShift, eg_releaseSelect;

    // Output level.
    std::uint8_t lv_scalingShift;      // shift of the channel's key-scale level
    std::uint32_t lv_totalLevel;       // TL x 4
    std::int32_t lv_adjustedTotalLevel; // total level + key-scale level
    std::uint32_t lv_amMask;           // all ones when tremolo is on

    std::uint32_t key;            // bit 0 channel key-on, bit 1 rhythm key-on
    std::uint32_t waveformOffset; // WS x 1024

    // Operator 1 (modulator) only.
    std::uint8_t feedbackShift;          // 0, or 7 + FB
    std::uint8_t connection;             // 0 FM, 1 additive
    std::int32_t* modulatorDestination;  // phase-modulation or sample accumulator
    std::int32_t previous[2];            // the last two outputs
};

struct FmChannel {
    FmOperator op[2];                 // modulator, carrier
    std::uint32_t blockFnum;          // bits 0..9 F-number, bits 10..12 block
    std::uint32_t frequencyIncrement; // frequency table[F-number] >> (7 - block)
    std::uint32_t keyScaleLevelBase;
    std::uint8_t keyCode;             // 0..15, for rate key scaling
};

struct FmChip {
    FmChannel channels[9];

    std::uint32_t eg_counter;     // envelope ticks since reset
    std::uint32_t eg_clock;       // one tick per eg_clockPeriod
    std::uint32_t eg_clockStep;
    std::uint32_t eg_clockPeriod;

    std::uint8_t rhythm;          // register 0xBD bits 0..5
    std::uint32_t frequencyTable[1024]; // phase step for F-number at block 7, multiplier 1/2

    std::uint8_t amDepth;         // 0x80 deep tremolo
    std::uint8_t vibratoDepth;    // 8 deep vibrato
    std::uint32_t amCounter, amStep;           // 8.24
    std::uint32_t vibratoCounter, vibratoStep; // 8.24

    std::uint32_t noiseRegister;  // 23-bit shift register
    std::uint32_t noiseAccumulator, noiseStep; // 16.16

    std::uint8_t waveformSelect;  // register 0x01 bit 5
    std::uint8_t mode;            // register 0x08 (bit 6 note select)
    std::uint8_t status;

    std::int32_t clock, rate;
    double frequencyBase;         // (clock / 72) / rate
};

// The values one sample is built from, shared by all chips.
struct FmScratch {
    std::int32_t sample;          // sample accumulator
    std::int32_t phaseModulation; // phase-modulation accumulator
    std::uint32_t amValue;        // current tremolo attenuation
    std::uint32_t vibratoIndex;   // 0..15
};
extern FmScratch Scratch;

inline FmOperator& OperatorOf(FmChip& chip, int n) { return chip.channels[n / 2].op[n % 2]; }

// --- Operations on one chip record -----------------------------------------

// Builds LevelTable and WaveformTable (idempotent).
void BuildTables();
// Stores clock and rate and derives the frequency table and oscillator steps.
void InitChip(FmChip& chip, std::int32_t clock, std::int32_t rate);
// Power-on state.
void ResetChip(FmChip& chip);
// One byte to one register; always returns 0 (no write sets status bit 7).
std::int32_t WriteRegister(FmChip& chip, int reg, int value);
// Value 0 to every register 0x01..0xF5, then waveform select on. Keeps
// envelope states, attenuations, phases, oscillators and the noise register.
void ClearRegisters(FmChip& chip);
// Appends count signed 16-bit little-endian samples.
void GenerateSamples(FmChip& chip, std::uint8_t* destination, int count);
// The same samples by the chip's description, one step at a time; the
// reference that GenerateSamples is checked against.
void GenerateSamplesPlain(FmChip& chip, std::uint8_t* destination, int count);

// --- The library's two chips -----------------------------------------------

inline constexpr int MusicChip = 0;
inline constexpr int EffectChip = 1;
inline constexpr std::int32_t kMasterClock = 3579545;
inline constexpr std::int32_t kOutputRate = 44100;

// 0 created, -2 already there, -1 a chip could not be created.
std::int32_t CreateChips(int count, std::int32_t clock, std::int32_t rate);
// Makes one zero-filled chip record, or returns nullptr. Replaceable so that
// the failure path can be exercised; returns the previous one.
using ChipAllocator = FmChip* (*)();
ChipAllocator SetChipAllocator(ChipAllocator allocator);
// 1 when the chips are available; 0 after warning "Unable to create virtual OPL!".
int StartOPL();
// The chip record, or nullptr before CreateChips.
FmChip* ChipAt(int chip);
std::int32_t WriteRegister(int chip, int reg, int value);
void ClearRegisters(int chip);
void GenerateSamples(int chip, std::uint8_t* destination, int count);

} // namespace velmora::tonemill
