// modDraw3D: one frame of the first-person view. The grid walk decides
// which wall faces, doors, push-wall block and floor cells can be seen; each
// becomes a textured quad drawn with depth testing; static objects (and
// actors) are camera-facing billboards on seen cells; the weapon is a screen
// overlay. Also advances the wall animations.
//
// Building the frame's quads (BuildFrame) needs no device, so the view's
// geometry is testable without a GL context; Draw3DView hands them to the
// device sorted by texture, which the device batches into few draw calls.
// Occlusion is the depth buffer's and transparency an alpha test, so the
// order of drawing does not change the picture.
#pragma once

#include "render/GridWalk.h"
#include "world/World.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velmora {

struct DrawQuad {
    enum class Shape : std::uint8_t { Wall, Flat, Billboard };
    Shape shape = Shape::Wall;
    std::int32_t Texture = 0;
    // Wall: from (X1, Y1) to (X2, Y2), texture left edge at the first.
    // Flat: the cell rectangle at height H. Billboard: centred on (X1, Y1).
    float X1 = 0.0f;
    float Y1 = 0.0f;
    float X2 = 0.0f;
    float Y2 = 0.0f;
    float H = 0.0f;
    // Wall: the texture's u at the two ends (half door leaves use halves).
    float U1 = 0.0f;
    float U2 = 1.0f;
};

struct Draw3DState {
    std::int32_t FrameCounter = 0; // frames since the level started
    GridWalkResult walk;
    std::vector<DrawQuad> quads;
    std::int32_t overlay = -1; // the weapon or death-cam overlay texture, -1 none

    // The opaque rectangle (u0, v0, u1, v1) of each sprite drawn cut, so that
    // only that part of the overlay square is drawn; empty when the sprite
    // has no opaque texel.
    std::map<int, std::array<float, 4>> overlayBounds;

    // First wall definition for each map code, rebuilt when the definition
    // changes.
    std::vector<std::int16_t> wallByCode;
    const GameDefinition* indexedFor = nullptr;
    std::size_t indexedWallCount = 0;
};

struct Draw3DOptions {
    int frameMs = 0;
    std::int32_t tickCount = 0; // system ticks, for the death-cam blink
    std::string fpsText;
    bool present = true;                     // false while the screen is faded out
    std::array<int, 2> flatTextures{-1, -1}; // ceiling, floor
    // Draw only the opaque part of the overlay square and the opaque columns
    // of sprites (the picture is the same either way; tests compare the two).
    bool trimOverlay = true;
    // Runs after the 3D scene, before the frame text (status-bar copies).
    std::function<void()> afterScene;
};

void AnimateWalls(World& world, int frameMs);
// The texture of a wall face (door-side or wall definition frame), -1 none.
int WallFaceTexture(World& world, Draw3DState& state, const WallFace& face);
// Walks the grid and fills state.quads and state.overlay for the frame.
void BuildFrame(World& world, Draw3DState& state, const Draw3DOptions& options);
// Clears, animates, builds, draws and presents one frame.
void Draw3DView(World& world, Draw3DState& state, const Draw3DOptions& options);

} // namespace velmora
