#include "render/modDraw3D.h"

#include "data/Picture.h"
#include "data/modVSwap.h"
#include "platform/modDirectX.h"
#include "platform/modSurfaces.h"

#include <algorithm>

namespace velmora {

namespace {

// The opaque rectangle (u0, v0, u1, v1) of a page-file sprite, found once;
// nullptr for textures that are not sprites of the page file.
const std::array<float, 4>* SpriteBounds(Draw3DState& state, int texture) {
    const PageFileState& pages = PageFile();
    if (!pages.PageFile || texture < pages.FirstSpritePage || texture >= pages.FirstSoundPage)
        return nullptr;
    auto found = state.overlayBounds.find(texture);
    if (found == state.overlayBounds.end()) {
        std::array<float, 4> bounds{0.0f, 0.0f, 1.0f, 1.0f};
        IndexedPicture sprite;
        if (LoadSprite(texture, sprite) && sprite.Width > 0 && sprite.Height > 0) {
            int x0 = sprite.Width, y0 = sprite.Height, x1 = -1, y1 = -1;
            for (int y = 0; y < sprite.Height; ++y) {
                for (int x = 0; x < sprite.Width; ++x) {
                    if (sprite.Pixels[static_cast<std::size_t>(y) * sprite.Width + x] ==
                        kTransparentIndex)
                        continue;
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
            }
            const auto w = static_cast<float>(sprite.Width);
            const auto h = static_cast<float>(sprite.Height);
            bounds = x1 < 0 ? std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}
                            : std::array<float, 4>{x0 / w, y0 / h, (x1 + 1) / w, (y1 + 1) / h};
        }
        found = state.overlayBounds.emplace(texture, bounds).first;
    }
    return &found->second;
}

// The weapon sprites are mostly transparent: drawing only their opaque
// rectangle saves most of a screen-high square of texturing each frame.
void DrawWeaponOverlay(Draw3DState& state, int texture, bool trim) {
    const std::array<float, 4>* bounds = trim ? SpriteBounds(state, texture) : nullptr;
    if (!bounds) {
        DrawOverlay(texture);
        return;
    }
    const auto& b = *bounds;
    if (b[2] > b[0] && b[3] > b[1])
        DrawOverlayPart(texture, b[0], b[1], b[2], b[3]);
}

// A billboard facing the viewer, cut to the columns its sprite has opaque
// texels in (the rest would be discarded texel by texel); false when the
// sprite has none.
bool SetSpriteQuad(Draw3DState& state, const DrawQuad& quad, const Camera& c, bool trim) {
    const std::array<float, 4>* bounds = trim ? SpriteBounds(state, quad.Texture) : nullptr;
    if (!bounds) {
        SetBillboardQuad(quad.X1, quad.Y1, c.DirX, c.DirY);
        return true;
    }
    const float u0 = (*bounds)[0];
    const float u1 = (*bounds)[2];
    if (!(u1 > u0))
        return false;
    // The left end (u = 0) and the right end (u = 1) of the whole billboard.
    const float lx = quad.X1 + c.DirY / 2.0f;
    const float ly = quad.Y1 - c.DirX / 2.0f;
    const float rx = quad.X1 - c.DirY / 2.0f;
    const float ry = quad.Y1 + c.DirX / 2.0f;
    SetWallQuad(lx + (rx - lx) * u0, ly + (ry - ly) * u0, lx + (rx - lx) * u1,
                ly + (ry - ly) * u1, u0, u1);
    return true;
}

} // namespace

void Draw3DView(World& world, Draw3DState& state, const Draw3DOptions& options) {
    ClearView();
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
            if (!SetSpriteQuad(state, quad, c, options.trimOverlay))
                continue;
            break;
        }
        DrawWorldQuad(quad.Texture);
    }
    // EGA data sets draw the hand as a picture standing on the status bar.
    if (state.overlay >= 0 && world.egaDataSet)
        DrawOverlayPicture(state.overlay, ViewPort3D().Y + ViewPort3D().Height);
    else if (state.overlay >= 0 && state.overlay < textureCount)
        DrawWeaponOverlay(state, state.overlay, options.trimOverlay);
    state.FrameCounter += 1;
    if (options.afterScene)
        options.afterScene();
    DrawFrameText(options.fpsText);
    EndScene();
    if (options.present)
        Present();
}

} // namespace velmora
