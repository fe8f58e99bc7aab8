#include "render/modDraw3D.h"

#include "platform/modDirectX.h"
#include "platform/modSurfaces.h"

#include <algorithm>

namespace velmora {

void Draw3DView(World& world, Draw3DState& state, const Draw3DOptions& options) {
    const auto& halves = ViewHalves();
    Clear(&halves[0], ClearColours()[0]);
    Clear(&halves[1], ClearColours()[1]);
    BeginScene();
    AnimateWalls(world, options.frameMs);
    BuildFrame(world, state, options);

    const Camera& c = world.player.camera;
    SetViewMatrix(
        MatrixLookAtLH({c.PosX, 0.5f, -c.PosY},
                       {c.PosX + c.DirX * kLookDistance, 0.5f, -(c.PosY + c.DirY * kLookDistance)},
                       {0.0f, 1.0f, 0.0f}));
    // One run per texture: the device draws each run in one call.
    std::stable_sort(state.quads.begin(), state.quads.end(),
                     [](const DrawQuad& a, const DrawQuad& b) { return a.Texture < b.Texture; });
    const int textureCount = WallSpriteTextureCount();
    for (const DrawQuad& quad : state.quads) {
        if (quad.Texture < 0 || quad.Texture >= textureCount)
            continue;
        switch (quad.shape) {
        case DrawQuad::Shape::Wall:
            SetWallQuad(quad.X1, quad.Y1, quad.X2, quad.Y2, quad.U1, quad.U2);
            break;
        case DrawQuad::Shape::Flat:
            SetFlatQuad(quad.X1, quad.Y1, quad.X2, quad.Y2, quad.H);
            break;
        case DrawQuad::Shape::Billboard:
            SetBillboardQuad(quad.X1, quad.Y1, c.DirX, c.DirY);
            break;
        }
        DrawWorldQuad(quad.Texture);
    }
    // EGA data sets draw the hand as a picture standing on the status bar.
    if (state.overlay >= 0 && world.egaDataSet)
        DrawOverlayPicture(state.overlay, ViewPort3D().Y + ViewPort3D().Height);
    else if (state.overlay >= 0 && state.overlay < textureCount)
        DrawOverlay(state.overlay);
    state.FrameCounter += 1;
    if (options.afterScene)
        options.afterScene();
    DrawFrameText(options.fpsText);
    EndScene();
    if (options.present)
        Present();
}

} // namespace velmora
