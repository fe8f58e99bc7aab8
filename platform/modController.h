// A game controller through SDL's game-controller API. It plays as the
// keyboard does: a controller input bound to an action sends that action's
// bound key, and the menu inputs (the pad's arrows, A, B and Start) send the
// menu keys (Up, Down, Left, Right, Enter, Esc), so every loop that reads
// keys - play, menus, prompts, waits - reads the controller too, and a
// recording of keys replays what the controller did. In play a menu input
// bound to an action sends only the action's key: a B bound to strafing
// must not open the menu. Sticks and triggers
// count as held past half their travel.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace velmora {

// The controller's inputs, each held or not: SDL's fifteen buttons, then
// each stick axis's two directions and the two triggers.
inline constexpr int ControllerInputCount = 25;
inline constexpr int ControllerUnbound = -1;

// The actions a controller input can be bound to: the keyboard's actions
// (ActionNames, indices 0..12), then the weapon changes.
inline constexpr int ControllerActionCount = 15;
inline constexpr int ctlNextWeapon = 13;
inline constexpr int ctlPreviousWeapon = 14;

// "a", "dpup", "leftx-", "righttrigger", ...; empty when out of range.
std::string ControllerInputName(int input);
// The input of a name in any letter case, or ControllerUnbound.
int ControllerInputCode(const std::string& name);
// The settings key of an action: its name without blanks ("StrafeLeft",
// "NextWeapon").
std::string ControllerActionKey(int action);

void SetDefaultControllerBindings();
void SetControllerBinding(int action, int input);
int ControllerBinding(int action);

// The number key (scan code 2..9) that a weapon change sends, given the
// change (+1 next, -1 previous), or 0 for none. The game installs it; the
// controller knows nothing of weapons.
void SetWeaponChangeKey(std::function<int(int change)> chooser);

// Set by the play loop around its own poll of the input; every other poll
// (menus, prompts, waits) reads the menu inputs as menu keys.
void SetControllerInPlay(bool inPlay);

// Tests: a virtual controller attached to SDL (it then appears to the game
// as a real one would) and its inputs set as a hand would set them.
bool AttachVirtualController();
void DetachVirtualController();
void SetVirtualControllerInput(int input, bool held);
// Controllers opened by the game.
int OpenControllerCount();

} // namespace velmora
