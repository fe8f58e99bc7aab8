// Esc and the function keys during play: help, saving and loading (with
// the quick-save slot of F8 and F9), sound and control menus, ending the
// game and quitting it. Called by the play loop right after its poll.
#pragma once

namespace velmora {

// Acts on the key newly pressed in the last poll; sets the world's
// PlayState to Aborted (back to the menus, or to a loaded game) or to Died
// (the game ended through the death sequence).
void HandleFunctionKeys();

} // namespace velmora
