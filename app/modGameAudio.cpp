/*
 * Connects the play loop's audio hooks and the world's sound calls to the sound and music modules.
 * A sound role becomes a sound number through the current game's table, and positional sounds are
 * heard from the player's camera, read afresh at each call. The effects and the music are started
 * before the hooks that use them are filled in.
 */
#include "app/modGameAudio.h"

#include "app/frmGame.h"
#include "app/modDataClasses.h"
#include "audio/modMusic.h"
#include "audio/modSound.h"
#include "core/FrameClock.h"
#include "core/Services.h"
#include "platform/modKeyBoard.h"
#include "world/Definitions.h"

namespace velmora {

namespace {

SoundListener PlayerListener() {
    const Camera& camera = GameWorld().player.camera;
    return {camera.PosX, camera.PosY, camera.Angle};
}

// A role outside the table, negative or past its end, gives -1 instead of a read beyond it; the
// callers pass that on as the sound number.
int SoundOfRole(int role) {
    const auto& roles = CurrentGame().SoundRoles;
    return role >= 0 && role < static_cast<int>(roles.size())
               ? roles[static_cast<std::size_t>(role)]
               : -1;
}

void PlayMapSong() {
    const MapSettings* settings = CurrentMapSettings(GameWorld());
    PlaySong(settings != nullptr ? settings->Music : -1);
}

} // namespace

void InstallGameAudio() {
    StartSoundEffects(&UserSoundSettings(), &CurrentGame().DigiMap);
    StartMusic(&UserSoundSettings());
    GameHooks& hooks = Hooks();
    hooks.PlayMapSong = PlayMapSong;
    hooks.StopMusic = [] { StopMusic(); };
    hooks.StopAllSounds = [] { StopAllSounds(); };
    hooks.UpdateSoundPositions = [] { UpdateSoundPositions(PlayerListener()); };
    hooks.RefillMusicHalf = [](int half) { RefillMusicHalf(half); };
    hooks.ShutdownMusic = [] {
        ShutdownMusic();
        ReleaseSoundEffects();
    };
}

void PlayRoleSound(int role) {
    SD_PlaySound(SoundOfRole(role));
}

void PlayRoleSoundAtTile(int role, int cellX, int cellY) {
    PlaySoundAtTile(SoundOfRole(role), cellX, cellY, PlayerListener());
}

void PlaySoundAtPoint(int sound, float x, float y) {
    PlaySoundAt(sound, x, y, PlayerListener());
}

bool RoleSoundPlaying(int role) {
    return IsSoundPlaying(SoundOfRole(role));
}

void WaitSoundDone() {
    if (Hooks().Draw3DView)
        Hooks().Draw3DView();
    Clock& clock = *Services().clock;
    // A quit signal ends the wait even while a sound still plays, and the sleep keeps the loop
    // from spinning.
    while (AnySoundPlaying() && !QuitSignalled()) {
        ProcessWindowEvents();
        clock.Sleep(1);
    }
    FrameClock().CurrentReading = clock.TickCount();
}

} // namespace velmora
