#include "platform/modSoundDevice.h"

#include "core/modGlobal.h"
#include "platform/DeviceInternal.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

namespace {

// A sound-effect buffer. The callback only reads frames, already at the mix
// rate: resampling (SDL_AudioStream) and every allocation happen on the
// game thread when the buffer is created or its frequency changes.
struct Channel {
    std::vector<std::uint8_t> source; // the samples as given, for a new frequency
    SoundFormat format;
    std::vector<std::int16_t> frames; // mono at MixRate
    std::size_t position = 0;
    bool playing = false;
    bool looping = false;
    float left = 1.0f;
    float right = 1.0f;
    int volume = 0;
    int pan = 0;
};

struct SoundState {
    bool audioStarted = false;
    SDL_AudioDeviceID device = 0;
    std::vector<std::uint8_t> music = std::vector<std::uint8_t>(MusicBufferBytes, 0);
    int musicPosition = 0;
    bool musicPlaying = false;
    float musicGain = 1.0f;
    std::atomic<unsigned> pendingNotifications{0};
    std::function<void(int)> notification;
    std::map<int, Channel> channels;
    int nextChannel = 1;
};

SoundState sound;

float GainFromVolume(int volume) {
    volume = std::clamp(volume, -10000, 0);
    if (volume <= -10000)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

void UpdateGains(Channel& c) {
    const float gain = GainFromVolume(c.volume);
    // Pan attenuates the far side only, as the original device did.
    c.left = gain * GainFromVolume(c.pan > 0 ? -c.pan : 0);
    c.right = gain * GainFromVolume(c.pan < 0 ? c.pan : 0);
}

// The samples as mono 16-bit frames at their own rate: 8-bit unsigned
// widens exactly (128 is silence), 16-bit is little-endian.
std::vector<std::int16_t> WidenedSamples(std::span<const std::uint8_t> samples, bool wide) {
    std::vector<std::int16_t> frames(wide ? samples.size() / 2 : samples.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = wide ? static_cast<std::int16_t>(samples[i * 2] | samples[i * 2 + 1] << 8)
                         : static_cast<std::int16_t>((samples[i] - 128) * 256);
    return frames;
}

// The samples as mono 16-bit frames at the mix rate, resampled by
// SDL_AudioStream. A sound shorter than one output frame still plays as one.
std::vector<std::int16_t> ResampleToMixRate(std::span<const std::uint8_t> samples,
                                            const SoundFormat& format) {
    std::vector<std::int16_t> source = WidenedSamples(samples, format.bitsPerSample == 16);
    if (source.empty() || format.sampleRate == MixRate)
        return source;
    std::vector<std::int16_t> frames;
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_S16SYS, 1, format.sampleRate, AUDIO_S16SYS, 1, MixRate);
    if (stream != nullptr) {
        // SDL 2.26 loses samples when one put holds more than its resampler's
        // work buffer: put the sound in small pieces.
        constexpr std::size_t kPiece = 256;
        bool put = true;
        for (std::size_t at = 0; at < source.size() && put; at += kPiece)
            put = SDL_AudioStreamPut(stream, source.data() + at,
                                     static_cast<int>(std::min(kPiece, source.size() - at) * 2)) == 0;
        if (put && SDL_AudioStreamFlush(stream) == 0) {
            frames.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)) / 2);
            const int got = SDL_AudioStreamGet(stream, frames.data(),
                                               static_cast<int>(frames.size() * 2));
            frames.resize(got > 0 ? static_cast<std::size_t>(got) / 2 : 0);
        }
        SDL_FreeAudioStream(stream);
    } else {
        WriteDebugLog(std::string("CreateSoundBuffer: ") + SDL_GetError());
    }
    if (frames.empty())
        frames.push_back(source[0]);
    return frames;
}

class DeviceLock {
public:
    DeviceLock() {
        if (sound.device != 0)
            SDL_LockAudioDevice(sound.device);
    }
    ~DeviceLock() {
        if (sound.device != 0)
            SDL_UnlockAudioDevice(sound.device);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
};

// One frame of the music ring. Reaching offset 0 or 32768 raises that
// position's notification, also when playing starts there.
float NextMusicSample() {
    const int p = sound.musicPosition;
    if (p == 0)
        sound.pendingNotifications |= 1u;
    else if (p == MusicHalfBytes)
        sound.pendingNotifications |= 2u;
    const auto s = static_cast<std::int16_t>(sound.music[static_cast<std::size_t>(p)] |
                                             sound.music[static_cast<std::size_t>(p) + 1] << 8);
    sound.musicPosition = p + 2 >= MusicBufferBytes ? 0 : p + 2;
    return static_cast<float>(s) * sound.musicGain;
}

// Runs with the device lock held (by SDL around the callback): no
// allocation, no call out of this file.
void MixLocked(std::int16_t* out, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
        float l = 0.0f;
        float r = 0.0f;
        if (sound.musicPlaying) {
            const float m = NextMusicSample();
            l += m;
            r += m;
        }
        for (auto& [id, c] : sound.channels) {
            if (!c.playing)
                continue;
            const float s = c.frames[c.position];
            l += s * c.left;
            r += s * c.right;
            if (++c.position >= c.frames.size()) {
                c.position = 0;
                c.playing = c.looping;
            }
        }
        out[i * 2] = static_cast<std::int16_t>(std::clamp(l, -32768.0f, 32767.0f));
        out[i * 2 + 1] = static_cast<std::int16_t>(std::clamp(r, -32768.0f, 32767.0f));
    }
}

void AudioCallback(void*, Uint8* stream, int length) {
    MixLocked(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 4);
}

Channel* FindChannel(int id) {
    const auto it = sound.channels.find(id);
    return it == sound.channels.end() ? nullptr : &it->second;
}

// The audio library of Linux (ALSA) writes its own lines to standard error
// when it finds no card; held back while the device opens, so that a machine
// without one sees the single line below instead.
class QuietStandardError {
public:
    QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

// Without a working audio device the game plays silent: every sound call
// then does nothing. The log and standard error say so once.
void RunSilent(const std::string& reason) {
    const std::string text = "No working sound device (" + reason + "): playing without sound.";
    WriteDebugLog("StartDirectX: " + text);
    std::cerr << "velmora: " << text << std::endl;
    if (sound.audioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sound.audioStarted = false;
    }
}

} // namespace

void StartSoundDevice() {
    WriteDebugLog("Creating DirectSound");
    std::optional<QuietStandardError> quiet(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quiet.reset();
        RunSilent(SDL_GetError());
        return;
    }
    sound.audioStarted = true;
    SDL_AudioSpec wanted{};
    wanted.freq = MixRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = AudioCallback;
    SDL_AudioSpec obtained{};
    sound.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    quiet.reset();
    if (sound.device == 0) {
        RunSilent(SDL_GetError());
        return;
    }
    WriteDebugLog("Creating MusicBuffer");
    std::fill(sound.music.begin(), sound.music.end(), std::uint8_t{0});
    sound.musicPosition = 0;
    sound.musicPlaying = false;
    sound.musicGain = 1.0f;
    sound.pendingNotifications = 0;
    SDL_PauseAudioDevice(sound.device, 0);
}

void StopSoundDevice() {
    if (sound.device != 0 || sound.audioStarted)
        WriteDebugLog("Destroying DirectSound");
    if (sound.device != 0) {
        SDL_CloseAudioDevice(sound.device);
        sound.device = 0;
    }
    sound.channels.clear();
    sound.musicPlaying = false;
    sound.pendingNotifications = 0;
    if (sound.audioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sound.audioStarted = false;
    }
}

void DeliverSoundNotifications() {
    const unsigned pending = sound.pendingNotifications.exchange(0);
    if (!sound.notification)
        return;
    if ((pending & 1u) != 0)
        sound.notification(0);
    if ((pending & 2u) != 0)
        sound.notification(MusicHalfBytes);
}

bool SoundDeviceStarted() { return sound.device != 0; }

void PauseSoundDevice(bool paused) {
    if (sound.device != 0)
        SDL_PauseAudioDevice(sound.device, paused ? 1 : 0);
}

void WriteMusicBuffer(int offset, std::span<const std::uint8_t> bytes) {
    if (offset < 0 || offset >= MusicBufferBytes)
        return;
    const DeviceLock lock;
    const std::size_t n =
        std::min(bytes.size(), static_cast<std::size_t>(MusicBufferBytes - offset));
    std::copy_n(bytes.begin(), n, sound.music.begin() + offset);
}

void PlayMusicBuffer() {
    const DeviceLock lock;
    sound.musicPlaying = true;
}

void StopMusicBuffer() {
    const DeviceLock lock;
    sound.musicPlaying = false;
}

bool MusicBufferPlaying() { return sound.musicPlaying; }

void SetMusicBufferPosition(int byteOffset) {
    const DeviceLock lock;
    sound.musicPosition = std::clamp(byteOffset, 0, MusicBufferBytes - 2) & ~1;
    sound.pendingNotifications = 0; // raised for the old position
}

int MusicBufferPosition() {
    const DeviceLock lock;
    return sound.musicPosition;
}

void SetMusicBufferVolume(int volume) {
    const DeviceLock lock;
    sound.musicGain = GainFromVolume(volume);
}

void SetMusicNotification(std::function<void(int)> handler) {
    sound.notification = std::move(handler);
}

int CreateSoundBuffer(const SoundFormat& format, std::span<const std::uint8_t> samples) {
    if (sound.device == 0)
        return 0;
    Channel c;
    c.format = format;
    c.format.sampleRate = std::max(1, format.sampleRate);
    c.source.assign(samples.begin(), samples.end());
    c.frames = ResampleToMixRate(c.source, c.format);
    if (c.frames.empty())
        return 0;
    UpdateGains(c);
    const DeviceLock lock;
    const int id = sound.nextChannel++;
    sound.channels.emplace(id, std::move(c));
    return id;
}

void ReleaseSoundBuffer(int channel) {
    std::map<int, Channel>::node_type released;
    {
        const DeviceLock lock;
        released = sound.channels.extract(channel);
    }
    // The samples are freed here, outside the lock.
}

void PlaySoundBuffer(int channel, bool looping) {
    const DeviceLock lock;
    if (Channel* c = FindChannel(channel)) {
        c->playing = true;
        c->looping = looping;
    }
}

void StopSoundBuffer(int channel) {
    const DeviceLock lock;
    if (Channel* c = FindChannel(channel))
        c->playing = false;
}

bool SoundBufferPlaying(int channel) {
    const DeviceLock lock;
    const Channel* c = FindChannel(channel);
    return c != nullptr && c->playing;
}

int SoundBufferPosition(int channel) {
    const DeviceLock lock;
    const Channel* c = FindChannel(channel);
    if (c == nullptr)
        return 0;
    const std::size_t bytesPerSample = c->format.bitsPerSample == 16 ? 2 : 1;
    const std::size_t sourceSamples = c->source.size() / bytesPerSample;
    return static_cast<int>(c->position * sourceSamples / c->frames.size() * bytesPerSample);
}

void SetSoundBufferVolume(int channel, int volume) {
    const DeviceLock lock;
    if (Channel* c = FindChannel(channel)) {
        c->volume = volume;
        UpdateGains(*c);
    }
}

void SetSoundBufferPan(int channel, int pan) {
    const DeviceLock lock;
    if (Channel* c = FindChannel(channel)) {
        c->pan = std::clamp(pan, -10000, 10000);
        UpdateGains(*c);
    }
}

void SetSoundBufferFrequency(int channel, int sampleRate) {
    Channel* c = FindChannel(channel);
    if (c == nullptr)
        return;
    SoundFormat format = c->format;
    format.sampleRate = std::max(1, sampleRate);
    // Only the game thread changes the channel table, so c stays valid
    // while the new frames are made outside the lock.
    std::vector<std::int16_t> frames = ResampleToMixRate(c->source, format);
    {
        const DeviceLock lock;
        c->format = format;
        c->position = c->position * frames.size() / c->frames.size();
        if (c->position >= frames.size())
            c->position = 0;
        c->frames.swap(frames);
    }
}

void StopAllSoundBuffers() {
    const DeviceLock lock;
    for (auto& [id, c] : sound.channels)
        c.playing = false;
}

void MixSound(std::span<std::int16_t> stereo) {
    const DeviceLock lock;
    MixLocked(stereo.data(), stereo.size() / 2);
}

} // namespace velmora
