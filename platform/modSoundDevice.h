// The sound device: one SDL audio device (44100 Hz, 16-bit stereo) that
// mixes the music buffer and the sound-effect channels. The music buffer is
// a 65536-byte ring of 16-bit mono samples at 44100 Hz that raises a
// notification each time playing reaches offset 0 or 32768; notifications are
// delivered on the game window's thread by the input poll's event pump, so
// the refill never races the rest of the program.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace velmora {

inline constexpr int MusicBufferBytes = 65536;
inline constexpr int MusicHalfBytes = 32768;
inline constexpr int MixRate = 44100;

bool SoundDeviceStarted();
// Holds the device's own playing (the mixer stays usable through MixSound).
void PauseSoundDevice(bool paused);

// Music buffer.
void WriteMusicBuffer(int offset, std::span<const std::uint8_t> bytes);
void PlayMusicBuffer();
void StopMusicBuffer();
bool MusicBufferPlaying();
void SetMusicBufferPosition(int byteOffset);
int MusicBufferPosition();
// Hundredths of a decibel, -10000 (silent) to 0 (full).
void SetMusicBufferVolume(int volume);
// Called with 0 or 32768 when playing reaches that offset.
void SetMusicNotification(std::function<void(int offset)> handler);

// Sound-effect channels.
struct SoundFormat {
    int sampleRate = 7042;
    // 8: unsigned bytes; 16: signed little-endian words.
    int bitsPerSample = 8;
};
// A channel holding a copy of the samples; 0 when the device is not started.
int CreateSoundBuffer(const SoundFormat& format, std::span<const std::uint8_t> samples);
void ReleaseSoundBuffer(int channel);
void PlaySoundBuffer(int channel, bool looping);
void StopSoundBuffer(int channel);
bool SoundBufferPlaying(int channel);
// The play position in bytes of the samples as given.
int SoundBufferPosition(int channel);
// Volume in hundredths of a decibel (-10000..0); pan -10000 (left) .. 10000.
void SetSoundBufferVolume(int channel, int volume);
void SetSoundBufferPan(int channel, int pan);
void SetSoundBufferFrequency(int channel, int sampleRate);
void StopAllSoundBuffers();

// Mixes frames synchronously into interleaved stereo (tests and the dummy
// driver's callers); the device's own callback uses the same mixer.
void MixSound(std::span<std::int16_t> stereo);

} // namespace velmora
