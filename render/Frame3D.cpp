// The device-free half of the 3D view: wall animation and the frame's quads.
#include "render/modDraw3D.h"

#include "core/modGlobal.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Rebuilds the table from tile code to WallDefs index, so that WallFaceTexture finds a wall
// without a search. The table is reused while the definition pointer and the number of WallDefs
// both stay the same. Without a definition it holds only -1, meaning no wall.
void IndexWalls(World& world, Draw3DState& state) {
    const GameDefinition* game = world.definition;
    if (state.indexedFor == game && game && state.indexedWallCount == game->WallDefs.size())
        return;
    state.wallByCode.assign(65536, -1);
    state.indexedFor = game;
    state.indexedWallCount = game ? game->WallDefs.size() : 0;
    if (!game)
        return;
    // Runs from the last definition to the first so that the lowest index wins when two share a
    // code: with code 7 at indices 2 and 9, the entry is set to 9 and then overwritten with 2.
    for (int i = static_cast<int>(game->WallDefs.size()) - 1; i >= 0; --i) {
        const int code = game->WallDefs[i].Code;
        if (code >= 0 && code < 65536)
            state.wallByCode[code] = static_cast<std::int16_t>(i);
    }
}

// Side 1 takes the frames for north and south faces, any other side those for east and west. A
// CurrentFrame outside the chosen list falls back to its first frame, and an empty list gives -1,
// which BuildFrame skips.
int FrameTexture(const WallDef& wall, int side) {
    const auto& frames = side == 1 ? wall.NorthSouthFrames : wall.EastWestFrames;
    if (frames.empty())
        return -1;
    const int frame = wall.CurrentFrame >= 0 && wall.CurrentFrame < static_cast<int>(frames.size())
                          ? wall.CurrentFrame
                          : 0;
    return frames[frame];
}

// The first point takes u1 and the second u2, so swapping the ends would mirror the texture.
void AddWall(Draw3DState& state, int texture, float x1, float y1, float x2, float y2,
             float u1 = 0.0f, float u2 = 1.0f) {
    DrawQuad quad;
    quad.U1 = u1;
    quad.U2 = u2;
    quad.shape = DrawQuad::Shape::Wall;
    quad.Texture = texture;
    quad.X1 = x1;
    quad.Y1 = y1;
    quad.X2 = x2;
    quad.Y2 = y2;
    state.quads.push_back(quad);
}

// Door numbers start at 1; n is the TileCode that WalkGrid read from the door's cell. A door at
// kDoorFullyOpen or beyond adds no quad.
void AddDoorQuads(World& world, Draw3DState& state, int n) {
    const GameDefinition* game = world.definition;
    if (!game || n < 1 || n > world.doors.Count())
        return;
    const Door& door = world.doors.Doors[n];
    if (door.Position >= kDoorFullyOpen || door.Definition < 0 ||
        door.Definition >= static_cast<int>(game->DoorDefs.size()))
        return;
    const DoorDef& def = game->DoorDefs[door.Definition];
    const Camera& c = world.player.camera;
    // The share of a full cell the door has moved: a Position of 32768 gives about 0.5.
    const float p = static_cast<float>(door.Position) / 65535.0f;
    const auto x = static_cast<float>(door.X);
    const auto y = static_cast<float>(door.Y);
    int texture = 0;
    // The leaf stands on the middle line of its cell, so comparing that line with the camera tells
    // which face is in view: a vertical door in column 10 seen from x 8.2 shows VerticalWest.
    if (door.Vertical)
        texture = x + 0.5f > c.PosX ? def.VerticalWest : def.VerticalEast;
    else
        texture = y + 0.5f > c.PosY ? def.HorizontalNorth : def.HorizontalSouth;
    if (world.gameType == gt_blakestone) {
        // Two half-leaves slide apart.
        if (door.Vertical) {
            // Each half is half a cell long and moves by p / 2. With y 10 and p 0.5 the first
            // spans 9.75 to 10.25 and the second 10.75 to 11.25, leaving half a cell open between
            // them. Each keeps its own half of the texture, so the image moves with the leaf.
            AddWall(state, texture, x + 0.5f, y - p / 2, x + 0.5f, y - p / 2 + 0.5f, 0.0f, 0.5f);
            AddWall(state, texture, x + 0.5f, y + 0.5f + p / 2, x + 0.5f, y + 1.0f + p / 2, 0.5f,
                    1.0f);
        } else {
            AddWall(state, texture, x - p / 2, y + 0.5f, x - p / 2 + 0.5f, y + 0.5f, 0.0f, 0.5f);
            AddWall(state, texture, x + 0.5f + p / 2, y + 0.5f, x + 1.0f + p / 2, y + 0.5f, 0.5f,
                    1.0f);
        }
        return;
    }
    // A single leaf keeps its length of one cell and moves by p: with y 10 and p 0.25 it spans
    // 10.25 to 11.25.
    if (door.Vertical)
        AddWall(state, texture, x + 0.5f, y + p, x + 0.5f, y + 1.0f + p);
    else
        AddWall(state, texture, x + p, y + 0.5f, x + 1.0f + p, y + 0.5f);
}

void AddPushWallQuads(World& world, Draw3DState& state, int texture) {
    const PushWallState& wall = world.pushWall;
    // Amount counts 64ths of a cell, so 16 shifts the block a quarter of the step given by
    // PushStepX and PushStepY.
    const float shift = static_cast<float>(wall.Amount) / 64.0f;
    const float X =
        static_cast<float>(wall.X) + static_cast<float>(PushStepX(wall.Direction)) * shift;
    const float Y =
        static_cast<float>(wall.Y) + static_cast<float>(PushStepY(wall.Direction)) * shift;
    // All four sides are added, whichever the camera faces. Their ends run in the order
    // WallFaceEnds uses, so the texture lies the same way round as on a standing wall. West and
    // east sides take the second texture of the pair, north and south the first.
    AddWall(state, texture + 1, X, Y, X, Y + 1.0f);
    AddWall(state, texture + 1, X + 1.0f, Y + 1.0f, X + 1.0f, Y);
    AddWall(state, texture, X + 1.0f, Y, X, Y);
    AddWall(state, texture, X, Y + 1.0f, X + 1.0f, Y + 1.0f);
}

void AddFlats(World& world, Draw3DState& state, const Draw3DOptions& options) {
    const LevelMap& map = world.map;
    // The options hold the ceiling first; the order is swapped so that the layer number can serve
    // as the quad's height H, 0 for the floor and 1 for the ceiling. A negative texture leaves its
    // layer out.
    const int textures[2] = {options.flatTextures[1], options.flatTextures[0]}; // floor, ceiling
    for (int layer = 0; layer < 2; ++layer) {
        if (textures[layer] < 0)
            continue;
        for (int cell = 0; cell < map.CellCount(); ++cell) {
            if (!map.SeenTiles[cell])
                continue;
            DrawQuad quad;
            quad.shape = DrawQuad::Shape::Flat;
            quad.Texture = textures[layer];
            // Cells are numbered row by row: with a MapWidth of 64, cell 130 lies at x 2, y 2.
            quad.X1 = static_cast<float>(cell % map.MapWidth);
            quad.Y1 = static_cast<float>(cell / map.MapWidth);
            quad.X2 = quad.X1 + 1.0f;
            quad.Y2 = quad.Y1 + 1.0f;
            quad.H = static_cast<float>(layer);
            state.quads.push_back(quad);
        }
    }
}

void AddStatics(World& world, Draw3DState& state) {
    const LevelMap& map = world.map;
    const GameDefinition* game = world.definition;
    const StaticTable& statics = world.statics;
    for (int s = 0; s < statics.StaticCount; ++s) {
        const StaticObject& object = statics.Objects[s];
        // InMap has to be tested before SeenTiles is indexed, since Cell is only meaningful for a
        // position on the map.
        if (object.Sprite < 0 || !map.InMap(object.CellX, object.CellY) ||
            !map.SeenTiles[map.Cell(object.CellX, object.CellY)])
            continue;
        int sprite = object.Sprite;
        if (game && object.ObjectIndex >= 0 &&
            object.ObjectIndex < static_cast<int>(game->ObjectDefs.size())) {
            const ObjectDef& def = game->ObjectDefs[object.ObjectIndex];
            // Draw3DView adds one to FrameCounter per drawn frame, so AnimationSpeed counts drawn
            // frames: with speed 8 and 4 frames, counts 0 to 7 show the first, 8 to 15 the second,
            // and 32 starts again. Both values are divisors and must be above zero.
            if (def.FrameCount > 0 && def.AnimationSpeed > 0)
                sprite += (state.FrameCounter / def.AnimationSpeed) % def.FrameCount;
        }
        DrawQuad quad;
        quad.shape = DrawQuad::Shape::Billboard;
        quad.Texture = sprite;
        quad.X1 = object.X;
        quad.Y1 = object.Y;
        state.quads.push_back(quad);
    }
}

// The sprite of an actor's state, turned to the view for states with eight
// views: 0 is the actor seen from the front.
int ActorSprite(const World& world, const Actor& actor, const ActorState& state) {
    // The turned case below indexes Classes unchecked, so the caller must have tested the
    // definition and actor.Class, as AddActors does.
    if (!state.Rotate)
        return state.Sprite;
    const Camera& c = world.player.camera;
    const float dx = actor.X - c.PosX;
    const float dy = c.PosY - actor.Y;
    float a = VectorAngle(dy, dx);
    if (a < 0.0f)
        a += 6.28318f;
    int deg = static_cast<int>(std::floor(a / 6.28318f * 360.0f)) - 180;
    const ActorClass& actorClass = world.definition->Classes[actor.Class];
    deg -= actorClass.RocketRotate ? actor.Angle : actor.Dir * 45;
    // Adding 22.5 centres each 45-degree view on its direction: -22 to 22 degrees give view 0, and
    // 23 gives view 1. For an angle of 90 degrees and Dir 2, deg is 90 - 180 - 90 = -180, n
    // becomes -158, wraps to 202 and picks view 4.
    int n = static_cast<int>(std::floor(static_cast<float>(deg) + 22.5f));
    while (n < 0)
        n += 360;
    while (n >= 360)
        n -= 360;
    return state.Sprite + n / 45;
}

// Actors on seen cells as billboards, drawn with the statics; marks each
// drawn actor visible and notes its squared distance for the aim test.
void AddActors(World& world, Draw3DState& state) {
    const GameDefinition* game = world.definition;
    if (!game)
        return;
    const LevelMap& map = world.map;
    const Camera& c = world.player.camera;
    auto& actors = world.actors.Actors;
    // Slot 0 is not drawn.
    for (std::size_t slot = 1; slot < actors.size(); ++slot) {
        Actor& actor = actors[slot];
        if (actor.Active == -1)
            continue;
        // Cleared before the remaining checks, so that an actor that drops out at one of them does
        // not keep the mark of an earlier frame.
        actor.Flags = static_cast<std::uint8_t>(actor.Flags & ~kActorVisible);
        if (actor.Class < 0 || actor.Class >= static_cast<int>(game->Classes.size()) ||
            actor.Slot <= 0 || actor.Slot >= StateSlotCount)
            continue;
        const auto& states = game->Classes[actor.Class].States[actor.Slot];
        if (actor.StateIndex < 0 || actor.StateIndex >= static_cast<int>(states.size()))
            continue;
        const ActorState& current = states[actor.StateIndex];
        if (current.Sprite < 0)
            continue;
        const int cx = static_cast<int>(std::floor(actor.X));
        const int cy = static_cast<int>(std::floor(actor.Y));
        if (!map.InMap(cx, cy) || !map.SeenTiles[map.Cell(cx, cy)])
            continue;
        const float dx = actor.X - c.PosX;
        const float dy = c.PosY - actor.Y;
        // Refreshed for drawn actors only; for others it keeps an older value, so it is current
        // only together with kActorVisible.
        actor.ViewDistance = dx * dx + dy * dy;
        DrawQuad quad;
        quad.shape = DrawQuad::Shape::Billboard;
        quad.Texture = ActorSprite(world, actor, current);
        quad.X1 = actor.X;
        quad.Y1 = actor.Y;
        actor.Flags |= kActorVisible;
        state.quads.push_back(quad);
    }
}

int OverlayTexture(World& world, const Draw3DOptions& options) {
    const GameDefinition* game = world.definition;
    if (!game)
        return -1;
    const Player& player = world.player;
    // During the victory sequence no weapon is shown. The death-cam picture blinks instead, on for
    // the first 500 of every 1000 ticks; -1 means no overlay.
    if (world.counters.VictoryActive) {
        const int deathCam = game->PictureRoles[pt_deathcam];
        if (deathCam >= 0 && player.PlayerState == kPlayerDeathCam &&
            options.tickCount % 1000 < 500)
            return deathCam;
        return -1;
    }
    if (player.CurrentWeapon < 0 || player.CurrentWeapon >= static_cast<int>(game->Weapons.size()))
        return -1;
    return game->Weapons[player.CurrentWeapon].InitialFrame + player.WeaponFrame;
}

} // namespace

// The animation state lives in the shared WallDefs, so walls of one definition change frame
// together. Draw3DView calls this before BuildFrame, which reads CurrentFrame.
void AnimateWalls(World& world, int frameMs) {
    GameDefinition* game = world.definition;
    if (!game || game->WallDefs.empty())
        return;
    for (WallDef& wall : game->WallDefs) {
        const int frameTime = wall.FrameTime;
        if (frameTime <= 0)
            continue;
        wall.ElapsedTime += frameMs;
        // At most one frame is advanced per call and the surplus is kept: with a FrameTime of 100,
        // 90 elapsed and 33 more make 123, so the frame moves on and 23 remain.
        if (frameTime < wall.ElapsedTime) {
            wall.ElapsedTime -= frameTime;
            wall.CurrentFrame += 1;
        }
        // The shorter list sets the cycle length, so that CurrentFrame is valid for both sides.
        const int frames =
            static_cast<int>(std::min(wall.NorthSouthFrames.size(), wall.EastWestFrames.size()));
        if (wall.CurrentFrame >= frames) {
            // An explosion wall plays once: at the end of its cycle its cells are emptied, so that
            // WalkGrid's rays pass through them.
            if (wall.Code == kExplosionWallCode && wall.Key == 1) {
                LevelMap& map = world.map;
                for (int cell = 0; cell < map.CellCount(); ++cell) {
                    if (map.TileCode[cell] == kExplosionWallCode) {
                        map.TileCode[cell] = 0;
                        map.Blocker[cell] = 0;
                    }
                }
            }
            wall.CurrentFrame = 0;
        }
    }
}

int WallFaceTexture(World& world, Draw3DState& state, const WallFace& face) {
    const GameDefinition* game = world.definition;
    if (!game)
        return -1;
    // A wall seen from within a doorway shows the door's side texture, whatever its own tile code.
    if (face.DoorSideOf > 0 && face.DoorSideOf <= world.doors.Count()) {
        const int def = world.doors.Doors[face.DoorSideOf].Definition;
        if (def < 0 || def >= static_cast<int>(game->DoorDefs.size()))
            return -1;
        return face.Side == 1 ? game->DoorDefs[def].SideNorthSouth
                              : game->DoorDefs[def].SideEastWest;
    }
    const LevelMap& map = world.map;
    const int cell = map.Cell(face.CellX, face.CellY);
    int index = -1;
    // An exploding cell takes the explosion wall's definition instead of the one for its tile
    // code.
    if (map.Blocker[cell] == kExplodingBlocker) {
        index = game->ExplosionWall;
    } else {
        IndexWalls(world, state);
        // The cast maps negative 16-bit codes into the table's range: -1 reads entry 65535.
        index = state.wallByCode[static_cast<std::uint16_t>(map.TileCode[cell])];
    }
    if (index < 0 || index >= static_cast<int>(game->WallDefs.size()))
        return -1;
    return FrameTexture(game->WallDefs[index], face.Side);
}

void BuildFrame(World& world, Draw3DState& state, const Draw3DOptions& options) {
    state.quads.clear();
    // The walk must come first: it rebuilds SeenTiles, which decides below which flats, statics
    // and actors are added.
    WalkGrid(world.player.camera, world.map, state.walk);
    for (const WallFace& face : state.walk.Faces) {
        const int texture = WallFaceTexture(world, state, face);
        if (texture < 0)
            continue;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        WallFaceEnds(face, x1, y1, x2, y2);
        AddWall(state, texture, x1, y1, x2, y2);
    }
    for (const int n : state.walk.Doors)
        AddDoorQuads(world, state, n);
    // Wall textures come in pairs, counted from code 1: code 3 gives texture 4, and
    // AddPushWallQuads also uses 5.
    if (state.walk.PushWallCode != 0)
        AddPushWallQuads(world, state, state.walk.PushWallCode * 2 - 2);
    AddFlats(world, state, options);
    AddStatics(world, state);
    AddActors(world, state);
    state.overlay = OverlayTexture(world, options);
}

} // namespace velmora
