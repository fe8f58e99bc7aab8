// The game window's 3D view and status bar: installs Draw3DView into the play loop's hook
// with the frame clock, the frame-rate text and the flats of the level.
#pragma once

namespace velmora {

struct Draw3DState;

void InstallGameView();
// The status bar's items in the game hooks, and its canvas copied by the
// 3D view.
void InstallGameStatus();
// The frame of the 3D view built without drawing it: the cells seen and the
// actors in view (their Visible mark and distance, which the actors' shots
// and the player's aim read) stay as a drawn frame would leave them.
void BuildGameViewFrame();
// The view's per-frame state (frame counter, the last frame's quads).
Draw3DState& GameViewState();

} // namespace velmora
