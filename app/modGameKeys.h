// The play loop's own keys: the debug keys (Tab held with a letter: level
// skip, death, keys, god mode, victory run, warp, damage, free items,
// no-clip, time freeze) and the pause (the Pause key, or the game window
// losing the focus). Installed into the game window's hooks at its load,
// with the game controller's bindings and weapon changes.
#pragma once

#include <string>

namespace velmora {

class clsINI;
struct World;

void HandleDebugKeys(World& world);
// Shows the paused frame until a key is pressed in the focused window (or
// the program is asked to end); the time it took is kept out of the frame
// clock.
void PauseGame();

// The 0-based map a warp answer asks for, or -1 when it asks for none: the
// answer's leading number as the settings file reads numbers, from 1 to the
// episode's map count.
int WarpAnswerMap(const std::string& answer, int mapCount);

// The number key (scan code 2..9) of the weapon a controller's weapon change
// picks: the next (change +1) or previous (-1) of those the player holds,
// round the end; 0 when there is no other.
int WeaponChangeKey(const World& world, int change);

// The controller's bindings in the Controller section of Velmora.ini: key =
// the action's name without blanks, value = the input's name ("lefty-",
// "x"), "none" for an unbound action; a missing or unknown value keeps the
// default.
void LoadControllerBindings(const clsINI& ini);
void SaveControllerBindings(clsINI& ini);

void InstallGameKeys();

} // namespace velmora
