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

struct Channel {
    std::vector<std::int16_t> samples;
    int sampleRate = 7042;
    double position = 0.0;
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

void MixLocked(std::int16_t* out, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
        float l = 0.0f;
        float r = 0.0f;
        if (sound.musicPlaying) {
            const int p = sound.musicPosition;
            const auto s = static_cast<std::int16_t>(sound.music[p] | (sound.music[p + 1] << 8));
            l += static_cast<float>(s) * sound.musicGain;
            r += static_cast<float>(s) * sound.musicGain;
            int next = p + 2;
            if (next >= MusicBufferBytes)
                next = 0;
            if (next == 0)
                sound.pendingNotifications |= 1u;
            else if (next == MusicHalfBytes)
                sound.pendingNotifications |= 2u;
            sound.musicPosition = next;
        }
        for (auto& [id, c] : sound.channels) {
            if (!c.playing || c.samples.empty())
                continue;
            const auto index = static_cast<std::size_t>(c.position);
            const float s = c.samples[index];
            l += s * c.left;
            r += s * c.right;
            c.position += static_cast<double>(c.sampleRate) / MixRate;
            if (c.position >= static_cast<double>(c.samples.size())) {
                if (c.looping)
                    c.position -= static_cast<double>(c.samples.size());
                else {
                    c.playing = false;
                    c.position = 0.0;
                }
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
    c.sampleRate = std::max(1, format.sampleRate);
    if (format.bitsPerSample == 16) {
        c.samples.resize(samples.size() / 2);
        for (std::size_t i = 0; i < c.samples.size(); ++i)
            c.samples[i] = static_cast<std::int16_t>(samples[i * 2] | (samples[i * 2 + 1] << 8));
    } else {
        c.samples.resize(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            c.samples[i] = static_cast<std::int16_t>((static_cast<int>(samples[i]) - 128) * 256);
    }
    UpdateGains(c);
    const DeviceLock lock;
    const int id = sound.nextChannel++;
    sound.channels.emplace(id, std::move(c));
    return id;
}

void ReleaseSoundBuffer(int channel) {
    const DeviceLock lock;
    sound.channels.erase(channel);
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
    const DeviceLock lock;
    if (Channel* c = FindChannel(channel))
        c->sampleRate = std::max(1, sampleRate);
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
