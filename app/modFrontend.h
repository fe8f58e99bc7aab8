// The game window's menus and function keys: the front end's host (the
// input poll of one menu pass, which a scripted run feeds like a pass of the
// play loop; the game, the world and the sound settings) and the window's
// hooks RunMenus, HandleFunctionKeys and EndGame.
#pragma once

namespace velmora {

void InstallFrontend();

} // namespace velmora
