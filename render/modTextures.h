// Builds the textures of the 3D view once the device exists: on VGA data
// sets one per wall and sprite page, each made when the view first draws it,
// on EGA data sets one per graphics chunk
// that the script's walls, objects and actor states use (sprite-like chunks
// widened to 64 columns), with the weapon pictures going to the picture
// cache for the overlay.
#pragma once

#include <vector>

namespace velmora {

// The chunks an EGA data set draws its walls and sprites from, gathered
// from the game definition.
struct EgaTextureChunks {
    // Every wall definition's two texture lists, position by position.
    std::vector<int> wallChunks;
    // Object types' frame chunks and actor states' frame chunks.
    std::vector<int> spriteChunks;
    // Weapon base pictures and frames (masked pictures).
    std::vector<int> weaponChunks;
    // Door leaves and sides, and the turned views of rotating states: built
    // after the others, and a chunk that is not a picture is skipped.
    std::vector<int> extraWallChunks;
    std::vector<int> extraSpriteChunks;
};

// False when a picture could not be loaded; the textures built until then
// are kept.
bool BuildWallAndSpriteTextures(const EgaTextureChunks& egaChunks = {});

} // namespace velmora
