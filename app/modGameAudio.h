// The game window's sound: the audio hooks of the loops (the map's song,
// stopping music and sounds, the refills, the per-pass re-placing of
// positional sounds) and the world's sound services, answered by audio/ with
// the player as the listener.
#pragma once

namespace velmora {

// Binds the sound effects and music to the user's settings and the game's
// digimap, and installs the hooks.
void InstallGameAudio();

// The world's sound services by sound role (of the game definition).
void PlayRoleSound(int role);
void PlayRoleSoundAtTile(int role, int cellX, int cellY);
// A sound by number placed at a map point (an actor's position).
void PlaySoundAtPoint(int sound, float x, float y);
bool RoleSoundPlaying(int role);
// Draws the view once, then lets the window run until no sound plays; the
// wait does not count as frame time.
void WaitSoundDone();

} // namespace velmora
