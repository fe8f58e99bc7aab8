// GenerateSamples: the chip's sample generation arranged for speed. It gives
// exactly the samples and the chip state of GenerateSamplesPlain.
//
// Samples are made in chunks of up to 64. For a chunk:
//  1. the tremolo and vibrato oscillators and the noise generator run ahead,
//     since nothing within the chunk feeds back into them;
//  2. only channels that can be heard (or still carry a feedback value) get a
//     lane with their operators' state in one compact record; the others only
//     advance their phases, in one step per stretch of constant vibrato;
//  3. each sample adds the lanes without branches: a level of 384 or more
//     yields index 6144 or more, which the level lookup clamps to its silent
//     entry, so silence needs no test;
//  4. each envelope tick visits only the operators whose rate divider fires
//     on that tick and whose envelope can still change.
// Rhythm mode takes the plain path.
#include "tonemill/FmChip.h"

#include <algorithm>

namespace velmora::tonemill {

namespace {

constexpr int kChunk = 64;
constexpr int kOperators = 18;
constexpr int kMaxShift = 12;
constexpr std::uint8_t kStillSelect = 14 * 8;

// LevelTable and WaveformTable in 16 bits, the level table ending in a silent
// entry so that any index past its end can be clamped onto it.
std::int16_t FastLevel[kLevelTableSize + 1];
std::uint16_t FastWave[4 * kWaveformLength];
bool fastTablesBuilt = false;

void BuildFastTables() {
    for (int i = 0; i < kLevelTableSize; ++i)
        FastLevel[i] = static_cast<std::int16_t>(LevelTable[i]);
    FastLevel[kLevelTableSize] = 0;
    for (int i = 0; i < 4 * kWaveformLength; ++i)
        FastWave[i] = static_cast<std::uint16_t>(WaveformTable[i]);
    fastTablesBuilt = true;
}

inline std::int32_t Level(std::int32_t index) {
    return FastLevel[std::min(index, static_cast<std::int32_t>(kLevelTableSize))];
}

// One channel's operators while a chunk renders.
struct Lane {
    std::uint32_t pg_counter1, pg_counter2;
    std::uint32_t pg_step1, pg_step2;
    std::int32_t lv_base1, lv_base2; // adjusted total level + attenuation
    std::uint32_t lv_amMask1, lv_amMask2;
    const std::uint16_t* wave1;
    const std::uint16_t* wave2;
    std::int32_t previous0, previous1;
    std::uint32_t feedbackShift; // 16 - (7 + FB): the modulation in waveform steps
    std::int32_t feedbackMask;   // 0 without feedback
    std::int32_t additiveMask;   // connection 1: operator 1 is heard
    std::int32_t fmMask;         // connection 0: operator 1 modulates
    int channel;
};

bool MayBeHeard(const FmOperator& op) {
    return op.eg_state == EnvelopeAttack ||
           op.lv_adjustedTotalLevel + op.eg_attenuation < kSilentLevel;
}

// The rate divider shift of the operator's current state, or -1 when no
// envelope tick can change the operator any more.
int TickShift(const FmOperator& op) {
    switch (op.eg_state) {
    case EnvelopeAttack:
        return op.eg_attackSelect == kStillSelect && op.eg_attenuation > 0 ? -1
                                                                           : op.eg_attackShift;
    case EnvelopeDecay:
        return op.eg_decaySelect == kStillSelect &&
                       static_cast<std::uint32_t>(op.eg_attenuation) < op.eg_sustainLevel
                   ? -1
                   : op.eg_decayShift;
    case EnvelopeSustain:
        if (op.eg_sustainType != 0 || op.eg_attenuation >= kMaxAttenuation ||
            op.eg_releaseSelect == kStillSelect)
            return -1;
        return op.eg_releaseShift;
    case EnvelopeRelease:
        return op.eg_releaseSelect == kStillSelect && op.eg_attenuation < kMaxAttenuation
                   ? -1
                   : op.eg_releaseShift;
    default:
        return -1;
    }
}

// Which operators an envelope tick visits, by the lowest set bit of the counter.
struct TickSchedule {
    std::uint32_t byShift[kMaxShift + 1];   // operators whose divider shift is s
    std::uint32_t upToShift[kMaxShift + 1]; // operators whose divider fires when s low bits are 0
    int shiftOf[kOperators];

    void Set(int n, int shift) {
        if (shiftOf[n] == shift)
            return;
        if (shiftOf[n] >= 0)
            byShift[shiftOf[n]] &= ~(1u << n);
        shiftOf[n] = shift;
        if (shift >= 0)
            byShift[shift] |= 1u << n;
        std::uint32_t all = 0;
        for (int s = 0; s <= kMaxShift; ++s) {
            all |= byShift[s];
            upToShift[s] = all;
        }
    }
};

// One envelope tick of an operator whose divider fires on this counter value.
void EnvelopeTick(FmOperator& op, std::uint32_t counter) {
    switch (op.eg_state) {
    case EnvelopeAttack: {
        const std::int32_t inc = EnvelopeIncrementTable[op.eg_attackSelect +
                                                        ((counter >> op.eg_attackShift) & 7)];
        op.eg_attenuation += (inc * (-op.eg_attenuation - 1)) >> 3;
        if (op.eg_attenuation <= 0) {
            op.eg_attenuation = 0;
            op.eg_state = EnvelopeDecay;
        }
        break;
    }
    case EnvelopeDecay:
        op.eg_attenuation +=
            EnvelopeIncrementTable[op.eg_decaySelect + ((counter >> op.eg_decayShift) & 7)];
        if (static_cast<std::uint32_t>(op.eg_attenuation) >= op.eg_sustainLevel)
            op.eg_state = EnvelopeSustain;
        break;
    case EnvelopeSustain:
        op.eg_attenuation = std::min(
            op.eg_attenuation +
                EnvelopeIncrementTable[op.eg_releaseSelect + ((counter >> op.eg_releaseShift) & 7)],
            kMaxAttenuation);
        break;
    default: // release
        op.eg_attenuation +=
            EnvelopeIncrementTable[op.eg_releaseSelect + ((counter >> op.eg_releaseShift) & 7)];
        if (op.eg_attenuation >= kMaxAttenuation) {
            op.eg_attenuation = kMaxAttenuation;
            op.eg_state = EnvelopeOff;
        }
        break;
    }
}

// Phase step of an operator at a vibrato index.
std::uint32_t PhaseStep(const FmChip& chip, const FmChannel& ch, const FmOperator& op,
                        std::uint32_t vibratoIndex) {
    if (op.pg_vibrato != 0) {
        const std::uint32_t f = ch.blockFnum;
        const std::int32_t d = VibratoTable[16 * ((f >> 7) & 7) + vibratoIndex];
        if (d != 0) {
            const std::uint32_t g = f + static_cast<std::uint32_t>(d);
            return (chip.frequencyTable[g & 0x3FF] >> (7 - ((g >> 10) & 7))) * op.pg_multiplier;
        }
    }
    return op.pg_step;
}

void LoadLane(Lane& lane, FmChannel& ch, int channel) {
    const FmOperator& m = ch.op[0];
    const FmOperator& c = ch.op[1];
    lane.pg_counter1 = m.pg_counter;
    lane.pg_counter2 = c.pg_counter;
    lane.lv_base1 = m.lv_adjustedTotalLevel + m.eg_attenuation;
    lane.lv_base2 = c.lv_adjustedTotalLevel + c.eg_attenuation;
    lane.lv_amMask1 = m.lv_amMask;
    lane.lv_amMask2 = c.lv_amMask;
    lane.wave1 = FastWave + m.waveformOffset;
    lane.wave2 = FastWave + c.waveformOffset;
    lane.previous0 = m.previous[0];
    lane.previous1 = m.previous[1];
    lane.feedbackShift = m.feedbackShift != 0 ? 16u - m.feedbackShift : 0u;
    lane.feedbackMask = m.feedbackShift != 0 ? -1 : 0;
    lane.additiveMask = m.connection != 0 ? -1 : 0;
    lane.fmMask = m.connection != 0 ? 0 : -1;
    lane.channel = channel;
}

void RenderChunk(FmChip& chip, std::uint8_t* destination, int n) {
    // 1. Oscillators and noise for the whole chunk.
    std::uint32_t amValue[kChunk];
    std::uint32_t vibratoIndex[kChunk];
    for (int s = 0; s < n; ++s) {
        chip.amCounter += chip.amStep;
        if (chip.amCounter >= 210u << 24)
            chip.amCounter -= 210u << 24;
        const std::uint32_t t = AmplitudeTable[chip.amCounter >> 24];
        amValue[s] = chip.amDepth != 0 ? t : t >> 2;
        chip.vibratoCounter += chip.vibratoStep;
        vibratoIndex[s] = ((chip.vibratoCounter >> 24) & 7) | chip.vibratoDepth;
    }
    for (int s = 0; s < n; ++s) {
        chip.noiseAccumulator += chip.noiseStep;
        std::uint32_t shifts = chip.noiseAccumulator >> 16;
        chip.noiseAccumulator &= 0xFFFF;
        while (shifts-- != 0) {
            if ((chip.noiseRegister & 1) != 0)
                chip.noiseRegister ^= 0x800302;
            chip.noiseRegister >>= 1;
        }
    }

    // 2. Lanes for the channels that can sound.
    Lane lanes[9];
    int laneOf[9];
    int laneCount = 0;
    for (int c = 0; c < 9; ++c) {
        FmChannel& ch = chip.channels[c];
        laneOf[c] = -1;
        if (MayBeHeard(ch.op[0]) || MayBeHeard(ch.op[1]) || ch.op[0].previous[0] != 0 ||
            ch.op[0].previous[1] != 0) {
            laneOf[c] = laneCount;
            LoadLane(lanes[laneCount++], ch, c);
        }
    }

    TickSchedule ticks{};
    for (int op = 0; op < kOperators; ++op)
        ticks.shiftOf[op] = -1;
    for (int op = 0; op < kOperators; ++op)
        ticks.Set(op, TickShift(OperatorOf(chip, op)));

    // 3. Stretches of constant vibrato index.
    std::int16_t samples[kChunk];
    std::uint32_t egClock = chip.eg_clock;
    std::uint32_t egCounter = chip.eg_counter;
    const std::uint32_t egStep = chip.eg_clockStep;
    const std::uint32_t egPeriod = chip.eg_clockPeriod;
    std::int32_t sum = 0;
    int s = 0;
    while (s < n) {
        int end = s + 1;
        while (end < n && vibratoIndex[end] == vibratoIndex[s])
            ++end;
        for (int c = 0; c < 9; ++c) {
            FmChannel& ch = chip.channels[c];
            const std::uint32_t step1 = PhaseStep(chip, ch, ch.op[0], vibratoIndex[s]);
            const std::uint32_t step2 = PhaseStep(chip, ch, ch.op[1], vibratoIndex[s]);
            if (laneOf[c] >= 0) {
                lanes[laneOf[c]].pg_step1 = step1;
                lanes[laneOf[c]].pg_step2 = step2;
            } else {
                const std::uint32_t length = static_cast<std::uint32_t>(end - s);
                ch.op[0].pg_counter += step1 * length;
                ch.op[1].pg_counter += step2 * length;
            }
        }

        for (; s < end; ++s) {
            const std::uint32_t am = amValue[s];
            sum = 0;
            for (int l = 0; l < laneCount; ++l) {
                Lane& lane = lanes[l];
                // Operator 1, heard or modulating one sample late.
                const std::int32_t out = lane.previous0 + lane.previous1;
                const std::int32_t late = lane.previous1;
                const std::int32_t feedback =
                    (out >> lane.feedbackShift) & lane.feedbackMask;
                const std::int32_t level1 =
                    (lane.lv_base1 + static_cast<std::int32_t>(am & lane.lv_amMask1)) << 4;
                lane.previous0 = late;
                lane.previous1 = Level(
                    level1 +
                    lane.wave1[(static_cast<std::int32_t>(lane.pg_counter1 >> 16) + feedback) &
                               (kWaveformLength - 1)]);
                sum += late & lane.additiveMask;
                // Operator 2.
                const std::int32_t modulation = late & lane.fmMask;
                const std::int32_t level2 =
                    (lane.lv_base2 + static_cast<std::int32_t>(am & lane.lv_amMask2)) << 4;
                sum += Level(
                    level2 +
                    lane.wave2[(static_cast<std::int32_t>(lane.pg_counter2 >> 16) + modulation) &
                               (kWaveformLength - 1)]);
                lane.pg_counter1 += lane.pg_step1;
                lane.pg_counter2 += lane.pg_step2;
            }
            samples[s] = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));

            // 4. Envelope ticks after the sample.
            egClock += egStep;
            while (egClock >= egPeriod) {
                egClock -= egPeriod;
                const std::uint32_t counter = ++egCounter;
                const int low = counter == 0 ? kMaxShift
                                             : std::min(__builtin_ctz(counter), kMaxShift);
                std::uint32_t due = ticks.upToShift[low];
                while (due != 0) {
                    const int op = __builtin_ctz(due);
                    due &= due - 1;
                    FmOperator& o = OperatorOf(chip, op);
                    EnvelopeTick(o, counter);
                    const int l = laneOf[op / 2];
                    if (l >= 0) {
                        const std::int32_t base = o.lv_adjustedTotalLevel + o.eg_attenuation;
                        if (op % 2 == 0)
                            lanes[l].lv_base1 = base;
                        else
                            lanes[l].lv_base2 = base;
                    }
                    ticks.Set(op, TickShift(o));
                }
            }
        }
    }

    chip.eg_clock = egClock;
    chip.eg_counter = egCounter;
    for (int l = 0; l < laneCount; ++l) {
        const Lane& lane = lanes[l];
        FmChannel& ch = chip.channels[lane.channel];
        ch.op[0].pg_counter = lane.pg_counter1;
        ch.op[1].pg_counter = lane.pg_counter2;
        ch.op[0].previous[0] = lane.previous0;
        ch.op[0].previous[1] = lane.previous1;
    }
    for (int i = 0; i < n; ++i) {
        const std::uint16_t u = static_cast<std::uint16_t>(samples[i]);
        destination[2 * i] = static_cast<std::uint8_t>(u & 0xFF);
        destination[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    Scratch.sample = sum;
    Scratch.amValue = amValue[n - 1];
    Scratch.vibratoIndex = vibratoIndex[n - 1];
}

} // namespace

void GenerateSamples(FmChip& chip, std::uint8_t* destination, int count) {
    if (count <= 0)
        return;
    if ((chip.rhythm & 0x20) != 0) {
        GenerateSamplesPlain(chip, destination, count);
        return;
    }
    if (!fastTablesBuilt)
        BuildFastTables();
    while (count > 0) {
        const int n = std::min(count, kChunk);
        RenderChunk(chip, destination, n);
        destination += 2 * n;
        count -= n;
    }
}

} // namespace velmora::tonemill
