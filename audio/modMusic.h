// Music: the IMF songs of the audio chunk file, rendered by tonemill and
// streamed into the sound device's looping music buffer in two halves: while
// one half plays, the game thread refills the other (the device's position
// notifications arrive through the window's event pump). The library is
// never called from the audio callback. A song loops until another starts
// or music stops.
#pragma once

#include "audio/modSound.h"

#include <cstdint>
#include <vector>

namespace velmora {

// The settings (MusicEnabled) must outlive the music.
void StartMusic(const AudioSettings* settings);

// Starts song n from its beginning, replacing any playing one; -1 only stops.
void PlaySong(int song);
// The same from a song block held by the caller's copy (length word, then
// the IMF commands); the block is copied.
void PlaySongBlock(const std::vector<std::uint8_t>& block);
void StopMusic();
// Renders the next 32768 bytes of the song into half h (0 or 1) of the buffer.
void RefillMusicHalf(int half);
void ShutdownMusic();
bool MusicPlaying();
// The number of the last song started; -1 before any.
int CurrentSong();

} // namespace velmora
