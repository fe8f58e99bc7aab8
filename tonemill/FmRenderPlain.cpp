// The chip's sample generation written as the chip works, one sample and one
// operator at a time. It is the reference for the fast renderer: both must
// give the same samples, bit for bit.
#include "tonemill/FmChip.h"

namespace velmora::tonemill {

namespace {

// Everything here is attenuation, so a larger sum is quieter. Scratch.amValue must already hold
// the current sample's tremolo value, and the operator's mask decides which of its bits count.
std::int32_t OperatorLevel(const FmOperator& op) {
    return op.lv_adjustedTotalLevel + op.eg_attenuation +
           static_cast<std::int32_t>(Scratch.amValue & op.lv_amMask);
}

std::int32_t LevelAt(std::int32_t level, const FmOperator& op, std::uint32_t step) {
    // Level and waveform entry are added because both are logarithmic; LevelTable turns the sum
    // into a linear sample. The mask wraps steps past either end of the waveform, including
    // negative ones from the callers' signed shifts, and relies on a power-of-two length.
    const std::uint32_t i = static_cast<std::uint32_t>(level) * 16 +
                            WaveformTable[op.waveformOffset + (step & (kWaveformLength - 1))];
    // An attenuation beyond the table is silence, so the bound also keeps the read inside it.
    return i < kLevelTableSize ? LevelTable[i] : 0;
}

// Carrier: the modulation moves the phase by whole waveform steps.
std::int32_t CarrierOutput(std::int32_t level, const FmOperator& op, std::uint32_t phase,
                           std::int32_t modulation) {
    const std::uint32_t p = (phase & 0xFFFF0000u) + (static_cast<std::uint32_t>(modulation) << 16);
    return LevelAt(level, op, static_cast<std::uint32_t>(static_cast<std::int32_t>(p) >> 16));
}

// Self-feedback: the modulation is in phase-counter units.
std::int32_t FeedbackOutput(std::int32_t level, const FmOperator& op, std::uint32_t phase,
                            std::int32_t modulation) {
    // The phase fraction is dropped before the modulation is added, so only the modulation's own
    // low 16 bits can never carry into the step.
    const std::uint32_t p = (phase & 0xFFFF0000u) + static_cast<std::uint32_t>(modulation);
    return LevelAt(level, op, static_cast<std::uint32_t>(static_cast<std::int32_t>(p) >> 16));
}

// Operator 1 with its one-sample delay into the modulator destination.
void ModulatorStep(FmOperator& m, std::int32_t* destination) {
    // Feedback uses the sum of the last two outputs, so it must be taken before the history
    // shifts.
    std::int32_t out = m.previous[0] + m.previous[1];
    m.previous[0] = m.previous[1];
    if (destination != nullptr)
        *destination += m.previous[0];
    // A silent operator leaves zero in the history, so the feedback dies out over the next
    // samples.
    m.previous[1] = 0;
    const std::int32_t level = OperatorLevel(m);
    if (level < kSilentLevel) {
        if (m.feedbackShift == 0)
            out = 0;
        m.previous[1] =
            FeedbackOutput(level, m, m.pg_counter, static_cast<std::int32_t>(
                                                      static_cast<std::uint32_t>(out)
                                                      << m.feedbackShift));
    }
}

void MelodicChannel(FmChannel& ch) {
    // This must be cleared first: ModulatorStep may add to it through the destination pointer, and
    // the carrier reads it afterwards.
    Scratch.phaseModulation = 0;
    ModulatorStep(ch.op[0], ch.op[0].modulatorDestination);
    const FmOperator& c = ch.op[1];
    const std::int32_t level = OperatorLevel(c);
    if (level < kSilentLevel)
        Scratch.sample += CarrierOutput(level, c, c.pg_counter, Scratch.phaseModulation);
}

// Level of op at a fixed waveform step, for the noise-driven drums.
std::int32_t DrumOutput(const FmOperator& op, std::uint32_t phase) {
    const std::int32_t level = OperatorLevel(op);
    if (level >= kSilentLevel)
        return 0;
    // The shift turns a waveform step into phase-counter units, which CarrierOutput shifts back.
    return CarrierOutput(level, op, phase << 16, 0);
}

void RhythmSection(FmChip& chip, std::uint32_t noise) {
    FmChannel* ch = chip.channels;

    // Bass drum: operator 1 only ever modulates.
    Scratch.phaseModulation = 0;
    FmOperator& bd1 = ch[6].op[0];
    // With a nonzero connection the output is dropped, but the step still runs to keep the
    // feedback history moving.
    ModulatorStep(bd1, bd1.connection == 0 ? &Scratch.phaseModulation : nullptr);
    const FmOperator& bd2 = ch[6].op[1];
    const std::int32_t bdLevel = OperatorLevel(bd2);
    if (bdLevel < kSilentLevel)
        Scratch.sample += 2 * CarrierOutput(bdLevel, bd2, bd2.pg_counter, Scratch.phaseModulation);

    const std::uint32_t c7 = ch[7].op[0].pg_counter >> 16;
    const std::uint32_t c8 = ch[8].op[1].pg_counter >> 16;
    // True when bits 2 and 7 differ or bit 3 is set: 0x04 gives true, 0x84 gives false.
    const bool res1 = ((((c7 >> 2) ^ (c7 >> 7)) | (c7 >> 3)) & 1) != 0;
    const bool res2 = (((c8 >> 3) ^ (c8 >> 5)) & 1) != 0;

    // Hi-hat.
    std::uint32_t phase = res1 ? 0x234 : 0xD0;
    if (res2)
        phase = 0x234;
    if ((phase & 0x200) != 0 && noise != 0)
        phase = 0x2D0;
    // The noise change above keeps bit 0x200 set, so at most one of the two applies: 0x234 becomes
    // 0x2D0, 0xD0 becomes 0x34.
    if ((phase & 0x200) == 0 && noise != 0)
        phase = 0x34;
    Scratch.sample += 2 * DrumOutput(ch[7].op[0], phase);

    // Snare drum.
    phase = ((c7 >> 8) & 1) != 0 ? 0x200 : 0x100;
    // Noise turns 0x200 into 0x300 and 0x100 into 0.
    if (noise != 0)
        phase ^= 0x100;
    Scratch.sample += 2 * DrumOutput(ch[7].op[1], phase);

    // Tom-tom.
    const FmOperator& tom = ch[8].op[0];
    const std::int32_t tomLevel = OperatorLevel(tom);
    if (tomLevel < kSilentLevel)
        Scratch.sample += 2 * CarrierOutput(tomLevel, tom, tom.pg_counter, 0);

    // Top cymbal.
    phase = (res1 || res2) ? 0x300 : 0x100;
    Scratch.sample += 2 * DrumOutput(ch[8].op[1], phase);
}

void AdvanceEnvelope(FmOperator& op, std::uint32_t counter) {
    std::uint8_t shift = 0;
    std::uint8_t select = 0;
    switch (op.eg_state) {
    case EnvelopeAttack:
        shift = op.eg_attackShift;
        select = op.eg_attackSelect;
        break;
    case EnvelopeDecay:
        shift = op.eg_decayShift;
        select = op.eg_decaySelect;
        break;
    case EnvelopeSustain:
        // A nonzero type holds the level until the state changes; otherwise the sound keeps fading
        // at the release rate.
        if (op.eg_sustainType != 0)
            return;
        shift = op.eg_releaseShift;
        select = op.eg_releaseSelect;
        break;
    case EnvelopeRelease:
        shift = op.eg_releaseShift;
        select = op.eg_releaseSelect;
        break;
    default:
        return;
    }
    // With a shift of 3 the envelope moves on every eighth count, and the next three counter bits
    // pick one of eight increments in the selected row.
    if ((counter & ((1u << shift) - 1)) != 0)
        return;
    const std::int32_t inc = EnvelopeIncrementTable[select + ((counter >> shift) & 7)];
    switch (op.eg_state) {
    case EnvelopeAttack:
        // The step shrinks as the attenuation falls: from 100 with inc 4, -404 >> 3 is -51,
        // leaving 49. Rounding towards minus infinity makes any positive inc lower it by at least
        // 1, so the attack cannot stall just above zero.
        op.eg_attenuation += (inc * (-op.eg_attenuation - 1)) >> 3;
        if (op.eg_attenuation <= 0) {
            op.eg_attenuation = 0;
            op.eg_state = EnvelopeDecay;
        }
        break;
    case EnvelopeDecay:
        op.eg_attenuation += inc;
        if (static_cast<std::uint32_t>(op.eg_attenuation) >= op.eg_sustainLevel)
            op.eg_state = EnvelopeSustain;
        break;
    case EnvelopeSustain:
        op.eg_attenuation += inc;
        if (op.eg_attenuation > kMaxAttenuation)
            op.eg_attenuation = kMaxAttenuation;
        break;
    default: // release
        op.eg_attenuation += inc;
        if (op.eg_attenuation >= kMaxAttenuation) {
            op.eg_attenuation = kMaxAttenuation;
            op.eg_state = EnvelopeOff;
        }
        break;
    }
}

void AdvancePhase(const FmChip& chip, const FmChannel& ch, FmOperator& op) {
    if (op.pg_vibrato != 0) {
        const std::uint32_t f = ch.blockFnum;
        // Bits 7 to 9 of the frequency number choose a row of 16 and vibratoIndex the column;
        // 0x1A4 selects row 3, starting at entry 48.
        const std::int32_t d = VibratoTable[16 * ((f >> 7) & 7) + Scratch.vibratoIndex];
        if (d != 0) {
            // The offset is added to block and frequency number together, so it can carry into the
            // block, which is why both are extracted again from g.
            const std::uint32_t g = f + static_cast<std::uint32_t>(d);
            op.pg_counter +=
                (chip.frequencyTable[g & 0x3FF] >> (7 - ((g >> 10) & 7))) * op.pg_multiplier;
            return;
        }
    }
    op.pg_counter += op.pg_step;
}

void Advance(FmChip& chip) {
    chip.eg_clock += chip.eg_clockStep;
    // A sample may bring no envelope tick or several; the remainder stays in eg_clock.
    while (chip.eg_clock >= chip.eg_clockPeriod) {
        chip.eg_clock -= chip.eg_clockPeriod;
        ++chip.eg_counter;
        for (int n = 0; n < 18; ++n)
            AdvanceEnvelope(OperatorOf(chip, n), chip.eg_counter);
    }
    for (FmChannel& ch : chip.channels)
        for (FmOperator& op : ch.op)
            AdvancePhase(chip, ch, op);
    // The upper 16 bits count whole register shifts and the fraction carries over: 0x18000 gives
    // one shift and leaves 0x8000.
    chip.noiseAccumulator += chip.noiseStep;
    std::uint32_t shifts = chip.noiseAccumulator >> 16;
    chip.noiseAccumulator &= 0xFFFF;
    // A zero register would stay zero, so it has to start out nonzero.
    while (shifts-- != 0) {
        if ((chip.noiseRegister & 1) != 0)
            chip.noiseRegister ^= 0x800302;
        chip.noiseRegister >>= 1;
    }
}

} // namespace

void GenerateSamplesPlain(FmChip& chip, std::uint8_t* destination, int count) {
    const bool rhythmMode = (chip.rhythm & 0x20) != 0;
    for (int s = 0; s < count; ++s) {
        Scratch.sample = 0;

        // Both low-frequency values must be set before any channel runs, since OperatorLevel and
        // AdvancePhase read them from Scratch.
        chip.amCounter += chip.amStep;
        if (chip.amCounter >= 210u << 24)
            chip.amCounter -= 210u << 24;
        const std::uint32_t t = AmplitudeTable[chip.amCounter >> 24];
        Scratch.amValue = chip.amDepth != 0 ? t : t >> 2;

        chip.vibratoCounter += chip.vibratoStep;
        Scratch.vibratoIndex = ((chip.vibratoCounter >> 24) & 7) | chip.vibratoDepth;

        for (int c = 0; c < 6; ++c)
            MelodicChannel(chip.channels[c]);
        if (rhythmMode) {
            RhythmSection(chip, chip.noiseRegister & 1);
        } else {
            for (int c = 6; c < 9; ++c)
                MelodicChannel(chip.channels[c]);
        }

        std::int32_t v = Scratch.sample;
        if (v > 32767)
            v = 32767;
        else if (v < -32768)
            v = -32768;
        // The bytes are written low first whatever the host's order: -2 becomes 0xFE, 0xFF.
        const std::uint16_t u = static_cast<std::uint16_t>(v);
        destination[2 * s] = static_cast<std::uint8_t>(u & 0xFF);
        destination[2 * s + 1] = static_cast<std::uint8_t>(u >> 8);

        // The state advances only after output, so each sample, including its noise bit, uses the
        // state left by the one before.
        Advance(chip);
    }
}

} // namespace velmora::tonemill
