/*
 * Feeds the 3D renderer and the status bar from the game's state. Drawn frames and frames that are
 * only built share one Draw3DState and take their frame number and tick reading from the frame
 * clock. The hooks fetch the world, viewport and options at each call, so they can be installed
 * before a level exists.
 */
#include "app/modGameView.h"

#include "core/FrameClock.h"
#include "app/frmGame.h"
#include "data/modVGAGraph.h"
#include "platform/modDirectX.h"
#include "render/modDraw3D.h"
#include "render/modScreen.h"
#include "render/modStatusBar.h"

namespace velmora {

Draw3DState& GameViewState() {
    static Draw3DState state;
    return state;
}

void InstallGameView() {
    Hooks().Draw3DView = [] {
        Draw3DState& state = GameViewState();
        FrameClockState& clock = FrameClock();
        Draw3DOptions options;
        options.frameMs = clock.FrameTics;
        options.tickCount = clock.CurrentReading; // the last pass's tick reading
        options.fpsText = FpsText();
        // While the screen is faded out, the frame is not to be presented.
        options.present = !FadedOut();
        options.flatTextures = FlatTextures();
        options.afterScene = CopyStatusCanvases;
        // The play loop counts frames from each level start.
        state.FrameCounter = clock.FrameCounter;
        SetViewport(ViewPort3D());
        Draw3DView(GameWorld(), state, options);
        // The renderer works on its own copy of the counter, so the result goes back to the clock;
        // otherwise the next frame would start from the old number.
        clock.FrameCounter = state.FrameCounter;
    };
}

void InstallGameStatus() {
    GameHooks& hooks = Hooks();
    hooks.DrawAllStatus = [] { DrawAllStatus(); };
    hooks.DrawScore = [] { DrawScore(); };
    hooks.DrawKeys = [] { DrawKeys(); };
    hooks.DrawLevel = [] { DrawLevel(); };
    hooks.ResetFaceTime = [] { ResetFaceTime(); };
    hooks.RedrawStatusItem = [](StatusItem item) { RedrawStatusItem(item); };
    hooks.UpdateFace = [](int frameMs) { UpdateFace(frameMs); };
    hooks.ShowAreaName = [] { ShowAreaName(Graphics().AreaNames); };
    hooks.ShowScroll = [](int n) { ShowScroll(n); };
}

void BuildGameViewFrame() {
    Draw3DState& state = GameViewState();
    Draw3DOptions options;
    options.tickCount = FrameClock().CurrentReading;
    options.flatTextures = FlatTextures();
    // Copied in but not back: building a frame leaves the clock's count as it was.
    state.FrameCounter = FrameClock().FrameCounter;
    BuildFrame(GameWorld(), state, options);
}

} // namespace velmora
