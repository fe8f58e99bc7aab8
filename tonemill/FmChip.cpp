// FmChip tables, creation, reset and register writes.
#include "tonemill/FmChip.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

namespace velmora::tonemill {

// Turns writes to the chip's registers into ready-made values in the chip record, so that the
// sample generator only has to read steps, shifts, table rows and levels. CreateChips builds the
// shared tables once, then allocates, initialises and resets each chip. After that WriteRegister
// picks a handler by address, and the handler finds its operator or channel, stores the decoded
// fields and recomputes whatever depends on them. Pitch changes go through SetBlockFnum, which
// passes the new pitch on to both operators of the channel. Chips must exist before the
// index-based functions at the end are called.
std::int32_t LevelTable[kLevelTableSize];
std::uint32_t WaveformTable[4 * kWaveformLength];
FmScratch Scratch;

// Each entry is 2 x channel + operator, the numbering OperatorOf takes apart again. Register 0x2B
// has offset 0x0B, which gives 7: channel 3, second operator.
const std::array<std::int8_t, 32> OperatorMap = {
    0,  2,  4,  1,  3,  5,  -1, -1, // 0x00..0x07
    6,  8,  10, 7,  9,  11, -1, -1, // 0x08..0x0F
    12, 14, 16, 13, 15, 17, -1, -1, // 0x10..0x17
    -1, -1, -1, -1, -1, -1, -1, -1, // 0x18..0x1F
};

// Doubled so that MULT 0, a multiple of one half, stays an integer; frequencyTable is scaled for a
// multiplier of 1/2 to match.
const std::array<std::uint8_t, 16> MultiplierTable = {1,  2,  4,  6,  8,  10, 12, 14,
                                                      16, 18, 20, 20, 24, 24, 30, 30};

// SL 15 is 93 dB rather than 90: the chip sets every bit of the level.
const std::array<std::uint32_t, 16> SustainLevelTable = {
    0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 496};

// Each row is a block and each column the top four F-number bits, in units of 0.1875 dB. Block 4
// with F-number 0x200 gives index 72 and value 96, or 18 dB; KSL 1 shifts that to 48, or 9 dB.
const std::array<std::uint32_t, 8 * 16> KeyScaleLevelTable = {
    0, 0,  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0, 0,  0,   0,   0,   0,   0,   0,   0,   8,   12,  16,  20,  24,  28,  32,
    0, 0,  0,   0,   0,   12,  20,  28,  32,  40,  44,  48,  52,  56,  60,  64,
    0, 0,  0,   20,  32,  44,  52,  60,  64,  72,  76,  80,  84,  88,  92,  96,
    0, 0,  32,  52,  64,  76,  84,  92,  96,  104, 108, 112, 116, 120, 124, 128,
    0, 32, 64,  84,  96,  108, 116, 124, 128, 136, 140, 144, 148, 152, 156, 160,
    0, 64, 96,  116, 128, 140, 148, 156, 160, 168, 172, 176, 180, 184, 188, 192,
    0, 96, 128, 148, 160, 172, 180, 188, 192, 200, 204, 208, 212, 216, 220, 224,
};

// The rows above rise 6 dB per octave. On the YM3812 KSL 1 gives 3 dB per
// octave, KSL 2 1.5 dB and KSL 3 the full 6 dB; KSL 0 none.
const std::array<std::uint8_t, 4> LevelScalingShiftTable = {31, 1, 2, 0};

// Eight firings add 4, 5, 6 and 7 in rows 0 to 3 and 8 in row 4, so four rate steps double the
// speed. Rows 4 to 12 continue the same progression up to 32.
const std::array<std::uint8_t, 15 * 8> EnvelopeIncrementTable = {
    0, 1, 0, 1, 0, 1, 0, 1, // rows 0..3: the four rates of a divider step
    0, 1, 0, 1, 1, 1, 0, 1, //
    0, 1, 1, 1, 0, 1, 1, 1, //
    0, 1, 1, 1, 1, 1, 1, 1, //
    1, 1, 1, 1, 1, 1, 1, 1, // rows 4..12: the fastest rates, every tick
    1, 1, 1, 2, 1, 1, 1, 2, //
    1, 2, 1, 2, 1, 2, 1, 2, //
    1, 2, 2, 2, 1, 2, 2, 2, //
    2, 2, 2, 2, 2, 2, 2, 2, //
    2, 2, 2, 4, 2, 2, 2, 4, //
    2, 4, 2, 4, 2, 4, 2, 4, //
    2, 4, 4, 4, 2, 4, 4, 4, //
    4, 4, 4, 4, 4, 4, 4, 4, //
    8, 8, 8, 8, 8, 8, 8, 8, // row 13: instant attack
    0, 0, 0, 0, 0, 0, 0, 0, // row 14: rate 0, no change
};

namespace {

// Selects are row starts, already multiplied by 8, so that the tick phase can be added directly.
// FmRender.cpp holds its own constant of this name and compares selects with it to skip idle
// envelopes, so the two must agree.
constexpr std::uint8_t kStillSelect = 14 * 8;
// An increment of 8 makes the attack formula subtract attenuation + 1: 511 becomes -1, which is
// clamped to 0 in a single tick.
constexpr std::uint8_t kInstantAttackSelect = 13 * 8;

// The index is a rate plus a key scale of at most 15, so 76 + 15 = 91 is the highest one used.
// Rates below 16 stand still, 16 to 67 cycle through rows 0 to 3 while the divider sets the speed,
// 68 to 75 take rows 4 to 11, and the rest stay on row 12.
constexpr std::array<std::uint8_t, 96> MakeRateSelect() {
    std::array<std::uint8_t, 96> t{};
    for (int i = 0; i < 96; ++i) {
        if (i < 16)
            t[i] = kStillSelect;
        else if (i < 68)
            t[i] = static_cast<std::uint8_t>(8 * (i % 4));
        else if (i < 76)
            t[i] = static_cast<std::uint8_t>(32 + 8 * (i - 68));
        else
            t[i] = 96;
    }
    return t;
}

// Every four rates halve the tick interval: rate 16 has shift 12, one firing in 4096 ticks, and
// rate 63 has shift 1. From 64 on the shift is 0 and only the row sets the speed. Entries below 16
// are also 0, which is harmless because their row adds nothing.
constexpr std::array<std::uint8_t, 96> MakeRateShift() {
    std::array<std::uint8_t, 96> t{};
    for (int i = 16; i < 64; ++i)
        t[i] = static_cast<std::uint8_t>(12 - ((i - 16) >> 2));
    return t;
}

// A triangle of 7 + 100 + 3 + 100 = 210 entries, peaking at 26 units or 4.875 dB. The renderer
// wraps its tremolo counter at 210 << 24, so the length must change in both places.
constexpr std::array<std::uint8_t, 210> MakeAmplitudeTable() {
    std::array<std::uint8_t, 210> t{};
    int n = 0;
    for (int i = 0; i < 7; ++i)
        t[n++] = 0;
    for (int v = 1; v <= 25; ++v)
        for (int i = 0; i < 4; ++i)
            t[n++] = static_cast<std::uint8_t>(v);
    for (int i = 0; i < 3; ++i)
        t[n++] = 26;
    for (int v = 25; v >= 1; --v)
        for (int i = 0; i < 4; ++i)
            t[n++] = static_cast<std::uint8_t>(v);
    return t;
}

} // namespace

const std::array<std::uint8_t, 96> RateSelectTable = MakeRateSelect();
const std::array<std::uint8_t, 96> RateShiftTable = MakeRateShift();
const std::array<std::uint8_t, 210> AmplitudeTable = MakeAmplitudeTable();

// The first eight columns are the shallow vibrato cycle and the last eight the deep one, reached
// by OR-ing vibratoDepth (8) into the index. Entries are added to the F-number: with bits 7..9 all
// set, deep vibrato swings it by 7 either way.
const std::array<std::int8_t, 8 * 16> VibratoTable = {
    0, 0, 0, 0,  0,  0,  0, 0, 0, 0, 0, 0,  0,  0,  0, 0, //
    0, 0, 0, 0,  0,  0,  0, 0, 1, 0, 0, 0,  -1, 0,  0, 0, //
    1, 0, 0, 0,  -1, 0,  0, 0, 2, 1, 0, -1, -2, -1, 0, 1, //
    1, 0, 0, 0,  -1, 0,  0, 0, 3, 1, 0, -1, -3, -1, 0, 1, //
    2, 1, 0, -1, -2, -1, 0, 1, 4, 2, 0, -2, -4, -2, 0, 2, //
    2, 1, 0, -1, -2, -1, 0, 1, 5, 2, 0, -2, -5, -2, 0, 2, //
    3, 1, 0, -1, -3, -1, 0, 1, 6, 3, 0, -3, -6, -3, 0, 3, //
    3, 1, 0, -1, -3, -1, 0, 1, 7, 3, 0, -3, -7, -3, 0, 3, //
};

// --- Tables built from formulas ---------------------------------------------

void BuildTables() {
    // Linear level for each 1/256 step of a factor of two, rounded to even
    // values, then the same for every further factor of two down to 12.
    for (int x = 0; x < 256; ++x) {
        // The x + 1 puts the first entry just below full scale: x = 0 gives 65358, which ends as
        // 4084.
        const double m = std::floor(65536.0 / std::pow(2.0, (x + 1) * 0.00390625));
        int n = static_cast<int>(std::trunc(m)) >> 4;
        n = (n & 1) != 0 ? (n >> 1) + 1 : n >> 1;
        n *= 2;
        for (int i = 0; i < 12; ++i) {
            // An even index is the positive value and the odd one after it the negative. The shift
            // comes before the negation to keep the pair symmetric: 4084 >> 3 is 510, whereas
            // shifting -4084 would give -511.
            LevelTable[2 * x + 512 * i] = n >> i;
            LevelTable[2 * x + 512 * i + 1] = -(n >> i);
        }
    }
    // Sine as attenuation in 1/256 of a factor of two, with the sign bit.
    for (int k = 0; k < kWaveformLength; ++k) {
        // The constant is pi / 1024, so phases are sampled half a step off the zero crossings. The
        // sine is therefore never 0 and the division and logarithm below stay finite.
        const double m = std::sin((2 * k + 1) * 0.0030679615757712823);
        const double s = m > 0.0 ? 1.0 : -1.0;
        // This is 512 x log2(1 / |m|), one bit finer than needed, which the next lines round off.
        // For k = 0 it is about 4274.4, giving n = 2137 and table entry 4274; k = 512 gives the
        // same level with the sign bit, 4275.
        const double o = ((8.0 * std::log(s / m)) / std::log(2.0)) * 32.0 * 2.0;
        int n = static_cast<int>(std::trunc(o));
        n = (n & 1) != 0 ? (n >> 1) + 1 : n >> 1;
        WaveformTable[k] = static_cast<std::uint32_t>(2 * n + (m < 0.0 ? 1 : 0));
    }
    // Needs the finished sine row, since the other three waveforms are copied from it with parts
    // silenced or repeated.
    for (int k = 0; k < kWaveformLength; ++k) {
        WaveformTable[kWaveformLength + k] = (k & 512) != 0 ? kSilentEntry : WaveformTable[k];
        WaveformTable[2 * kWaveformLength + k] = WaveformTable[k & 511];
        WaveformTable[3 * kWaveformLength + k] =
            (k & 256) != 0 ? kSilentEntry : WaveformTable[k & 255];
    }
}

// Touches only values derived from clock and rate. Channels keep the frequency increment they have
// until SetBlockFnum sees a different pitch, so a new rate does not retune them by itself.
void InitChip(FmChip& chip, std::int32_t clock, std::int32_t rate) {
    chip.clock = clock;
    chip.rate = rate;
    // The chip makes one sample per 72 clocks, so this is chip samples per output sample: 3579545
    // / 72 / 44100 is about 1.1273. A rate of 0 gives 0, which stops all the steps instead of
    // dividing by zero.
    chip.frequencyBase = rate != 0 ? (clock * (1.0 / 72.0)) / rate : 0.0;
    const double base = chip.frequencyBase;
    for (int i = 0; i < 1024; ++i)
        chip.frequencyTable[i] = static_cast<std::uint32_t>(i * base * 4096.0);
    // In chip samples, tremolo moves one table entry every 64, vibrato one of its eight steps
    // every 1024, and noise and envelopes advance once per sample. At the master clock that makes
    // about 3.7 Hz for tremolo and 6.1 Hz for vibrato.
    chip.amStep = static_cast<std::uint32_t>(base * 262144.0);
    chip.vibratoStep = static_cast<std::uint32_t>(base * 16384.0);
    chip.noiseStep = static_cast<std::uint32_t>(base * 65536.0);
    chip.eg_clockStep = static_cast<std::uint32_t>(base * 65536.0);
    chip.eg_clockPeriod = 65536;
}

// --- Envelope rates and keys -------------------------------------------------

namespace {

void SetAttackRate(FmOperator& op) {
    const std::uint32_t r = op.eg_attackRate + op.eg_rateKeyScale;
    // Sums of 78 and above attack at once, for example AR 15 (76) with a key scale of 2. Lower
    // sums use the ordinary tables.
    if (r < 78) {
        op.eg_attackShift = RateShiftTable[r];
        op.eg_attackSelect = RateSelectTable[r];
    } else {
        op.eg_attackShift = 0;
        op.eg_attackSelect = kInstantAttackSelect;
    }
}

// No upper limit is tested because the sum cannot exceed 91 and the tables have 96 entries. The
// same holds for release.
void SetDecayRate(FmOperator& op) {
    const std::uint32_t r = op.eg_decayRate + op.eg_rateKeyScale;
    op.eg_decayShift = RateShiftTable[r];
    op.eg_decaySelect = RateSelectTable[r];
}

void SetReleaseRate(FmOperator& op) {
    const std::uint32_t r = op.eg_releaseRate + op.eg_rateKeyScale;
    op.eg_releaseShift = RateShiftTable[r];
    op.eg_releaseSelect = RateSelectTable[r];
}

// Nibble 0 maps to 0 rather than 16, so that adding the largest key scale, 15, still lands on the
// entries that stand still.
std::uint32_t RateFromNibble(int nibble) {
    return nibble == 0 ? 0u : 16u + 4u * static_cast<std::uint32_t>(nibble);
}

// New frequency or key code of the channel, or a new multiplier or KSR.
void RefreshOperator(const FmChannel& ch, FmOperator& op) {
    // Recomputed on every call, since either factor may have changed; the three rates below depend
    // only on the key scale and are looked up again only when it moves.
    op.pg_step = ch.frequencyIncrement * op.pg_multiplier;
    const std::uint8_t keyScale = static_cast<std::uint8_t>(ch.keyCode >> op.eg_rateScalingShift);
    if (keyScale != op.eg_rateKeyScale) {
        op.eg_rateKeyScale = keyScale;
        SetAttackRate(op);
        SetDecayRate(op);
        SetReleaseRate(op);
    }
}

// Must run whenever TL, KSL or the channel's key-scale base changes, because the renderer reads
// only this sum. It can reach 252 + 224 = 476, past the silent level.
void UpdateTotalLevel(const FmChannel& ch, FmOperator& op) {
    op.lv_adjustedTotalLevel =
        static_cast<std::int32_t>(op.lv_totalLevel + (ch.keyScaleLevelBase >> op.lv_scalingShift));
}

// Only the first key source restarts the phase and the attack; a second one just adds its bit. The
// attenuation is kept, so a retriggered note attacks from its current level.
void KeyOn(FmOperator& op, std::uint32_t keyBit) {
    if (op.key == 0) {
        op.pg_counter = 0;
        op.eg_state = EnvelopeAttack;
    }
    op.key |= keyBit;
}

void KeyOff(FmOperator& op, std::uint32_t keyBit) {
    if (op.key == 0)
        return;
    op.key &= ~keyBit;
    // Release starts only when both key sources are gone. The comparison relies on the order of
    // EnvelopeState: attack, decay and sustain lie above release, while an operator that is off
    // stays off.
    if (op.key == 0 && op.eg_state > EnvelopeRelease)
        op.eg_state = EnvelopeRelease;
}

// All drums share operator key bit 2, apart from the channel's bit 1, so a drum bit that stays set
// over repeated writes does not strike again.
void KeyRhythm(FmOperator& op, int value, int bit) {
    if ((value & bit) != 0)
        KeyOn(op, 2);
    else
        KeyOff(op, 2);
}

FmOperator* MappedOperator(FmChip& chip, int reg) {
    const int n = OperatorMap[reg & 0x1F];
    return n < 0 ? nullptr : &OperatorOf(chip, n);
}

// Call only after MappedOperator has returned an operator: for an unused offset -1 / 2 truncates
// to 0, which would select channel 0.
FmChannel& ChannelOfOperator(FmChip& chip, int reg) {
    return chip.channels[OperatorMap[reg & 0x1F] / 2];
}

// --- Register handlers, by address -------------------------------------------

// 0x01 test / waveform select, 0x02..0x04 timers (no effect on samples), 0x08 mode.
void Write00(FmChip& chip, int reg, int v) {
    // Gates later waveform writes only; offsets already stored in the operators remain in use.
    if (reg == 0x01)
        chip.waveformSelect = static_cast<std::uint8_t>(v & 0x20);
    else if (reg == 0x08)
        chip.mode = static_cast<std::uint8_t>(v);
}

// AM, VIB, EGT, KSR, MULT.
void Write20(FmChip& chip, int reg, int v) {
    FmOperator* op = MappedOperator(chip, reg);
    if (op == nullptr)
        return;
    op->pg_multiplier = MultiplierTable[v & 0x0F];
    op->eg_rateScalingShift = (v & 0x10) != 0 ? 0 : 2;
    op->eg_sustainType = static_cast<std::uint8_t>(v & 0x20);
    op->pg_vibrato = static_cast<std::uint8_t>(v & 0x40);
    op->lv_amMask = (v & 0x80) != 0 ? ~0u : 0u;
    // Has to follow the new multiplier and rate-scaling shift, as it derives the phase step and
    // rates from them.
    RefreshOperator(ChannelOfOperator(chip, reg), *op);
}

// KSL, TL.
void Write40(FmChip& chip, int reg, int v) {
    FmOperator* op = MappedOperator(chip, reg);
    if (op == nullptr)
        return;
    op->lv_scalingShift = LevelScalingShiftTable[(v >> 6) & 3];
    // A TL step is 0.75 dB, four attenuation units: TL 10 becomes 40, or 7.5 dB.
    op->lv_totalLevel = static_cast<std::uint32_t>(v & 0x3F) * 4;
    UpdateTotalLevel(ChannelOfOperator(chip, reg), *op);
}

// AR, DR.
void Write60(FmChip& chip, int reg, int v) {
    FmOperator* op = MappedOperator(chip, reg);
    if (op == nullptr)
        return;
    op->eg_attackRate = RateFromNibble(v >> 4);
    SetAttackRate(*op);
    op->eg_decayRate = RateFromNibble(v & 0x0F);
    SetDecayRate(*op);
}

// SL, RR.
void Write80(FmChip& chip, int reg, int v) {
    FmOperator* op = MappedOperator(chip, reg);
    if (op == nullptr)
        return;
    // The index stays within 0..15 because WriteRegister has already cut the value to eight bits.
    op->eg_sustainLevel = SustainLevelTable[v >> 4];
    op->eg_releaseRate = RateFromNibble(v & 0x0F);
    SetReleaseRate(*op);
}

void SetBlockFnum(FmChip& chip, FmChannel& ch, std::uint32_t blockFnum) {
    if (blockFnum == ch.blockFnum)
        return;
    ch.blockFnum = blockFnum;
    const std::uint32_t block = blockFnum >> 10;
    ch.keyScaleLevelBase = KeyScaleLevelTable[blockFnum >> 6];
    // The table holds block 7, and each block below it halves the step. F-number 580 in block 4 at
    // 44100 Hz gives 334776; with MULT 1 (multiplier 2) the step is 669552, about 10.2 waveform
    // steps per sample or 440 Hz.
    ch.frequencyIncrement = chip.frequencyTable[blockFnum & 0x3FF] >> (7 - block);
    // The key code is 2 x block plus one F-number bit: bit 9, or bit 8 when note select is on.
    // Block 4 with F-number 580 (0x244) gives 9 normally and 8 with note select. A mode change
    // takes effect at the next change of pitch.
    const std::uint32_t lowBit = (chip.mode & 0x40) != 0 ? (blockFnum >> 8) & 1 : (blockFnum >> 9) & 1;
    ch.keyCode = static_cast<std::uint8_t>(((blockFnum >> 9) & 0x0E) | lowBit);
    for (FmOperator& op : ch.op) {
        UpdateTotalLevel(ch, op);
        RefreshOperator(ch, op);
    }
}

// F-number, low 8 bits.
void WriteA0(FmChip& chip, int reg, int v) {
    const int n = reg & 0x0F;
    if (n > 8)
        return;
    FmChannel& ch = chip.channels[n];
    SetBlockFnum(chip, ch, (ch.blockFnum & 0x1F00) | static_cast<std::uint32_t>(v));
}

// Key-on, block, F-number high bits.
void WriteB0(FmChip& chip, int reg, int v) {
    const int n = reg & 0x0F;
    if (n > 8)
        return;
    FmChannel& ch = chip.channels[n];
    // Combined with the low byte from WriteA0: 0x44 there and 0x32 here give 0x1244, block 4 and
    // F-number 0x244, with the key on.
    const std::uint32_t blockFnum =
        (static_cast<std::uint32_t>(v & 0x1F) << 8) | (ch.blockFnum & 0xFF);
    // Keying stays outside SetBlockFnum, which returns early when the pitch is unchanged, as in a
    // key-off that repeats the same block and F-number.
    for (FmOperator& op : ch.op) {
        if ((v & 0x20) != 0)
            KeyOn(op, 1);
        else
            KeyOff(op, 1);
    }
    SetBlockFnum(chip, ch, blockFnum);
}

// Tremolo and vibrato depth, rhythm mode and the drum keys.
void WriteBD(FmChip& chip, int v) {
    chip.amDepth = static_cast<std::uint8_t>(v & 0x80);
    chip.vibratoDepth = (v & 0x40) != 0 ? 8 : 0;
    chip.rhythm = static_cast<std::uint8_t>(v & 0x3F);
    FmChannel* ch = chip.channels;
    if ((v & 0x20) != 0) {
        KeyRhythm(ch[6].op[0], v, 0x10); // bass drum
        KeyRhythm(ch[6].op[1], v, 0x10);
        KeyRhythm(ch[7].op[0], v, 0x01); // hi-hat
        KeyRhythm(ch[7].op[1], v, 0x08); // snare
        KeyRhythm(ch[8].op[0], v, 0x04); // tom-tom
        KeyRhythm(ch[8].op[1], v, 0x02); // top cymbal
    } else {
        // Leaving rhythm mode drops only the drum key bit, so notes held by the channels' own
        // key-on continue.
        for (int c = 6; c <= 8; ++c)
            for (FmOperator& op : ch[c].op)
                KeyOff(op, 2);
    }
}

// Feedback and connection; 0xD0..0xD8 alias 0xC0..0xC8.
void WriteC0(FmChip& chip, int reg, int v) {
    const int n = reg & 0x0F;
    if (n > 8)
        return;
    FmOperator& op = chip.channels[n].op[0];
    const int fb = (v >> 1) & 7;
    // The renderer scales the sum of the last two outputs by 2^shift / 65536, so FB 1 is 1/256 and
    // FB 7 is 1/4. Zero is kept apart to mean no feedback.
    op.feedbackShift = fb == 0 ? 0 : static_cast<std::uint8_t>(fb + 7);
    op.connection = static_cast<std::uint8_t>(v & 1);
    op.modulatorDestination = op.connection != 0 ? &Scratch.sample : &Scratch.phaseModulation;
}

// Waveform select, only while register 0x01 enables it.
void WriteE0(FmChip& chip, int reg, int v) {
    if (chip.waveformSelect == 0)
        return;
    FmOperator* op = MappedOperator(chip, reg);
    if (op != nullptr)
        op->waveformOffset = static_cast<std::uint32_t>(v & 3) * kWaveformLength;
}

} // namespace

std::int32_t WriteRegister(FmChip& chip, int reg, int value) {
    reg &= 0xFF;
    value &= 0xFF;
    switch (reg & 0xE0) {
    case 0x00: Write00(chip, reg, value); break;
    case 0x20: Write20(chip, reg, value); break;
    case 0x40: Write40(chip, reg, value); break;
    case 0x60: Write60(chip, reg, value); break;
    case 0x80: Write80(chip, reg, value); break;
    case 0xA0:
        // Tested first because 0xBD lies inside the 0xB0 range, where WriteB0 would ignore it as
        // channel 13.
        if (reg == 0xBD)
            WriteBD(chip, value);
        else if ((reg & 0x10) == 0)
            WriteA0(chip, reg, value);
        else
            WriteB0(chip, reg, value);
        break;
    case 0xC0: WriteC0(chip, reg, value); break;
    default: WriteE0(chip, reg, value); break;
    }
    return chip.status >> 7;
}

// Expects a zero-filled or already used record. Phases and the tremolo and vibrato counters are
// not touched here.
void ResetChip(FmChip& chip) {
    chip.eg_clock = 0;
    chip.eg_counter = 0;
    // Must not be 0: the shift feedback of an all-zero register yields zero again, and the noise
    // would never start.
    chip.noiseRegister = 1;
    chip.mode = 0;
    chip.status = 0;
    for (int reg = 0x01; reg <= 0x04; ++reg)
        WriteRegister(chip, reg, 0);
    for (int reg = 0xFF; reg >= 0x20; --reg)
        WriteRegister(chip, reg, 0);
    for (FmChannel& ch : chip.channels) {
        for (FmOperator& op : ch.op) {
            // Set directly because register 0x01 was cleared first, which makes WriteE0 ignore the
            // waveform writes of the loop. The envelope state is likewise forced after the
            // key-offs, which can only lead to release.
            op.waveformOffset = 0;
            op.eg_state = EnvelopeOff;
            op.eg_attenuation = kMaxAttenuation;
        }
    }
}

void ClearRegisters(FmChip& chip) {
    for (int reg = 0x01; reg <= 0xF5; ++reg)
        WriteRegister(chip, reg, 0);
    // The loop leaves register 0x01 at 0, a state in which waveform writes are ignored.
    WriteRegister(chip, 0x01, 0x20);
}

// --- The library's chips -----------------------------------------------------

namespace {

// The chips live until the process ends or the library is unloaded.
struct ChipTable {
    std::unique_ptr<FmChip> chips[2];
    int count = 0;
    int tableUsers = 0; // guards the one-time building of the tables
};
ChipTable chipTable;

// The braces zero every field, which the counters, feedback history and first pitch comparison
// depend on; nothrow turns exhausted memory into nullptr for CreateChips to handle.
FmChip* NewChip() { return new (std::nothrow) FmChip{}; }
ChipAllocator allocateChip = NewChip;

} // namespace

// Affects later CreateChips calls only. The chip table takes ownership and releases records with
// delete, so a replacement must allocate with new.
ChipAllocator SetChipAllocator(ChipAllocator allocator) {
    const ChipAllocator previous = allocateChip;
    allocateChip = allocator;
    return previous;
}

// Existing chips are reported before the count is checked, so -2 wins even for an invalid count.
std::int32_t CreateChips(int count, std::int32_t clock, std::int32_t rate) {
    if (chipTable.count != 0)
        return -2;
    if (count < 1 || count > 2)
        return -1;
    chipTable.count = count;
    for (int i = 0; i < count; ++i) {
        if (chipTable.tableUsers++ == 0)
            BuildTables();
        chipTable.chips[i].reset(allocateChip());
        if (chipTable.chips[i] == nullptr) {
            // Failure on the second chip also releases the first. Both counters return to 0, so a
            // later call can try again and rebuilds the tables.
            for (auto& chip : chipTable.chips)
                chip.reset();
            chipTable.tableUsers = 0;
            chipTable.count = 0;
            return -1;
        }
        InitChip(*chipTable.chips[i], clock, rate);
        ResetChip(*chipTable.chips[i]);
    }
    return 0;
}

int StartOPL() {
    // Only -1 counts as failure: chips that already exist return -2 and are kept with their own
    // clock and rate.
    if (CreateChips(2, kMasterClock, kOutputRate) == -1) {
        std::fputs("StartOPL(): Unable to create virtual OPL!\n", stderr);
        return 0;
    }
    return 1;
}

FmChip* ChipAt(int chip) { return chip < chipTable.count ? chipTable.chips[chip].get() : nullptr; }

// Requires a chip that CreateChips has made, since the pointer is used untested; the two wrappers
// below have the same precondition. ChipAt can be used to check first.
std::int32_t WriteRegister(int chip, int reg, int value) {
    return WriteRegister(*chipTable.chips[chip], reg, value);
}

void ClearRegisters(int chip) { ClearRegisters(*chipTable.chips[chip]); }

void GenerateSamples(int chip, std::uint8_t* destination, int count) {
    GenerateSamples(*chipTable.chips[chip], destination, count);
}

} // namespace velmora::tonemill
