// The demo sets' art, drawn by code on the demo palette: wall and door
// textures, sprites (props, pick-ups, the enemy in eight rotations and all
// its states, the player's weapons), and 2D pictures (title, menu items,
// status bar and its parts, faces, intermission glyphs) plus the font and
// tiles in the graphics writer's forms. Every function returns the same
// pixels on every call.
#pragma once

#include "tools/demo/DemoCanvas.h"
#include "tools/writers/GraphicsWriter.h"

#include <string>
#include <vector>

namespace velmora::demo {

// ---- walls and doors (square, size 64 unless given) ----
enum class WallStyle { Brick, Stone, Wood, Metal, BrickBanner, StoneMoss, WoodPanel, MetalPipes };
enum class DoorStyle { Plain, Locked, Side, SwitchOff, SwitchOn };
// darkSide: the east/west face, drawn a few shades darker as the games do.
Canvas WallTexture(WallStyle style, bool darkSide, int size = 64);
Canvas DoorTexture(DoorStyle style, bool darkSide, int size = 64);

// ---- sprites (square, size 64 unless given; transparent = 255) ----
enum class Prop {
    Lamp, Table, Barrel, Plant, Pillar,            // decoration and obstacles
    AmmoClip, FirstAid, Food, Chalice, Crown, GoldKey, SilverKey, RepeaterPickup, // pick-ups
};
Canvas PropSprite(Prop prop, int size = 64);

// The enemy: a soldier in a long coat. Rotation 0 faces the viewer, each
// step turns it an eighth counter-clockwise as the games number views.
enum class EnemyPose { Stand, Walk1, Walk2, Walk3, Walk4, Pain1, Pain2, Die1, Die2, Die3, Dead,
                       Shoot1, Shoot2, Shoot3 };
Canvas EnemySprite(EnemyPose pose, int rotation, int size = 64);

// The player's weapon in view: frame 0 at rest, 1-4 the attack.
enum class PlayerWeapon { Baton, Pistol, Repeater };
Canvas WeaponSprite(PlayerWeapon weapon, int frame, int size = 64);

// ---- pictures ----
Canvas TitlePicture(const std::string& title, const std::string& subtitle); // 320 x 200
Canvas CreditsPicture(const std::vector<std::string>& lines);               // 320 x 200
// A framed caption for menus (difficulties, episodes, headings); width a multiple of 8.
Canvas BannerPicture(const std::string& text, int width, int height, Ramp ramp);
// 320 x 40, with recessed boxes where the normal status bar's numbers go.
Canvas StatusBarPicture();
Canvas StatusDigit(int digit); // 8 x 16; -1 blank
Canvas KeyIcon(int key);       // 8 x 16; 0 no key, 1 gold, 2 silver
Canvas WeaponIcon(PlayerWeapon weapon); // 48 x 24
// 24 x 32: health level 0 (healthy) .. 6, look 0 ahead, 1 left, 2 right; dead face.
Canvas FacePicture(int level, int look);
Canvas DeadFacePicture();
// Intermission: 16 x 16 glyphs ('0'-'9', 'A'-'Z', ':', '%', '!', '\'') and
// the player breathing (frame 0 or 1), 88 x 112.
Canvas IntermissionGlyph(char c);
Canvas PlayerPortrait(int frame);

// ---- fonts and tiles for the graphics writer ----
FontContent GraphicsFont(const DemoFont& font, bool ega);
// 35 (VGA) or 104 (EGA) 8 x 8 tiles: bevel pieces for text frames.
std::vector<IndexedPicture> DemoTiles(bool ega);

// A canvas as the picture writer's record; ega maps colours to 0-15.
IndexedPicture ToPicture(const Canvas& canvas, bool ega = false);
// An EGA masked picture: the canvas's transparent pixels (255) masked.
MaskedPictureContent ToMaskedPicture(const Canvas& canvas);

} // namespace velmora::demo
