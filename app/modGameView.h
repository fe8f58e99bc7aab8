// The game window's 3D view: installs Draw3DView into the play loop's hook
// with the frame clock, the frame-rate text and the flats of the level.
#pragma once

namespace velmora {

struct Draw3DState;

void InstallGameView();
// The view's per-frame state (frame counter, the last frame's quads).
Draw3DState& GameViewState();

} // namespace velmora
