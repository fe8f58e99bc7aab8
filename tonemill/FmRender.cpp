// GenerateSamples: the chip's sample generation arranged for speed. It gives
// exactly the samples and the chip state of GenerateSamplesPlain.
//
// Samples are made in chunks of up to 64. The chip's steps run in the same
// order of cause and effect, but each over the whole chunk:
//  1. only channels that can be heard (or still carry a feedback value) get a
//     lane, a compact record of their two operators; the others only advance
//     their phases, in one step per stretch of constant vibrato;
//  2. the tremolo and vibrato oscillators and the noise generator run ahead,
//     since nothing in the chunk feeds back into them; per sample only when
//     some operator follows them;
//  3. the envelopes run through the chunk's ticks, visiting only the ticks on
//     which some operator's rate divider fires and only operators whose
//     envelope can still change, and each lane operator's level is written
//     out per sample;
//  4. the lanes then render side by side, so that their feedback chains
//     overlap, without branches: a level of 384 or more yields index 6144 or
//     more, which the level table holds as silence; in rhythm mode the
//     rhythm section follows them.
#include "tonemill/FmChip.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velmora::tonemill {

namespace {

constexpr int kChunk = 64;
constexpr int kOperators = 18;
constexpr int kMaxShift = 12;
constexpr std::uint8_t kStillSelect = 14 * 8;

// LevelTable and WaveformTable in 16 bits. The level table goes on with
// silence up to the largest index a clamped level (6144) and a waveform entry
// (6144) can make, so that no lookup needs a test.
std::int16_t FastLevel[2 * kLevelTableSize + 1];
std::uint16_t FastWave[4 * kWaveformLength];
// The noise register eight shifts on: (r >> 8) ^ NoiseEightShifts[r & 0xFF].
// The feedback of those shifts depends on the low eight bits alone.
std::uint32_t NoiseEightShifts[256];
bool fastTablesBuilt = false;

std::uint32_t ShiftNoise(std::uint32_t r) { return (r >> 1) ^ ((0u - (r & 1)) & (0x800302u >> 1)); }

void BuildFastTables() {
    for (int i = 0; i < kLevelTableSize; ++i)
        FastLevel[i] = static_cast<std::int16_t>(LevelTable[i]);
    for (int i = kLevelTableSize; i <= 2 * kLevelTableSize; ++i)
        FastLevel[i] = 0;
    for (int i = 0; i < 4 * kWaveformLength; ++i)
        FastWave[i] = static_cast<std::uint16_t>(WaveformTable[i]);
    for (std::uint32_t low = 0; low < 256; ++low) {
        std::uint32_t r = low;
        for (int k = 0; k < 8; ++k)
            r = ShiftNoise(r);
        NoiseEightShifts[low] = r;
    }
    fastTablesBuilt = true;
}

// One channel's operators while a chunk renders.
struct Lane {
    std::uint32_t pg_counter1, pg_counter2;
    std::uint32_t pg_step1, pg_step2;
    const std::uint16_t* wave1;
    const std::uint16_t* wave2;
    std::int32_t previous0, previous1;
    // 2^(7 + FB), 0 without feedback: the output times this, over 65536, is
    // the self-modulation in waveform steps.
    std::int32_t feedbackFactor;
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
    int lowestShift;

    void Set(int n, int shift) {
        if (shiftOf[n] == shift)
            return;
        if (shiftOf[n] >= 0)
            byShift[shiftOf[n]] &= ~(1u << n);
        shiftOf[n] = shift;
        if (shift >= 0)
            byShift[shift] |= 1u << n;
        Rebuild();
    }

    void Rebuild() {
        std::uint32_t all = 0;
        lowestShift = -1;
        for (int s = 0; s <= kMaxShift; ++s) {
            if (byShift[s] != 0 && lowestShift < 0)
                lowestShift = s;
            all |= byShift[s];
            upToShift[s] = all;
        }
    }

    // The first counter value after `counter` on which some divider fires, as
    // a distance; 0 when none ever does.
    std::uint32_t NextDue(std::uint32_t counter) const {
        if (lowestShift < 0)
            return 0;
        const std::uint32_t step = 1u << lowestShift;
        const std::uint32_t next = counter + 1;
        return 1 + (((next + step - 1) & ~(step - 1)) - next);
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

std::int32_t FeedbackFactor(const FmOperator& modulator) {
    return modulator.feedbackShift != 0 ? std::int32_t{1} << modulator.feedbackShift : 0;
}

void LoadLane(Lane& lane, FmChannel& ch, int channel) {
    const FmOperator& m = ch.op[0];
    const FmOperator& c = ch.op[1];
    lane.pg_counter1 = m.pg_counter;
    lane.pg_counter2 = c.pg_counter;
    lane.wave1 = FastWave + m.waveformOffset;
    lane.wave2 = FastWave + c.waveformOffset;
    lane.previous0 = m.previous[0];
    lane.previous1 = m.previous[1];
    lane.feedbackFactor = FeedbackFactor(m);
    lane.additiveMask = m.connection != 0 ? -1 : 0;
    lane.fmMask = m.connection != 0 ? 0 : -1;
    lane.channel = channel;
}

// K lanes side by side over samples [from, to): their feedback chains overlap.
// Lane k's operator levels are rows 2k and 2k + 1 of level. Without Additive
// every lane has connection 0 (frequency modulation), as nearly all music does.
template <int K, bool Additive>
void RenderLanes(Lane* lane, const std::int32_t (*level)[kChunk], int from, int to,
                 std::int32_t* sum) {
    std::uint32_t counter1[K], counter2[K];
    std::int32_t previous0[K], previous1[K];
    for (int k = 0; k < K; ++k) {
        counter1[k] = lane[k].pg_counter1;
        counter2[k] = lane[k].pg_counter2;
        previous0[k] = lane[k].previous0;
        previous1[k] = lane[k].previous1;
    }
    for (int s = from; s < to; ++s) {
        std::int32_t v = sum[s];
        for (int k = 0; k < K; ++k) {
            const Lane& ln = lane[k];
            // Operator 1 with its feedback; its output is used one sample late.
            const std::int32_t out = previous0[k] + previous1[k];
            const std::int32_t late = previous1[k];
            const std::uint32_t feedback =
                static_cast<std::uint32_t>((out * ln.feedbackFactor) >> 16);
            previous0[k] = late;
            previous1[k] = FastLevel[static_cast<std::uint32_t>(level[2 * k][s]) +
                                     ln.wave1[((counter1[k] >> 16) + feedback) &
                                              (kWaveformLength - 1)]];
            if constexpr (Additive)
                v += late & ln.additiveMask;
            // Operator 2.
            const std::uint32_t modulation =
                static_cast<std::uint32_t>(Additive ? late & ln.fmMask : late);
            v += FastLevel[static_cast<std::uint32_t>(level[2 * k + 1][s]) +
                           ln.wave2[((counter2[k] >> 16) + modulation) & (kWaveformLength - 1)]];
            counter1[k] += ln.pg_step1;
            counter2[k] += ln.pg_step2;
        }
        sum[s] = v;
    }
    for (int k = 0; k < K; ++k) {
        lane[k].pg_counter1 = counter1[k];
        lane[k].pg_counter2 = counter2[k];
        lane[k].previous0 = previous0[k];
        lane[k].previous1 = previous1[k];
    }
}

template <bool Additive>
void RenderLaneSet(int count, Lane* lanes, const std::int32_t (*level)[kChunk], int from, int to,
                   std::int32_t* sum) {
    switch (count) {
    case 1: RenderLanes<1, Additive>(lanes, level, from, to, sum); break;
    case 2: RenderLanes<2, Additive>(lanes, level, from, to, sum); break;
    case 3: RenderLanes<3, Additive>(lanes, level, from, to, sum); break;
    case 4: RenderLanes<4, Additive>(lanes, level, from, to, sum); break;
    case 5: RenderLanes<5, Additive>(lanes, level, from, to, sum); break;
    case 6: RenderLanes<6, Additive>(lanes, level, from, to, sum); break;
    case 7: RenderLanes<7, Additive>(lanes, level, from, to, sum); break;
    case 8: RenderLanes<8, Additive>(lanes, level, from, to, sum); break;
    case 9: RenderLanes<9, Additive>(lanes, level, from, to, sum); break;
    default: break;
    }
}

// Channels 6..8 in rhythm mode: the bass drum and the four drums that sound
// from operator levels at phases made of channel 7 and 8 phase bits and noise.
struct RhythmSection {
    std::uint32_t pg_counter[6]; // operators 12..17
    std::uint32_t pg_step[6];
    const std::int32_t* level[6];
    const std::uint16_t* wave[6];
    std::int32_t previous0, previous1; // the bass drum's modulator
    std::int32_t feedbackFactor;
    std::int32_t fmMask; // the bass drum's modulator only ever modulates
};

void LoadRhythm(RhythmSection& r, const FmChip& chip) {
    for (int i = 0; i < 6; ++i) {
        const FmOperator& o = chip.channels[6 + i / 2].op[i % 2];
        r.pg_counter[i] = o.pg_counter;
        r.wave[i] = FastWave + o.waveformOffset;
    }
    const FmOperator& m = chip.channels[6].op[0];
    r.previous0 = m.previous[0];
    r.previous1 = m.previous[1];
    r.feedbackFactor = FeedbackFactor(m);
    r.fmMask = m.connection != 0 ? 0 : -1;
}

void StoreRhythm(const RhythmSection& r, FmChip& chip) {
    for (int i = 0; i < 6; ++i)
        chip.channels[6 + i / 2].op[i % 2].pg_counter = r.pg_counter[i];
    chip.channels[6].op[0].previous[0] = r.previous0;
    chip.channels[6].op[0].previous[1] = r.previous1;
}

void RenderRhythm(RhythmSection& r, int from, int to, const std::uint8_t* noiseBit,
                  std::int32_t* sum) {
    enum { BassDrum1, BassDrum2, HiHat, Snare, TomTom, Cymbal };
    const auto drum = [&](int op, int s, std::uint32_t phase) {
        return FastLevel[static_cast<std::uint32_t>(r.level[op][s]) +
                         r.wave[op][phase & (kWaveformLength - 1)]];
    };
    for (int s = from; s < to; ++s) {
        // Bass drum: a melodic channel whose modulator is never heard, doubled.
        const std::int32_t out = r.previous0 + r.previous1;
        const std::int32_t late = r.previous1;
        const std::uint32_t feedback =
            static_cast<std::uint32_t>((out * r.feedbackFactor) >> 16);
        r.previous0 = late;
        r.previous1 = drum(BassDrum1, s, (r.pg_counter[BassDrum1] >> 16) + feedback);
        std::int32_t v =
            2 * drum(BassDrum2, s,
                     (r.pg_counter[BassDrum2] >> 16) + static_cast<std::uint32_t>(late & r.fmMask));

        const std::uint32_t c7 = r.pg_counter[HiHat] >> 16;
        const std::uint32_t c8 = r.pg_counter[Cymbal] >> 16;
        const bool res1 = ((((c7 >> 2) ^ (c7 >> 7)) | (c7 >> 3)) & 1) != 0;
        const bool res2 = (((c8 >> 3) ^ (c8 >> 5)) & 1) != 0;
        const bool noise = noiseBit[s] != 0;
        std::uint32_t phase = (res1 || res2) ? 0x234 : 0xD0;
        if (noise)
            phase = (phase & 0x200) != 0 ? 0x2D0 : 0x34;
        v += 2 * drum(HiHat, s, phase);
        phase = ((c7 >> 8) & 1) != 0 ? 0x200 : 0x100;
        if (noise)
            phase ^= 0x100;
        v += 2 * drum(Snare, s, phase);
        v += 2 * drum(TomTom, s, r.pg_counter[TomTom] >> 16);
        v += 2 * drum(Cymbal, s, (res1 || res2) ? 0x300 : 0x100);
        sum[s] += v;
        for (int i = 0; i < 6; ++i)
            r.pg_counter[i] += r.pg_step[i];
    }
}

// Level-table units of a level: 16 per step, 6144 and above silent.
inline std::int32_t LevelIndex(std::int32_t level) {
    return std::min(level << 4, static_cast<std::int32_t>(kLevelTableSize));
}

std::uint32_t AmplitudeAt(const FmChip& chip) {
    const std::uint32_t t = AmplitudeTable[chip.amCounter >> 24];
    return chip.amDepth != 0 ? t : t >> 2;
}

void RenderChunk(FmChip& chip, std::uint8_t* destination, int n) {
    const std::uint64_t samples = static_cast<std::uint64_t>(n);

    // 1. Lanes for the channels that can sound; in rhythm mode channels 6..8
    // are the rhythm section.
    const bool rhythm = (chip.rhythm & 0x20) != 0;
    Lane lanes[9];
    int laneOf[9];
    bool leveled[9] = {}; // the channel's operator levels are needed per sample
    int laneCount = 0;
    bool tremolo = false; // a rendered operator follows the tremolo oscillator
    bool vibrato = false; // an operator follows the vibrato oscillator
    bool additive = false; // a lane's modulator is heard
    for (int c = 0; c < 9; ++c) {
        FmChannel& ch = chip.channels[c];
        laneOf[c] = -1;
        vibrato = vibrato || ch.op[0].pg_vibrato != 0 || ch.op[1].pg_vibrato != 0;
        if (rhythm && c >= 6) {
            leveled[c] = true;
        } else if (MayBeHeard(ch.op[0]) || MayBeHeard(ch.op[1]) || ch.op[0].previous[0] != 0 ||
                   ch.op[0].previous[1] != 0) {
            laneOf[c] = laneCount;
            LoadLane(lanes[laneCount++], ch, c);
            leveled[c] = true;
            additive = additive || ch.op[0].connection != 0;
        }
        if (leveled[c])
            tremolo = tremolo || (ch.op[0].lv_amMask | ch.op[1].lv_amMask) != 0;
    }
    RhythmSection drums; // filled only in rhythm mode
    if (rhythm)
        LoadRhythm(drums, chip);

    // 2. The oscillators and the noise generator; nothing in the chunk feeds
    // back into them. Per sample only where an operator follows them.
    std::uint32_t amValue[kChunk];
    constexpr std::uint32_t kAmplitudeWrap = 210u << 24;
    if (tremolo) {
        for (int s = 0; s < n; ++s) {
            chip.amCounter += chip.amStep;
            if (chip.amCounter >= kAmplitudeWrap)
                chip.amCounter -= kAmplitudeWrap;
            amValue[s] = AmplitudeAt(chip);
        }
    } else {
        // The step is below the wrap, so one subtraction a sample is a remainder.
        chip.amCounter =
            static_cast<std::uint32_t>((chip.amCounter + samples * chip.amStep) % kAmplitudeWrap);
    }
    std::uint32_t vibratoIndex[kChunk];
    if (vibrato) {
        for (int s = 0; s < n; ++s) {
            chip.vibratoCounter += chip.vibratoStep;
            vibratoIndex[s] = ((chip.vibratoCounter >> 24) & 7) | chip.vibratoDepth;
        }
    } else {
        chip.vibratoCounter += static_cast<std::uint32_t>(samples * chip.vibratoStep);
    }
    // The noise register shifts once per whole 65536 of its accumulator; the
    // drums hear its low bit at each sample.
    std::uint8_t noiseBit[kChunk];
    std::uint32_t noiseRegister = chip.noiseRegister;
    if (rhythm) {
        for (int s = 0; s < n; ++s) {
            noiseBit[s] = static_cast<std::uint8_t>(noiseRegister & 1);
            chip.noiseAccumulator += chip.noiseStep;
            for (std::uint32_t k = chip.noiseAccumulator >> 16; k != 0; --k)
                noiseRegister = ShiftNoise(noiseRegister);
            chip.noiseAccumulator &= 0xFFFF;
        }
    } else {
        const std::uint64_t noise = chip.noiseAccumulator + samples * chip.noiseStep;
        chip.noiseAccumulator = static_cast<std::uint32_t>(noise & 0xFFFF);
        std::uint64_t k = noise >> 16;
        for (; k >= 8; k -= 8)
            noiseRegister = (noiseRegister >> 8) ^ NoiseEightShifts[noiseRegister & 0xFF];
        for (; k != 0; --k)
            noiseRegister = ShiftNoise(noiseRegister);
    }
    chip.noiseRegister = noiseRegister;

    // 3. Envelopes over the chunk, keeping each lane operator's level per sample.
    TickSchedule ticks{};
    for (int op = 0; op < kOperators; ++op) {
        const int shift = TickShift(OperatorOf(chip, op));
        ticks.shiftOf[op] = shift;
        if (shift >= 0)
            ticks.byShift[shift] |= 1u << op;
    }
    ticks.Rebuild();
    // Lane l's operators keep their levels in rows 2l and 2l + 1, the
    // rhythm section's after the lanes'.
    alignas(32) std::int32_t level[kOperators][kChunk];
    int rowOf[kOperators];
    int rows = 0;
    for (int l = 0; l < laneCount; ++l) {
        rowOf[2 * lanes[l].channel] = rows++;
        rowOf[2 * lanes[l].channel + 1] = rows++;
    }
    if (rhythm)
        for (int op = 12; op < kOperators; ++op)
            rowOf[op] = rows++;
    int written[kOperators] = {}; // the operator's row holds the samples before this one
    const auto fillLevel = [&](int op, int to, std::int32_t base) {
        const bool followsTremolo = tremolo && OperatorOf(chip, op).lv_amMask != 0;
        std::int32_t* row = level[rowOf[op]];
        const std::int32_t value = followsTremolo ? base : LevelIndex(base);
        if (written[op] == 0 && to == kChunk) {
            // The usual case, a level that holds through a whole chunk.
            for (int i = 0; i < kChunk; ++i)
                row[i] = value;
        } else {
            std::fill(row + written[op], row + to, value);
        }
        written[op] = to;
    };
    const std::uint32_t egPeriod = chip.eg_clockPeriod;
    const std::uint64_t egStep = chip.eg_clockStep;
    const std::uint64_t egClock = chip.eg_clock + samples * egStep;
    const std::uint64_t tickCount = egPeriod != 0 ? egClock / egPeriod : 0;
    const std::uint32_t firstCounter = chip.eg_counter;
    for (std::uint64_t j = ticks.NextDue(firstCounter); j != 0 && j <= tickCount;) {
        const std::uint32_t counter = firstCounter + static_cast<std::uint32_t>(j);
        const int low = counter == 0 ? kMaxShift : std::min(__builtin_ctz(counter), kMaxShift);
        // Tick j comes in the advance after the first sample that carries
        // the clock to j periods.
        const int after =
            static_cast<int>((j * egPeriod - chip.eg_clock + egStep - 1) / egStep) - 1;
        for (std::uint32_t due = ticks.upToShift[low]; due != 0; due &= due - 1) {
            const int op = __builtin_ctz(due);
            FmOperator& o = OperatorOf(chip, op);
            const std::int32_t before = o.lv_adjustedTotalLevel + o.eg_attenuation;
            const std::uint8_t state = o.eg_state;
            EnvelopeTick(o, counter);
            // Only a new state or the floor of 511 can end an operator's ticking.
            if (o.eg_state != state || o.eg_attenuation >= kMaxAttenuation)
                ticks.Set(op, TickShift(o));
            if (leveled[op / 2] && written[op] <= after &&
                o.lv_adjustedTotalLevel + o.eg_attenuation != before)
                fillLevel(op, after + 1, before);
        }
        const std::uint32_t next = ticks.NextDue(counter);
        j = next == 0 ? 0 : j + next;
    }
    chip.eg_counter += static_cast<std::uint32_t>(tickCount);
    chip.eg_clock = static_cast<std::uint32_t>(egClock - tickCount * egPeriod);
    for (int c = 0; c < 9; ++c) {
        if (!leveled[c])
            continue;
        for (int k = 0; k < 2; ++k) {
            const int op = 2 * c + k;
            const FmOperator& o = OperatorOf(chip, op);
            fillLevel(op, n, o.lv_adjustedTotalLevel + o.eg_attenuation);
            std::int32_t* lv = level[rowOf[op]];
            if (tremolo && o.lv_amMask != 0) {
                for (int s = 0; s < n; ++s)
                    lv[s] = LevelIndex(lv[s] + static_cast<std::int32_t>(amValue[s]));
            }
            if (laneOf[c] < 0)
                drums.level[op - 12] = lv;
        }
    }

    // 4. All lanes side by side, over stretches of constant vibrato index.
    alignas(32) std::int32_t sum[kChunk] = {};
    int s = 0;
    while (s < n) {
        int end = n;
        std::uint32_t index = 0;
        if (vibrato) {
            index = vibratoIndex[s];
            end = s + 1;
            while (end < n && vibratoIndex[end] == index)
                ++end;
        }
        for (int c = 0; c < 9; ++c) {
            FmChannel& ch = chip.channels[c];
            const std::uint32_t step1 = PhaseStep(chip, ch, ch.op[0], index);
            const std::uint32_t step2 = PhaseStep(chip, ch, ch.op[1], index);
            if (laneOf[c] >= 0) {
                lanes[laneOf[c]].pg_step1 = step1;
                lanes[laneOf[c]].pg_step2 = step2;
            } else if (rhythm && c >= 6) {
                drums.pg_step[2 * (c - 6)] = step1;
                drums.pg_step[2 * (c - 6) + 1] = step2;
            } else {
                const std::uint32_t length = static_cast<std::uint32_t>(end - s);
                ch.op[0].pg_counter += step1 * length;
                ch.op[1].pg_counter += step2 * length;
            }
        }
        if (additive)
            RenderLaneSet<true>(laneCount, lanes, level, s, end, sum);
        else
            RenderLaneSet<false>(laneCount, lanes, level, s, end, sum);
        if (rhythm)
            RenderRhythm(drums, s, end, noiseBit, sum);
        s = end;
    }

    for (int l = 0; l < laneCount; ++l) {
        const Lane& lane = lanes[l];
        FmChannel& ch = chip.channels[lane.channel];
        ch.op[0].pg_counter = lane.pg_counter1;
        ch.op[1].pg_counter = lane.pg_counter2;
        ch.op[0].previous[0] = lane.previous0;
        ch.op[0].previous[1] = lane.previous1;
    }
    if (rhythm)
        StoreRhythm(drums, chip);

    // 5. Clamped to 16 bits, little-endian.
    std::int16_t pcm[kChunk];
    for (int i = 0; i < n; ++i)
        pcm[i] = static_cast<std::int16_t>(std::clamp(sum[i], -32768, 32767));
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(destination, pcm, 2 * static_cast<std::size_t>(n));
    } else {
        for (int i = 0; i < n; ++i) {
            const std::uint16_t u = static_cast<std::uint16_t>(pcm[i]);
            destination[2 * i] = static_cast<std::uint8_t>(u & 0xFF);
            destination[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
        }
    }

    Scratch.sample = sum[n - 1];
    Scratch.amValue = AmplitudeAt(chip);
    Scratch.vibratoIndex = ((chip.vibratoCounter >> 24) & 7) | chip.vibratoDepth;
}

} // namespace

void GenerateSamples(FmChip& chip, std::uint8_t* destination, int count) {
    if (count <= 0)
        return;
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
