// Sound effects: one channel, priorities, the digimap choosing digitised
// samples (7042 Hz, from the page file and the extra sound file), AdLib
// sounds rendered by tonemill and PC-speaker sounds converted to samples, as
// the sound settings say. Sounds started at a map position get a volume and a
// pan from where they lie relative to the player, refreshed every pass while
// they play. Everything runs on the game thread; the device mixes.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

// The user's sound settings (section Sound of Velmora.ini).
struct AudioSettings {
    std::int32_t SoundMode = 2; // 0 none, 1 PC speaker, 2 AdLib
    bool MusicEnabled = true;
    bool DigitalSound = true;
};

// Where the player hears from: map position (cell units) and facing angle in
// whole degrees (0 east, 90 north).
struct SoundListener {
    float x = 0.0f;
    float y = 0.0f;
    int angle = 0;
};

// Volume in hundredths of a decibel (0 full) and pan (-10000 left .. 10000 right).
struct SoundPlacementValue {
    int volume = 0;
    int pan = 0;
};

SoundPlacementValue SoundPlacement(float x, float y, const SoundListener& listener);

// The settings and the game definition's digimap (entry i: the sound number
// that digitised sound i replaces). Both must outlive the sound effects;
// the channel starts empty.
void StartSoundEffects(const AudioSettings* settings, const std::vector<int>* digiMap);

// Channel index, or -1 when nothing was started (number out of range, its
// chunk unreadable, or a sound of higher priority playing).
int SD_PlaySound(int sound);
int PlaySoundAt(int sound, float x, float y, const SoundListener& listener);
int PlaySoundAtTile(int sound, int cellX, int cellY, const SoundListener& listener);
// The sound number channel plays, or -1.
int SD_SoundPlaying(int channel);
bool IsSoundPlaying(int sound);
bool AnySoundPlaying();
void StopAllSounds();
// Re-places every playing positional sound; once per pass of the play loop.
void UpdateSoundPositions(const SoundListener& listener);
// Forgets the channel's buffer (the sound device releases it when it stops).
void ReleaseSoundEffects();

} // namespace velmora
