// The Catacomb demo sets' pictures in the 16 EGA colours: textured walls and
// doors, shaded sprites whose colour 5 is the see-through colour the engine
// keys out, the enemy's frames in eight rotations, the hand, the side and
// status bars and their items, and the 8 x 8 tiles the bars are drawn from.
#pragma once

#include "data/Picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::demo {

// Named EGA colours; 5 (magenta) is the sprites' see-through colour.
enum EgaColour : std::uint8_t {
    kBlack = 0,
    kBlue = 1,
    kGreen = 2,
    kCyan = 3,
    kRed = 4,
    kClear = 5,
    kBrown = 6,
    kGrey = 7,
    kDarkGrey = 8,
    kLightBlue = 9,
    kLightGreen = 10,
    kLightCyan = 11,
    kLightRed = 12,
    kPink = 13,
    kYellow = 14,
    kWhite = 15,
};

// A picture being drawn, colour numbers 0-15 row by row.
class EgaCanvas {
  public:
    EgaCanvas(int width, int height, std::uint8_t fill);
    int Width() const { return width_; }
    int Height() const { return height_; }
    void Set(int x, int y, std::uint8_t colour); // outside the canvas: ignored
    std::uint8_t At(int x, int y) const;
    void Fill(int x, int y, int width, int height, std::uint8_t colour);
    // Between two colours by an ordered dither: level 0 all dark .. 16 all light.
    void Shade(int x, int y, std::uint8_t dark, std::uint8_t light, int level);
    void Ellipse(int cx, int cy, int rx, int ry, std::uint8_t dark, std::uint8_t light);
    void Frame(int x, int y, int width, int height, std::uint8_t light, std::uint8_t dark);
    // Small block capitals and digits, 4 x 6 cells of 3 x 5 ink.
    void Text(int x, int y, const std::string& text, std::uint8_t colour);
    IndexedPicture Picture() const;

  private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

int TextWidth(const std::string& text);
// The same picture a few shades darker (the east and west faces of walls).
IndexedPicture Darker(const IndexedPicture& picture);

// Walls, 64 x 64.
IndexedPicture BrickWall(std::uint8_t dark, std::uint8_t light, unsigned seed);
IndexedPicture StoneWall(unsigned seed);
IndexedPicture WoodWall(unsigned seed);
IndexedPicture MetalWall(unsigned seed);
IndexedPicture CrackedWall(unsigned seed);  // weak walls: stone with cracks
IndexedPicture RuneWall(std::uint8_t rune); // key walls: stone with a glowing sign
IndexedPicture GateWall(bool open);         // the exit gate in the wall
IndexedPicture DoorFace();
IndexedPicture DoorSide();

// Sprites, 64 x 64 with colour 5 around them.
enum class EgaItem {
    Bolt,
    Nuke,
    Potion,
    Scroll,
    Chest,
    Key,
    Treasure,
    Gem,
    Lamp,
    Barrel,
    Plant,
    Gate
};
IndexedPicture ItemSprite(EgaItem item);

// The enemy: a hooded goblin. Rotation 0 faces the viewer, each next one is
// turned an eighth further round; step 0 stands, 1 and 2 are strides.
IndexedPicture GoblinFrame(int rotation, int step);
enum class GoblinAct { Aim, Throw, Pain, Fall1, Fall2, Fall3, Dead };
IndexedPicture GoblinPoseFrame(GoblinAct pose);
// The projectiles: the player's magic missile and its burst.
IndexedPicture MissileSprite(bool burst);

// The player's hand as a masked picture's colours (mask: colour 5).
IndexedPicture HandFrame(int frame);

// Bars and screens.
IndexedPicture StatusBarCatacomb3D();   // 320 x 56
IndexedPicture StatusBarTrilogy();      // 320 x 72
IndexedPicture SideBar();               // 64 x 144
IndexedPicture CompassFrame(int frame); // 32 x 16; frame 0..15, or -1 the trilogy's dial
IndexedPicture FaceBar(bool dead);      // 32 x 40
IndexedPicture ChargeBar(bool full);    // 32 x 48
IndexedPicture ScrollPiece(int part);   // -1 top, -2 bottom, else the scroll's text n
IndexedPicture GemBack();               // 48 x 16
IndexedPicture Gem(int n);              // 8 x 8
IndexedPicture TitleScreen(const std::string& name); // 320 x 200
// 104 tiles: 9 blank, 10 bolt, 11 nuke, 12 potion, 13-16 keys, 17-24 scrolls,
// 25-34 digits.
std::vector<IndexedPicture> BarTiles();

} // namespace velmora::demo
