/*
 * Plays sound effects on an array of channels, each owning at most one device buffer. A request
 * reads the sound's AdLib chunk for its priority, claims a channel, then fills a new buffer from a
 * digitised sample, the AdLib chunk or the PC speaker chunk. Positional requests leave their
 * volume and pan in shared state just before the play call, which takes them and clears them.
 * Nothing signals that a sound has ended: the queries poll the device and update the channel as
 * they go. The settings and the digimap are held by pointer, so later changes to them affect the
 * next sound.
 */
#include "audio/modSound.h"

#include "audio/PcSpeaker.h"
#include "audio/TonemillLibrary.h"
#include "core/modGlobal.h"
#include "data/modAudioT.h"
#include "data/modVSwap.h"
#include "platform/modSoundDevice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>

namespace velmora {

namespace {

// Rate at which ConvertSoundChunk's output is played, as 16-bit samples; another value here would
// change pitch and length.
constexpr int kAdLibRate = 44100;

// The sound number and priority outlive the sound itself: they count only while the device reports
// the buffer as playing. The source position has meaning only when positional is set.
struct SoundChannel {
    int buffer = 0; // device buffer; 0 none
    float sourceX = 0.0f;
    float sourceY = 0.0f;
    bool positional = false;
    std::int32_t priority = 0;
    std::int32_t sound = -1;
};

// Hand-over from PlaySoundAt to SD_PlaySound, good for one call. The defaults mean full volume,
// centred and not positional.
struct PendingPlacement {
    int volume = 0;
    int pan = 0;
    bool positional = false;
};

struct SoundEffectsState {
    const AudioSettings* settings = nullptr;
    const std::vector<int>* digiMap = nullptr;
    std::array<SoundChannel, 1> SoundBuffer{};
    PendingPlacement pending;
};

SoundEffectsState effects;

// Without settings the defaults apply, so sounds can be played before StartSoundEffects.
const AudioSettings& Settings() {
    static const AudioSettings defaults{};
    return effects.settings != nullptr ? *effects.settings : defaults;
}

// A chunk's bytes cut to the length the header gives it.
std::vector<std::uint8_t> ChunkBytes(const AudioChunk& chunk) {
    // A negative header length is raised to 0 before the cast; otherwise it would become a huge
    // unsigned value and the cut would have no effect.
    const std::size_t length =
        std::min(chunk.Bytes.size(), static_cast<std::size_t>(std::max(0, chunk.Length)));
    return {chunk.Bytes.begin(), chunk.Bytes.begin() + static_cast<std::ptrdiff_t>(length)};
}

// The reader ends the program on a chunk the file lacks; a sound that
// cannot be read is only silent.
bool ChunkPresent(int chunk) {
    const AudioChunkState& audio = AudioChunks();
    return chunk >= 0 && chunk < audio.AudioChunkCount &&
           audio.AudioOffsets[static_cast<std::size_t>(chunk)] >= 0;
}

// nearest(v): ties to even, as the FPU rounds by default.
int Nearest(double v) {
    return static_cast<int>(std::nearbyint(v));
}

// -1000 or 1000 times log10 of a 32-bit argument, the logarithm rounded to
// 32 bits before it is scaled.
int ScaledLog(double scale, float argument) {
    const float l = std::log10(argument);
    return Nearest(scale * static_cast<double>(l));
}

// Expects o in 0..359, clockwise from straight ahead, so 1..179 lies to the right and gives a
// positive pan. Front and back mirror each other: 45 gives -1000 * log10(0.5) = 301, 135 gives 301
// too, and 225 and 315 give -301. Exactly 90 and 270 are handled apart because the logarithm's
// argument would be 0 there; the step is large, as 89 gives only 1954.
int PanForAngle(int o) {
    if (o == 0 || o == 180)
        return 0;
    if (o < 90)
        return ScaledLog(-1000.0, 1.0f - static_cast<float>(o) / 90.0f);
    if (o == 90)
        return 10000;
    if (o < 180)
        return ScaledLog(-1000.0, static_cast<float>(o - 90) / 90.0f);
    if (o < 270)
        return ScaledLog(1000.0, 1.0f - static_cast<float>(o - 180) / 90.0f);
    if (o == 270)
        return -10000;
    return ScaledLog(1000.0, static_cast<float>(o - 270) / 90.0f);
}

// Starts a buffer of the kind's format on the channel: the old one is
// stopped and released, the new one starts at full volume, centred.
bool StartBuffer(SoundChannel& channel, const SoundFormat& format,
                 const std::vector<std::uint8_t>& samples) {
    WriteDebugLog("Sound length: " + std::to_string(samples.size()));
    if (channel.buffer != 0) {
        StopSoundBuffer(channel.buffer);
        ReleaseSoundBuffer(channel.buffer);
        channel.buffer = 0;
    }
    channel.buffer = CreateSoundBuffer(format, samples);
    if (channel.buffer == 0)
        return false;
    SetSoundBufferVolume(channel.buffer, 0);
    SetSoundBufferPan(channel.buffer, 0);
    return true;
}

// When conversion fails or yields no samples, the channel keeps its previous buffer, which
// ChooseChannel has already left stopped.
void StartAdLibSound(SoundChannel& channel, const std::vector<std::uint8_t>& chunk) {
    std::vector<std::uint8_t> samples;
    std::string error;
    if (!Tonemill().ConvertSoundChunk(chunk, samples, error)) {
        WriteDebugLog("SD_PlaySound: " + error);
        return;
    }
    if (!samples.empty() && StartBuffer(channel, {kAdLibRate, 16}, samples))
        PlaySoundBuffer(channel.buffer, false);
}

// PC speaker chunks are numbered by the sound itself, while the AdLib chunks start NumSounds
// later. The conversion works in place and its result is played in the same format as digitised
// sounds.
void StartPcSound(SoundChannel& channel, int sound) {
    AudioChunk chunk;
    if (!ChunkPresent(sound) || !LoadAUDIOTChunk(sound, chunk))
        return;
    std::vector<std::uint8_t> samples = ChunkBytes(chunk);
    if (!ConvertPCSound(samples))
        return;
    if (StartBuffer(channel, {kDigitisedSoundRate, 8}, samples))
        PlaySoundBuffer(channel.buffer, false);
}

// The first channel that may take a sound of priority p, or -1.
int ChooseChannel(std::int32_t p) {
    int candidate = -1;
    for (std::size_t i = 0; i < effects.SoundBuffer.size(); ++i) {
        const SoundChannel& channel = effects.SoundBuffer[i];
        const std::string index = std::to_string(i);
        if (channel.buffer == 0) {
            WriteDebugLog("Using SoundBuffer " + index + ", Reason: Unused");
            return static_cast<int>(i);
        }
        if (!SoundBufferPlaying(channel.buffer)) {
            WriteDebugLog("Using SoundBuffer " + index + ", Reason: Not playing");
            return static_cast<int>(i);
        }
        // Equal priority is enough to interrupt. The channel is only noted here, because a free
        // one later in the array is preferred to cutting off a sound.
        if (candidate < 0 && channel.priority <= p)
            candidate = static_cast<int>(i);
    }
    if (candidate < 0)
        return -1;
    WriteDebugLog("Using SoundBuffer " + std::to_string(candidate) +
                  ", Reason: New sound is higher priority");
    SoundChannel& channel = effects.SoundBuffer[static_cast<std::size_t>(candidate)];
    if (SoundBufferPlaying(channel.buffer))
        StopSoundBuffer(channel.buffer);
    return candidate;
}

// The digitised sound that replaces sound n, or -1.
int DigitisedSoundFor(int n) {
    if (effects.digiMap == nullptr)
        return -1;
    const auto& map = *effects.digiMap;
    // The position in the map is the digitised sound's number: with a map of {5, 9}, sound 9 gives
    // 1. The first match wins if a number occurs twice.
    const auto it = std::find(map.begin(), map.end(), n);
    return it == map.end() ? -1 : static_cast<int>(it - map.begin());
}

} // namespace

SoundPlacementValue SoundPlacement(float x, float y, const SoundListener& listener) {
    const float dx = x - listener.x;
    // Map y grows southward while angles count north as 90, hence the swapped subtraction.
    const float dy = listener.y - y;
    const float d = std::sqrt(dx * dx + dy * dy);
    float b = VectorAngle(dy, dx);
    if (b < 0.0f)
        b += 6.28318f;
    const int bearing = Nearest(static_cast<double>(b / 6.28318f * 360.0f));
    // Turns the bearing into an angle relative to the facing. With the listener facing north (90)
    // and the sound due east (bearing 0), o is 90, fully right. Adding 360 once is enough as long
    // as the listener's angle is not negative, since the bearing is at most 360.
    int o = listener.angle - bearing;
    if (o < 0)
        o += 360;
    o %= 360;
    // The factor falls evenly from 1 at the listener to 0.5 at four cells and stays there, so
    // distance never makes a sound quieter than -301. At two cells it is 0.75, a volume of -125.
    const float f = d >= 4.0f ? 0.5f : 1.0f - d / 8.0f;
    return {ScaledLog(1000.0, f), PanForAngle(o)};
}

// Either pointer may be null: default settings then apply, or no sound is replaced by a digitised
// one. The channels are reset without releasing their buffers, so call ReleaseSoundEffects first
// if they hold some.
void StartSoundEffects(const AudioSettings* settings, const std::vector<int>* digiMap) {
    effects.settings = settings;
    effects.digiMap = digiMap;
    effects.SoundBuffer = {};
    effects.pending = {};
}

int SD_PlaySound(int n) {
    WriteDebugLog("SD_PlaySound: " + std::to_string(n));
    const PendingPlacement placement = effects.pending;
    // Cleared before the first return, so that a rejected sound cannot pass its placement on to
    // the next one.
    effects.pending = {};
    const AudioChunkState& audio = AudioChunks();
    if (n < 0 || n >= audio.NumSounds) {
        WriteDebugLog("Received invalid sound number: " + std::to_string(n));
        return -1;
    }
    AudioChunk adlib;
    if (!ChunkPresent(audio.NumSounds + n) || !LoadAUDIOTChunk(audio.NumSounds + n, adlib) ||
        ChunkBytes(adlib).size() < 6) {
        WriteDebugLog("Failed to load adlib sound for checking priority: " + std::to_string(n));
        return -1;
    }
    // The priority is the little-endian word after the chunk's first four bytes, so 50 and 0 give
    // 50; the size check above guarantees both bytes. It is taken from the AdLib chunk whichever
    // kind of sound is played in the end.
    const std::int32_t p = adlib.Bytes[4] | adlib.Bytes[5] << 8;
    const int index = ChooseChannel(p);
    if (index < 0)
        return -1;
    SoundChannel& channel = effects.SoundBuffer[static_cast<std::size_t>(index)];
    channel.priority = p;
    channel.sound = n;
    const AudioSettings& settings = Settings();
    // Tested before SoundMode, so digitised sounds play even when that is 0.
    if (settings.DigitalSound) {
        const int digitised = DigitisedSoundFor(n);
        if (digitised >= 0) {
            // A digitised sound the page file lacks is silent, as one that
            // cannot load: no fall-back to the AdLib sound.
            std::vector<std::uint8_t> samples;
            if (digitised >= PageFile().DigitisedSoundCount || !LoadSound(digitised, samples) ||
                samples.empty())
                return index;
            WriteDebugLog("Playing digital sound");
            channel.positional = placement.positional;
            if (StartBuffer(channel, {kDigitisedSoundRate, 8}, samples)) {
                // StartBuffer has just reset volume and pan, so the placement must follow it, and
                // it must precede playing so that the sound starts in its place.
                SetSoundBufferVolume(channel.buffer, placement.volume);
                SetSoundBufferPan(channel.buffer, placement.pan);
                PlaySoundBuffer(channel.buffer, false);
            }
            return index;
        }
    }
    // Synthesised sounds are never placed: UpdateSoundPositions leaves them be.
    channel.positional = false;
    if (settings.SoundMode == 2) {
        WriteDebugLog("Playing adlib sound");
        StartAdLibSound(channel, ChunkBytes(adlib));
    } else if (settings.SoundMode == 1) {
        WriteDebugLog("Playing pc sound");
        StartPcSound(channel, n);
    }
    // The index says that the channel was claimed, not that something is heard: SoundMode 0 gets
    // here as well.
    return index;
}

int PlaySoundAt(int sound, float x, float y, const SoundListener& listener) {
    const SoundPlacementValue placement = SoundPlacement(x, y, listener);
    effects.pending = {placement.volume, placement.pan, true};
    const int index = SD_PlaySound(sound);
    if (index >= 0) {
        // The channel is known only after the call. The source is stored for synthesised sounds
        // too, but goes unused because positional is false for them.
        SoundChannel& channel = effects.SoundBuffer[static_cast<std::size_t>(index)];
        channel.sourceX = x;
        channel.sourceY = y;
    }
    return index;
}

// Places the sound at the cell's centre: cell (3, 7) becomes (3.5, 7.5).
int PlaySoundAtTile(int sound, int cellX, int cellY, const SoundListener& listener) {
    return PlaySoundAt(sound, static_cast<float>(cellX) + 0.5f, static_cast<float>(cellY) + 0.5f,
                       listener);
}

int SD_SoundPlaying(int i) {
    if (i < 0 || i >= static_cast<int>(effects.SoundBuffer.size()))
        return -1;
    SoundChannel& channel = effects.SoundBuffer[static_cast<std::size_t>(i)];
    int result = -1;
    const std::string index = std::to_string(i);
    if (channel.buffer != 0) {
        const bool playing = SoundBufferPlaying(channel.buffer);
        if (playing) {
            const int position = SoundBufferPosition(channel.buffer);
            WriteDebugLog("SoundBuffer(" + index + ").GetCurrentPosition: \t" +
                          std::to_string(position) + "\t" + std::to_string(position));
            result = channel.sound;
        }
        std::ostringstream status;
        status << std::hex << std::uppercase << (playing ? 1 : 0);
        WriteDebugLog("SoundBuffer(" + index + ").GetStatus: 0x" + status.str());
    }
    // The query also changes state: once the buffer has stopped, the channel forgets its sound
    // number.
    channel.sound = result;
    WriteDebugLog("SD_SoundPlaying(" + index + "): " + std::to_string(result));
    return result;
}

// Pass a real sound number: an idle channel reports -1, so -1 would match it.
bool IsSoundPlaying(int sound) {
    for (std::size_t i = 0; i < effects.SoundBuffer.size(); ++i)
        if (SD_SoundPlaying(static_cast<int>(i)) == sound)
            return true;
    return false;
}

// Compares with >= 0 because 0 is a valid sound number.
bool AnySoundPlaying() {
    for (std::size_t i = 0; i < effects.SoundBuffer.size(); ++i)
        if (SD_SoundPlaying(static_cast<int>(i)) >= 0)
            return true;
    return false;
}

// The buffers stay allocated; ChooseChannel then finds the channel not playing, and StartBuffer
// releases the old buffer when the next one starts.
void StopAllSounds() {
    for (SoundChannel& channel : effects.SoundBuffer)
        if (channel.buffer != 0 && SoundBufferPlaying(channel.buffer))
            StopSoundBuffer(channel.buffer);
}

void UpdateSoundPositions(const SoundListener& listener) {
    for (std::size_t i = 0; i < effects.SoundBuffer.size(); ++i) {
        SoundChannel& channel = effects.SoundBuffer[i];
        // A result of 0 or more also proves that the channel has a buffer, which the two setters
        // below rely on.
        if (SD_SoundPlaying(static_cast<int>(i)) < 0 || !channel.positional)
            continue;
        const SoundPlacementValue placement =
            SoundPlacement(channel.sourceX, channel.sourceY, listener);
        SetSoundBufferVolume(channel.buffer, placement.volume);
        SetSoundBufferPan(channel.buffer, placement.pan);
    }
}

// Resetting the whole channel clears the handle along with the priority and sound number, so a
// second call releases nothing twice.
void ReleaseSoundEffects() {
    for (SoundChannel& channel : effects.SoundBuffer) {
        if (channel.buffer != 0)
            ReleaseSoundBuffer(channel.buffer);
        channel = {};
    }
}

} // namespace velmora
