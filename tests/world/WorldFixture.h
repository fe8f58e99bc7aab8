// Small hand-built levels for the world's tests, drawn as text:
//   '#' wall (code 1), '2'..'9' walls of that code, '.' floor of area 0,
//   'a'..'j' floor of areas 0..9, '|' vertical door, '-' horizontal door,
//   'S' elevator switch (wall code 21), 'P' a push-wall marker on wall 1,
//   'V' victory cell. Doors use definition 0.
#pragma once

#include "world/World.h"

#include <string>
#include <vector>

namespace velmora::test {

class RecordingServices : public WorldServices {
  public:
    void PlaySound(int role) override { sounds.push_back(role); }
    void PlaySoundAtTile(int role, int x, int y) override { tileSounds.push_back(role); }
    bool AnySoundPlaying() override { return soundPlaying; }
    std::vector<int> sounds;
    std::vector<int> tileSounds;
    bool soundPlaying = false;
    int Count(int role) const {
        int n = 0;
        for (const int s : sounds)
            n += s == role ? 1 : 0;
        return n;
    }
};

inline void BuildLevel(World& world, const std::vector<std::string>& rows) {
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.front().size());
    LevelMap& map = world.map;
    map.MapPlanes.assign(3, std::vector<std::int32_t>(static_cast<std::size_t>(width * height), 0));
    map.ResetGrids(width, height);
    InitDoors(world);
    InitStatics(world);
    // Floor codes first, so doors find their neighbours' areas.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const char ch = rows[y][x];
            const int cell = map.Cell(x, y);
            if (ch == '.' || ch == 'V')
                map.MapPlanes[0][cell] = kFirstAreaCode;
            else if (ch >= 'a' && ch <= 'j')
                map.MapPlanes[0][cell] = kFirstAreaCode + (ch - 'a');
            if (ch == 'V')
                map.MapPlanes[1][cell] = kVictoryCell;
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const char ch = rows[y][x];
            const int cell = map.Cell(x, y);
            int code = 0;
            if (ch == '#' || ch == 'P')
                code = 1;
            else if (ch >= '2' && ch <= '9')
                code = ch - '0';
            else if (ch == 'S')
                code = kElevatorSwitch;
            if (code != 0) {
                map.MapPlanes[0][cell] = code;
                map.TileCode[cell] = static_cast<std::int16_t>(code);
                map.Blocker[cell] = static_cast<std::int16_t>(code);
            }
            if (ch == 'P')
                map.MapPlanes[1][cell] = kPushWallMarker;
            if (ch == '|' || ch == '-') {
                map.MapPlanes[0][cell] = 90;
                AddDoor(world, cell, ch == '|', 0);
            }
        }
    }
}

// Puts the player at the centre of (x, y) facing the whole-degree angle.
inline void PlacePlayer(World& world, float x, float y, int angle) {
    world.player.camera.PosX = x;
    world.player.camera.PosY = y;
    world.player.camera.Angle = angle;
    world.player.TurnCarry = 0.0f;
    world.player.SpinCarry = 0.0f;
    SetCamera(world);
    const int code = world.map.Plane0At(world.player.camera.TileX, world.player.camera.TileY);
    if (code >= kFirstAreaCode)
        world.player.PlayerArea = code - kFirstAreaCode;
    InitAreas(world);
}

} // namespace velmora::test
