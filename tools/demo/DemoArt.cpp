/*
 * Draws the demo's textures, sprites and pictures in code, as palette indices on a Canvas. Wall,
 * door, prop, enemy and weapon art is designed on a 64 x 64 canvas and brought to the requested
 * size by Resized as the last step, while the other pictures are drawn at their final size.
 * Drawing runs from back to front, so the order of calls decides what covers what. Random detail
 * comes from local generators with fixed seeds, so adding, dropping or moving a random call
 * changes the detail drawn after it. ToPicture and ToMaskedPicture finally turn a canvas into
 * picture content, mapping colours for EGA.
 */
#include "tools/demo/DemoArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace velmora::demo {

namespace {

// The palette index that stands for transparency. Sprites start out filled with it, and drawing it
// later cuts holes.
constexpr std::uint8_t kClear = 255;

// The ramp and shade of a palette index (ramps only).
bool RampOf(std::uint8_t colour, Ramp& ramp, int& shade) {
    // On false the two outputs are left untouched, so a caller must not read them.
    if (colour < kFirstRampColour || colour == kClear)
        return false;
    // Each ramp occupies kShades consecutive indices: kFirstRampColour + 2 * kShades + 5 is shade
    // 5 of the ramp with value 2.
    ramp = static_cast<Ramp>((colour - kFirstRampColour) / kShades);
    shade = (colour - kFirstRampColour) % kShades;
    return true;
}

// Darkens every ramp colour by steps shades: the east/west faces and shadows.
void Darken(Canvas& canvas, int steps) {
    for (auto& p : canvas.Pixels()) {
        Ramp ramp;
        int shade;
        // Clear pixels and those outside the ramps keep their index. The new shade can be
        // negative, as 2 less 3 gives -1, so Shade has to accept such values.
        if (RampOf(p, ramp, shade))
            p = Shade(ramp, shade - steps);
    }
}

// Scales a 64-unit design to the requested size (nearest pixel).
Canvas Resized(const Canvas& source, int size) {
    if (source.Width() == size && source.Height() == size)
        return source;
    Canvas out(size, size, kClear);
    // Picks one source pixel per output pixel, because averaging palette indices would give
    // unrelated colours. From 64 to 32, column 5 reads column 10; from 64 to 128 it reads column
    // 2.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            out.Set(x, y, source.At(x * source.Width() / size, y * source.Height() / size));
    return out;
}

// ---------------------------------------------------------------- walls

void BrickPattern(Canvas& c, DemoRandom& random) {
    c.Fill(Shade(Ramp::Grey, 5)); // mortar
    for (int row = 0; row < 8; ++row) {
        // Every second row shifts by half a brick, which gives the running bond.
        const int offset = row % 2 == 0 ? 0 : 8;
        // Columns -1 and 3 land on the same pixels after the wrap below, and the later one wins.
        // Both use up random numbers, so changing the range alters the following bricks too.
        for (int col = -1; col < 4; ++col) {
            const int x = col * 16 + offset;
            const int base = random.Range(6, 9);
            // Leaving out the outermost pixels of each 16 x 8 cell lets the mortar show, two
            // pixels wide between neighbours.
            for (int j = 1; j < 7; ++j)
                for (int i = 1; i < 15; ++i) {
                    int s = base + random.Range(-1, 1);
                    if (j == 1)
                        s += 2; // lit top edge
                    // A pixel on both the bottom and right edges is darkened once, not twice.
                    if (j == 6 || i == 14)
                        s -= 2;
                    // The mask wraps a brick across the texture's edge so that it tiles sideways:
                    // column -7 becomes 57.
                    c.Set((x + i) & 63, row * 8 + j, Shade(Ramp::Brick, s));
                }
        }
    }
}

void StonePattern(Canvas& c, DemoRandom& random) {
    c.Fill(Shade(Ramp::Stone, 2));
    int y = 0;
    // The heights must add up to 64, or the courses would leave a gap or run off the texture.
    const int heights[4] = {16, 14, 18, 16};
    for (int row = 0; row < 4; ++row) {
        const int h = heights[row];
        // A random start to the left of the edge keeps the joints of the four courses from lining
        // up.
        int x = random.Range(-10, 0);
        while (x < 64) {
            const int w = random.Range(14, 26);
            const int base = random.Range(6, 10);
            for (int j = 1; j < h - 1; ++j)
                for (int i = 1; i < w - 1; ++i) {
                    int s = base + random.Range(-1, 1);
                    if (j <= 2 || i <= 1)
                        s += 2;
                    if (j >= h - 3 || i >= w - 2)
                        s -= 3;
                    // Adding 64 keeps the sum positive before the wrap. A block at x 60 that is 20
                    // wide fills 61..63 and then 0..14, over whatever the course drew there first.
                    c.Set((x + i + 64) & 63, y + j, Shade(Ramp::Stone, s));
                }
            x += w;
        }
        y += h;
    }
}

void WoodPattern(Canvas& c, DemoRandom& random) {
    for (int plank = 0; plank < 4; ++plank) {
        const int x0 = plank * 16;
        // A phase of its own, 0 to 10, gives each plank different grain.
        const double phase = random.Range(0, 100) / 10.0;
        const int base = random.Range(6, 8);
        for (int y = 0; y < 64; ++y)
            for (int i = 0; i < 16; ++i) {
                // The outer sine makes streaks across the plank about five pixels apart. The inner
                // one shifts them by up to 2 radians along the height, so the grain bends instead
                // of running straight.
                const double grain = std::sin((i + phase) * 1.3 + std::sin(y * 0.15 + phase) * 2.0);
                // The grain adds -2 to 2 and the noise takes off up to 1, so a base of 6 ends up
                // between 3 and 8.
                int s = base + static_cast<int>(std::lround(grain * 1.5)) + random.Range(0, 1) - 1;
                if (i == 0)
                    s = 2; // gap between planks
                if (i == 1)
                    s += 2;
                c.Set(x0 + i, y, Shade(Ramp::Wood, s));
            }
        // A nail near either end of the plank: a dark pixel with a bright one beside it.
        for (const int ny : {6, 57}) {
            c.Set(x0 + 7, ny, Shade(Ramp::Grey, 3));
            c.Set(x0 + 8, ny, Shade(Ramp::Grey, 12));
        }
    }
}

void MetalPattern(Canvas& c, DemoRandom& random) {
    for (int py = 0; py < 2; ++py)
        for (int px = 0; px < 2; ++px) {
            const int x0 = px * 32, y0 = py * 32;
            c.Bevel(x0, y0, 32, 32, Ramp::Steel, 8, 2);
            // Speckles the area inside the two-pixel bevel only, so the panel edges stay sharp.
            for (int y = y0 + 2; y < y0 + 30; ++y)
                for (int x = x0 + 2; x < x0 + 30; ++x)
                    if (random.Range(0, 5) == 0)
                        c.Set(x, y, Shade(Ramp::Steel, 8 + random.Range(-1, 1)));
            // A rivet in each corner of the panel, a bright pixel with its shadow one step down
            // and to the right.
            for (const int rx : {x0 + 4, x0 + 27})
                for (const int ry : {y0 + 4, y0 + 27}) {
                    c.Set(rx, ry, Shade(Ramp::Steel, 14));
                    c.Set(rx + 1, ry + 1, Shade(Ramp::Steel, 3));
                }
        }
}

} // namespace

// The base pattern comes first because it covers the whole canvas; ornaments are then painted over
// it. A style that matches no case leaves the canvas at index 0.
Canvas WallTexture(WallStyle style, bool darkSide, int size) {
    Canvas c(64, 64, 0);
    // The seed depends on the style alone, so the light and dark versions of a wall have the same
    // bricks or grain and differ only in shade.
    DemoRandom random(static_cast<std::uint32_t>(style) + 11);
    switch (style) {
    case WallStyle::Brick:
        BrickPattern(c, random);
        break;
    case WallStyle::Stone:
        StonePattern(c, random);
        break;
    case WallStyle::Wood:
        WoodPattern(c, random);
        break;
    case WallStyle::Metal:
        MetalPattern(c, random);
        break;
    case WallStyle::BrickBanner:
        BrickPattern(c, random);
        c.Rect(18, 4, 28, 2, Shade(Ramp::Gold, 10)); // the rod
        // The wider dark cloth stays visible as a two-pixel border on either side of the plum one.
        c.Rect(20, 6, 24, 44, Shade(Ramp::Brick, 5));
        c.Rect(22, 6, 20, 42, Shade(Ramp::Plum, 8));
        for (int i = 0; i < 12; ++i) { // swallow-tail end
            // Each column starts lower and is shorter by the same i / 2, so they all end at row
            // 55: i = 0 covers 50..55 and i = 11 only row 55. The second call mirrors it from the
            // right.
            c.Rect(20 + i, 50 + i / 2, 1, 6 - i / 2, Shade(Ramp::Plum, 7));
            c.Rect(43 - i, 50 + i / 2, 1, 6 - i / 2, Shade(Ramp::Plum, 7));
        }
        // The plum centre goes on after the gold disc, leaving a gold ring.
        c.ShadedEllipse(32, 24, 7, 7, Ramp::Gold, 6, 14);
        c.ShadedEllipse(32, 24, 3, 3, Ramp::Plum, 4, 8);
        break;
    case WallStyle::StoneMoss:
        StonePattern(c, random);
        for (int x = 0; x < 64; ++x) {
            // Two sines of different pace make an uneven edge that stays between rows 38 and 50.
            const int top = 44 + static_cast<int>(std::lround(std::sin(x * 0.4) * 4 + std::sin(x * 1.7) * 2));
            // Some pixels are skipped at random so that stone shows through the moss.
            for (int y = top; y < 64; ++y)
                if (random.Range(0, 3) != 0)
                    c.Set(x, y, Shade(Ramp::Moss, random.Range(4, 8)));
        }
        break;
    case WallStyle::WoodPanel:
        WoodPattern(c, random);
        c.Bevel(10, 12, 44, 40, Ramp::Wood, 5, 3);
        c.Rect(16, 18, 32, 28, Shade(Ramp::Wood, 8));
        c.ShadedEllipse(32, 32, 8, 8, Ramp::Gold, 5, 13);
        break;
    case WallStyle::MetalPipes:
        MetalPattern(c, random);
        for (const int py : {12, 40}) {
            for (int x = 0; x < 64; ++x)
                for (int j = 0; j < 10; ++j) {
                    // Maps the ten rows of the pipe to -0.9..0.9, the position across its round
                    // section.
                    const double u = (j + 0.5) / 10.0 * 2.0 - 1.0;
                    // The square term lights the middle and the last term favours the upper side:
                    // the top row gets shade 7, row 4 gets 12 and the bottom row 4.
                    const int s = 4 + static_cast<int>(std::lround((1.0 - u * u) * 8 - u * 2));
                    c.Set(x, py + j, Shade(Ramp::Rust, s));
                }
            // Starts two rows above the pipe and ends two rows below it, so the flange stands out
            // on both sides.
            c.Rect(30, py - 2, 6, 14, Shade(Ramp::Rust, 4)); // a flange
            c.Rect(31, py - 2, 1, 14, Shade(Ramp::Rust, 11));
        }
        break;
    }
    if (darkSide)
        Darken(c, 3);
    return Resized(c, size);
}

// Works like WallTexture: the 64-unit design is drawn first, then darkened if asked, then resized.
Canvas DoorTexture(DoorStyle style, bool darkSide, int size) {
    Canvas c(64, 64, 0);
    // The larger offset than in WallTexture gives the metal of the door sides and switches a seed
    // apart from the walls'.
    DemoRandom random(static_cast<std::uint32_t>(style) + 101);
    switch (style) {
    case DoorStyle::Plain:
    case DoorStyle::Locked: {
        // Plain and locked doors share one design; the ramp and the fitting in the middle or at
        // the edge tell them apart.
        const Ramp ramp = style == DoorStyle::Plain ? Ramp::Teal : Ramp::Steel;
        c.Bevel(0, 0, 64, 64, ramp, 7, 2);
        // Ribs start at columns 4 to 52, each two light columns and a dark one that reads as its
        // shadow.
        for (int x = 4; x < 60; x += 8) { // vertical ribs
            c.Rect(x, 4, 2, 56, Shade(ramp, 10));
            c.Rect(x + 2, 4, 1, 56, Shade(ramp, 4));
        }
        // Drawn after the ribs so that the bar crosses over them.
        c.Rect(2, 30, 60, 4, Shade(ramp, 3)); // cross bar
        c.Rect(2, 30, 60, 1, Shade(ramp, 11));
        if (style == DoorStyle::Locked) {
            c.Bevel(24, 22, 16, 20, Ramp::Gold, 9, 2);
            // The narrow slot and the wider, shorter head together make a keyhole centred on the
            // lock plate.
            c.Rect(31, 27, 2, 6, Shade(Ramp::Grey, 1));
            c.Rect(30, 27, 4, 3, Shade(Ramp::Grey, 1));
        } else {
            c.Rect(52, 28, 6, 8, Shade(Ramp::Grey, 4));
            c.Rect(53, 29, 4, 2, Shade(Ramp::Grey, 13));
        }
        break;
    }
    case DoorStyle::Side:
        MetalPattern(c, random);
        c.Cylinder(24, 0, 16, 64, Ramp::Steel, 3, 13); // the door's track
        break;
    case DoorStyle::SwitchOff:
    case DoorStyle::SwitchOn: {
        MetalPattern(c, random);
        c.Bevel(18, 14, 28, 36, Ramp::Grey, 5, 2);
        const bool on = style == DoorStyle::SwitchOn;
        // The lamp and the lever both show the state, so the two switch pictures remain distinct
        // at small sizes.
        c.ShadedEllipse(32, 20, 3, 3, on ? Ramp::Moss : Ramp::Brick, 6, 15);
        // The lever covers rows 26..33 when on and 36..43 when off, at the two ends of the slot
        // drawn below.
        const int leverY = on ? 26 : 36;
        c.Rect(30, 28, 4, 16, Shade(Ramp::Grey, 2));
        c.Bevel(26, leverY, 12, 8, Ramp::Flame, 8, 1);
        break;
    }
    }
    if (darkSide)
        Darken(c, 3);
    return Resized(c, size);
}

// ---------------------------------------------------------------- props

namespace {

// Fills an ellipse rx wide and 2 high on either side of the centre, multiplied out so that
// integers suffice. Callers draw it first so the object stands on it. At y 62 its lowest point is
// row 64, below the canvas, so Set has to ignore points outside.
void Shadow(Canvas& c, int cx, int y, int rx) {
    for (int i = -rx; i <= rx; ++i)
        for (int j = -2; j <= 2; ++j)
            if (i * i * 4 + j * j * rx * rx <= rx * rx * 4)
                c.Set(cx + i, y + j, Shade(Ramp::Grey, 1));
}

void DrawLamp(Canvas& c) {
    c.Rect(31, 0, 2, 10, Shade(Ramp::Grey, 3)); // chain
    // Each row widens by one pixel on both sides of column 32: 8 pixels at the top, 34 at the
    // bottom.
    for (int i = 0; i < 14; ++i) // shade, a cone
        c.Rect(32 - 4 - i, 10 + i, 8 + 2 * i, 1, Shade(Ramp::Gold, 5 + i / 3));
    c.Rect(18, 24, 28, 2, Shade(Ramp::Gold, 3));
    c.ShadedEllipse(32, 28, 6, 4, Ramp::Flame, 10, 15);
}

void DrawTable(Canvas& c) {
    Shadow(c, 32, 62, 24);
    c.Rect(10, 40, 44, 4, Shade(Ramp::Wood, 10)); // top
    c.Rect(10, 44, 44, 3, Shade(Ramp::Wood, 5));
    // The light first column of each leg puts the light on the left.
    for (const int x : {12, 48}) {
        c.Rect(x, 47, 4, 15, Shade(Ramp::Wood, 6));
        c.Rect(x, 47, 1, 15, Shade(Ramp::Wood, 9));
    }
    c.Cylinder(26, 32, 8, 8, Ramp::Grey, 6, 13); // a jug on it
    c.Rect(27, 30, 6, 2, Shade(Ramp::Grey, 9));
}

void DrawBarrel(Canvas& c) {
    Shadow(c, 32, 62, 16);
    c.Cylinder(17, 28, 30, 34, Ramp::Wood, 3, 11);
    c.ShadedEllipse(32, 28, 15, 3, Ramp::Wood, 6, 9);
    for (const int y : {32, 45, 57})
        for (int x = 17; x < 47; ++x) {
            // Runs from about -0.97 to 0.97 across the barrel, so the hoops brighten towards the
            // middle and seem to curve with the wood: shade 5 at the left edge, 13 at the centre.
            const double u = (x - 32 + 0.5) / 15.0;
            c.Set(x, y, Shade(Ramp::Steel, 4 + static_cast<int>(std::lround((1 - u * u) * 9))));
            c.Set(x, y + 1, Shade(Ramp::Steel, 3 + static_cast<int>(std::lround((1 - u * u) * 6))));
        }
}

void DrawPlant(Canvas& c) {
    Shadow(c, 32, 62, 14);
    // Every third row moves in by one pixel on both sides, taking the width from 20 down to 12.
    for (int i = 0; i < 14; ++i) // pot, narrowing down
        c.Rect(22 + i / 3, 48 + i, 20 - 2 * (i / 3), 1, Shade(Ramp::Rust, 9 - i / 4));
    c.Rect(20, 46, 24, 3, Shade(Ramp::Rust, 11));
    // A fixed seed of its own keeps the leaves independent of the other art.
    DemoRandom random(7);
    for (int leaf = 0; leaf < 9; ++leaf) {
        // Spreads nine leaves over angles of 27 to 153 degrees. Leaf 0 ends at (14, 31) on the
        // left and leaf 4 straight up at (32, 16).
        const double a = std::numbers::pi * (0.15 + 0.7 * leaf / 8.0);
        const int ex = 32 - static_cast<int>(std::lround(std::cos(a) * 20));
        const int ey = 44 - static_cast<int>(std::lround(std::sin(a) * 28));
        // Builds the leaf from eleven small ellipses between the pot and the tip; steps 4 to 7 are
        // taller, which thickens its middle.
        for (int t = 0; t <= 10; ++t) {
            const int x = 32 + (ex - 32) * t / 10;
            const int y = 46 + (ey - 46) * t / 10;
            c.ShadedEllipse(x, y, 2, 1 + (t > 3 && t < 8 ? 1 : 0), Ramp::Moss, 4 + random.Range(0, 2), 11);
        }
    }
}

void DrawPillar(Canvas& c) {
    // The shaft runs two rows into the base, which is painted after it, so no gap can show.
    c.Cylinder(22, 6, 20, 54, Ramp::Stone, 3, 13);
    c.Bevel(18, 0, 28, 6, Ramp::Stone, 9, 1);
    c.Bevel(18, 58, 28, 6, Ramp::Stone, 8, 1);
}

void DrawAmmoClip(Canvas& c) {
    Shadow(c, 32, 62, 10);
    c.Bevel(24, 46, 16, 16, Ramp::Olive, 8, 1);
    // The cartridges reach one row into the box, and each gets a tip above its middle column.
    for (int i = 0; i < 3; ++i) {
        c.Cylinder(26 + i * 4, 40, 3, 7, Ramp::Gold, 5, 14);
        c.Set(27 + i * 4, 39, Shade(Ramp::Rust, 10));
    }
    c.Rect(26, 52, 12, 3, Shade(Ramp::Olive, 3));
}

void DrawFirstAid(Canvas& c) {
    Shadow(c, 32, 62, 14);
    c.Bevel(18, 42, 28, 20, Ramp::Grey, 12, 1);
    c.Rect(29, 45, 6, 14, Shade(Ramp::Brick, 9));
    c.Rect(25, 49, 14, 6, Shade(Ramp::Brick, 9));
    c.Rect(28, 38, 8, 4, Shade(Ramp::Grey, 6)); // handle
    // Clears the inside of the handle so that the background shows through it.
    c.Rect(30, 40, 4, 2, kClear);
}

void DrawFood(Canvas& c) {
    Shadow(c, 32, 62, 16);
    c.ShadedEllipse(32, 58, 16, 4, Ramp::Grey, 8, 14); // plate
    c.ShadedEllipse(30, 53, 9, 6, Ramp::Rust, 5, 12);  // roast
    c.Rect(38, 50, 6, 2, Shade(Ramp::Grey, 13));       // bone
}

void DrawChalice(Canvas& c) {
    Shadow(c, 32, 62, 10);
    // Draws a full bowl, cuts off its top half with the clear colour and then adds the rim. The
    // rim lies in the cleared area, so it must come after the cut.
    c.ShadedEllipse(32, 40, 10, 8, Ramp::Gold, 5, 15);
    c.Rect(22, 32, 21, 8, kClear); // open top half: a cup
    c.ShadedEllipse(32, 33, 10, 2, Ramp::Gold, 3, 6);
    c.Cylinder(30, 46, 4, 10, Ramp::Gold, 5, 14);
    c.ShadedEllipse(32, 58, 8, 2, Ramp::Gold, 6, 14);
    c.Set(28, 40, Shade(Ramp::Brick, 12));
    c.Set(36, 40, Shade(Ramp::Sky, 12));
}

void DrawCrown(Canvas& c) {
    Shadow(c, 32, 62, 14);
    c.Cylinder(18, 48, 28, 12, Ramp::Gold, 5, 15);
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 6; ++i)
            c.Rect(19 + p * 7 + i / 2, 48 - 6 + i, 6 - (i / 2) * 2 > 0 ? 1 : 1, 1, Shade(Ramp::Gold, 12));
    // Four points seven pixels apart, each topped by a jewel over its middle column.
    for (int p = 0; p < 4; ++p) {
        c.Rect(20 + p * 7, 40, 3, 8, Shade(Ramp::Gold, 10));
        c.Set(21 + p * 7, 39, Shade(Ramp::Brick, 13));
    }
    c.ShadedEllipse(32, 54, 3, 3, Ramp::Sky, 6, 14);
}

// Both keys use this one shape and differ only in the ramp passed in.
void DrawKey(Canvas& c, Ramp ramp) {
    Shadow(c, 32, 62, 10);
    c.ShadedEllipse(26, 52, 6, 6, ramp, 6, 15);
    c.ShadedEllipse(26, 52, 2, 2, ramp, 1, 2);
    c.Rect(26, 51, 1, 3, kClear);
    c.Rect(31, 51, 14, 3, Shade(ramp, 11));
    c.Rect(31, 53, 14, 1, Shade(ramp, 6));
    c.Rect(40, 54, 2, 4, Shade(ramp, 8));
    c.Rect(44, 54, 2, 5, Shade(ramp, 8));
}

// The point (x, y) is the barrel's top left corner. The sight rises two rows above it and the grip
// reaches row y + 12; the magazine ends at x + 15, so the length should be at least 16.
void DrawGun(Canvas& c, int x, int y, int length, Ramp ramp) {
    c.Rect(x, y, length, 5, Shade(ramp, 6));
    c.Rect(x, y, length, 1, Shade(ramp, 12));
    c.Rect(x + length - 4, y - 2, 3, 2, Shade(ramp, 9)); // sight
    c.Rect(x + 2, y + 5, 6, 8, Shade(Ramp::Wood, 6));     // grip
    c.Rect(x + 2, y + 5, 1, 8, Shade(Ramp::Wood, 10));
    c.Rect(x + 12, y + 5, 4, 6, Shade(ramp, 4));          // magazine
}

} // namespace

// The canvas starts out clear, so whatever a prop leaves undrawn is transparent, and a value that
// matches no case gives an empty sprite.
Canvas PropSprite(Prop prop, int size) {
    Canvas c(64, 64, kClear);
    switch (prop) {
    case Prop::Lamp: DrawLamp(c); break;
    case Prop::Table: DrawTable(c); break;
    case Prop::Barrel: DrawBarrel(c); break;
    case Prop::Plant: DrawPlant(c); break;
    case Prop::Pillar: DrawPillar(c); break;
    case Prop::AmmoClip: DrawAmmoClip(c); break;
    case Prop::FirstAid: DrawFirstAid(c); break;
    case Prop::Food: DrawFood(c); break;
    case Prop::Chalice: DrawChalice(c); break;
    case Prop::Crown: DrawCrown(c); break;
    case Prop::GoldKey: DrawKey(c, Ramp::Gold); break;
    case Prop::SilverKey: DrawKey(c, Ramp::Grey); break;
    case Prop::RepeaterPickup:
        Shadow(c, 32, 62, 18);
        DrawGun(c, 14, 48, 36, Ramp::Steel);
        break;
    }
    return Resized(c, size);
}

// ---------------------------------------------------------------- enemy

namespace {

// Describes one pose to DrawFigure. The defaults are a figure standing and facing the viewer;
// EnemySprite first sets the view, then lets the pose change it.
struct Figure {
    int Cx = 32;       // centre line
    int Top = 6;       // top of the helmet
    int Squash = 0;    // rows taken off the height (falling)
    int Lean = 0;      // sideways shift of the upper body
    int LegStride = 0; // -2..2: walking
    int ArmSwing = 0;  // -2..2: the arms' swing while walking
    int Width = 20;    // body width, narrower seen from the side
    double Facing = 0; // sin of the view angle: where the nose points, -1..1
    bool Front = true; // face visible
    bool Aim = false;  // gun raised at the viewer
    // Takes effect only together with Aim, as the flash is drawn in that branch.
    bool Flash = false;
    bool Hurt = false;
};

void DrawFigure(Canvas& c, const Figure& f) {
    const int h = 58 - f.Squash; // height of the figure
    // Maps rows of a 58-row design to the canvas. Squash moves the top down and shrinks the height
    // equally, so the feet stay put: with Top 6 and Squash 18, design rows 0, 29 and 58 land on
    // 24, 44 and 64.
    const auto y = [&](int design) { return f.Top + f.Squash + design * h / 58; };
    const int half = f.Width / 2;
    Shadow(c, f.Cx, 62, half + 2);
    // Legs and boots.
    for (int side = -1; side <= 1; side += 2) {
        // The sign of side moves the legs in opposite directions. At full width a stride of 2 puts
        // them at columns 23 and 37, a stride of -2 at 27 and 33.
        const int stride = side * f.LegStride;
        const int lx = f.Cx + side * (half / 2) - 2 + stride;
        // The two legs differ by two shades so that they stay apart when close together.
        c.Rect(lx, y(40), 5, y(54) - y(40), Shade(Ramp::Olive, 5 + side));
        c.Rect(lx - (f.Facing > 0.3 ? 0 : 1), y(54), 7, y(58) - y(54), Shade(Ramp::Grey, 2));
    }
    // Coat, shaded as a cylinder.
    const int bx = f.Cx - half + f.Lean;
    c.Cylinder(bx, y(16), f.Width, y(42) - y(16), Ramp::Olive, 3, 10);
    c.Rect(bx, y(30), f.Width, 2, Shade(Ramp::Wood, 4)); // belt
    c.Rect(f.Cx - 1 + f.Lean, y(30), 3, 2, Shade(Ramp::Gold, 11));
    if (f.Front)
        for (int j = 18; j < 30; j += 4)
            c.Set(f.Cx + f.Lean, y(j), Shade(Ramp::Gold, 10)); // buttons
    // Arms.
    const int shoulder = y(17);
    // One arm drops by as much as the other rises, because the swing is multiplied by side.
    for (int side = -1; side <= 1; side += 2)
        c.Rect(f.Cx + side * (half + 1) - 2 + f.Lean, shoulder + side * f.ArmSwing, 4, y(32) - shoulder,
               Shade(Ramp::Olive, 4));
    // Head: face or back of the head, turned by Facing.
    const int hx = f.Cx + f.Lean + static_cast<int>(std::lround(f.Facing * 2));
    c.ShadedEllipse(hx, y(10), 6, 7, f.Front ? Ramp::Skin : Ramp::Rust, f.Front ? 5 : 2, f.Front ? 13 : 7);
    if (f.Front) {
        // The face shifts by up to three pixels on top of the head's two, which makes the head
        // seem to turn.
        const int ex = hx + static_cast<int>(std::lround(f.Facing * 3));
        // Near a full side view the eye on the far side is left out; a Facing of -1 drops the
        // right one, 1 the left one.
        if (f.Facing > -0.8)
            c.Set(ex + 2, y(10), Shade(Ramp::Grey, 0));
        if (f.Facing < 0.8)
            c.Set(ex - 2, y(10), Shade(Ramp::Grey, 0));
        c.Rect(ex - 1, y(14), 3, 1, Shade(Ramp::Brick, f.Hurt ? 10 : 5));
    }
    // Helmet.
    c.ShadedEllipse(hx, y(5), 8, 4, Ramp::Steel, 4, 13);
    c.Rect(hx - 8, y(6), 17, 3, kClear);
    c.Rect(hx - 8, y(6), 17, 1, Shade(Ramp::Steel, 3));
    // Gun.
    if (f.Aim) {
        c.Rect(f.Cx - 3 + f.Lean, y(20), 6, 8, Shade(Ramp::Grey, 3));
        c.Rect(f.Cx - 2 + f.Lean, y(21), 4, 4, Shade(Ramp::Grey, 1)); // the muzzle
        if (f.Flash)
            c.ShadedEllipse(f.Cx + f.Lean, y(22), 7, 6, Ramp::Flame, 10, 15);
    } else if (std::abs(f.Facing) > 0.3) {
        const int dir = f.Facing > 0 ? 1 : -1;
        // Facing right, the gun starts at the body's centre; facing left, it ends there.
        const int gx = dir > 0 ? f.Cx + f.Lean : f.Cx + f.Lean - 18;
        c.Rect(gx, y(25), 18, 3, Shade(Ramp::Grey, 4));
        c.Rect(gx, y(25), 18, 1, Shade(Ramp::Grey, 10));
    } else if (f.Front) {
        c.Rect(f.Cx - 9 + f.Lean, y(26), 18, 3, Shade(Ramp::Grey, 4));
        c.Rect(f.Cx - 9 + f.Lean, y(26), 18, 1, Shade(Ramp::Grey, 10));
    }
    // The remainder by 3 sets the six marks in two short slanting strokes.
    if (f.Hurt)
        for (int i = 0; i < 6; ++i)
            c.Set(f.Cx + f.Lean - 3 + i, y(22) + (i % 3), Shade(Ramp::Brick, 9));
}

// Lies flat and takes no Figure, so the corpse looks the same from every rotation.
void DrawCorpse(Canvas& c) {
    c.ShadedEllipse(34, 58, 22, 4, Ramp::Brick, 2, 6); // the pool
    c.Cylinder(14, 52, 32, 8, Ramp::Olive, 3, 9);
    c.ShadedEllipse(50, 55, 6, 5, Ramp::Skin, 4, 11);
    c.ShadedEllipse(53, 54, 5, 4, Ramp::Steel, 4, 12);
    c.Rect(8, 56, 8, 4, Shade(Ramp::Grey, 2)); // boots
    c.Rect(20, 60, 20, 2, Shade(Ramp::Grey, 4)); // the dropped gun
}

} // namespace

Canvas EnemySprite(EnemyPose pose, int rotation, int size) {
    Canvas c(64, 64, kClear);
    // Only the low three bits count, so rotation 8 equals 0; each step turns the view by 45
    // degrees.
    const double angle = (rotation & 7) * std::numbers::pi / 4.0;
    Figure f;
    f.Facing = -std::sin(angle);
    // The limit lies a little below zero because the cosine of an exact side view can come out as
    // a tiny negative number; both side views thus count as showing the face.
    f.Front = std::cos(angle) > -0.1;
    // Full width from front and back, narrowest from the side: rotation 0 gives 20, rotation 1
    // gives 18 and rotation 2 gives 12.
    f.Width = 12 + static_cast<int>(std::lround(8 * std::abs(std::cos(angle))));
    switch (pose) {
    case EnemyPose::Stand:
        break;
    // The wide steps raise the figure by one row, so it bobs as it walks, while the arms swing in
    // the steps between.
    case EnemyPose::Walk1: f.LegStride = 2; f.Top = 5; break;
    case EnemyPose::Walk2: f.LegStride = 1; f.ArmSwing = 2; break;
    case EnemyPose::Walk3: f.LegStride = -2; f.Top = 5; break;
    case EnemyPose::Walk4: f.LegStride = -1; f.ArmSwing = -2; break;
    // The pain and shooting poses override the view computed above, so they face the viewer at
    // every rotation.
    case EnemyPose::Pain1: f.Hurt = true; f.Lean = -3; f.Facing = 0; f.Front = true; f.Width = 20; break;
    case EnemyPose::Pain2: f.Hurt = true; f.Lean = 3; f.Facing = 0; f.Front = true; f.Width = 20; break;
    // Lean and Squash grow from frame to frame, so the figure tips to the left and sinks.
    case EnemyPose::Die1: f.Hurt = true; f.Lean = -4; f.Squash = 6; f.Facing = 0; f.Width = 20; break;
    case EnemyPose::Die2: f.Hurt = true; f.Lean = -8; f.Squash = 18; f.Facing = 0; f.Width = 20; break;
    case EnemyPose::Die3: f.Hurt = true; f.Lean = -12; f.Squash = 32; f.Facing = 0; f.Width = 22; break;
    // Returns at once, since DrawFigure would otherwise draw a standing figure over the corpse.
    case EnemyPose::Dead: DrawCorpse(c); return Resized(c, size);
    case EnemyPose::Shoot1: f.Aim = true; f.Facing = 0; f.Front = true; f.Width = 20; break;
    case EnemyPose::Shoot2: f.Aim = true; f.Flash = true; f.Facing = 0; f.Front = true; f.Width = 20; break;
    case EnemyPose::Shoot3: f.Aim = true; f.Facing = 0; f.Front = true; f.Width = 20; f.Top = 7; break;
    }
    DrawFigure(c, f);
    return Resized(c, size);
}

// ---------------------------------------------------------------- weapons

namespace {

// The sleeve always reaches the bottom row: for y 57 it starts at row 60 and is 4 high. This needs
// y below 61.
void DrawHand(Canvas& c, int x, int y) {
    c.ShadedEllipse(x, y, 6, 5, Ramp::Skin, 5, 13);
    c.Cylinder(x - 5, y + 3, 10, 64 - y - 3, Ramp::Olive, 3, 9); // sleeve
}

} // namespace

Canvas WeaponSprite(PlayerWeapon weapon, int frame, int size) {
    Canvas c(64, 64, kClear);
    // Rows by which a gun rises in each frame, with the peak at frame 2. Frames outside 0..4 are
    // clamped to the nearest end.
    const int lift[5] = {0, 3, 5, 2, 1};
    const int dy = -lift[std::clamp(frame, 0, 4)];
    switch (weapon) {
    case PlayerWeapon::Baton: {
        // The swing: the club's tip moves across and back.
        const int tipX[5] = {40, 46, 30, 20, 34};
        const int tipY[5] = {28, 22, 18, 26, 30};
        const int f = std::clamp(frame, 0, 4);
        // Five parallel lines, from shade 5 to 9, make a thick club. All start at the hand, and
        // only the tip moves with the frame.
        for (int w = -2; w <= 2; ++w)
            c.Line(34 + w, 58, tipX[f] + w, tipY[f], Shade(Ramp::Wood, 7 + w));
        c.ShadedEllipse(tipX[f], tipY[f], 3, 3, Ramp::Steel, 5, 13);
        DrawHand(c, 34, 56);
        break;
    }
    case PlayerWeapon::Pistol:
    case PlayerWeapon::Repeater: {
        // Held low in the middle, seen from behind: the barrel's top and
        // sides, the bore's end, a sight, the hand round the grip.
        const bool repeater = weapon == PlayerWeapon::Repeater;
        const int w = repeater ? 10 : 8;
        const int top = (repeater ? 40 : 44) + dy;
        // The height follows from top, so the lower end stays at row 55 while the barrel lengthens
        // upwards: the pistol's top is 44 at rest and 39 in frame 2.
        c.Cylinder(32 - w / 2, top, w, 56 - top, Ramp::Steel, 2, 12);
        c.Rect(32 - w / 2, top, w, 1, Shade(Ramp::Steel, 14));
        c.Rect(31, top + 1, 2, 2, Shade(Ramp::Grey, 0)); // the bore
        c.Rect(31, top - 2, 2, 2, Shade(Ramp::Steel, 13)); // sight
        if (repeater) { // the cooling jacket's slots
            for (int y = top + 4; y < 54; y += 3)
                c.Rect(30, y, 4, 1, Shade(Ramp::Steel, 3));
        }
        // Tests the frame as passed, not clamped, so only frame 2 shows the flash.
        if (frame == 2)
            c.ShadedEllipse(32, top - 5, repeater ? 9 : 7, repeater ? 7 : 5, Ramp::Flame, 9, 15);
        // The hand follows at half the lift, which leaves it below the barrel: a lift of 5 moves
        // it up by 2.
        DrawHand(c, 32, 57 + dy / 2);
        break;
    }
    }
    return Resized(c, size);
}

// ---------------------------------------------------------------- pictures

namespace {

void SkyGradient(Canvas& c, int rows) {
    // The shade rises in whole steps from 1 at the top to 9 at the bottom: with 150 rows, row 149
    // adds 1341 / 150, which is 8.
    for (int y = 0; y < rows; ++y)
        c.Rect(0, y, c.Width(), 1, Shade(Ramp::Navy, 1 + y * 9 / std::max(rows, 1)));
}

void CastleSilhouette(Canvas& c, int baseline) {
    const std::uint8_t dark = Shade(Ramp::Grey, 1);
    c.Rect(0, baseline, c.Width(), c.Height() - baseline, dark);
    // Left edge, width and height above the baseline of each tower.
    const int towers[][3] = {{30, 40, 70}, {90, 28, 50}, {150, 50, 95}, {215, 30, 60}, {270, 38, 75}};
    for (const auto& t : towers) {
        c.Rect(t[0], baseline - t[2], t[1], t[2], dark);
        // Battlements 5 wide, one every 8 columns, leave gaps of 3.
        for (int m = 0; m < t[1]; m += 8)
            c.Rect(t[0] + m, baseline - t[2] - 5, 5, 5, dark);
        c.Rect(t[0] + t[1] / 2 - 2, baseline - t[2] + 12, 4, 7, Shade(Ramp::Flame, 12)); // a lit window
    }
    // The wall is painted last and covers the lowest 24 rows of the towers. A tower under 43 rows
    // would lose part of its window to it.
    c.Rect(0, baseline - 24, c.Width(), 24, dark);
}

} // namespace

Canvas TitlePicture(const std::string& title, const std::string& subtitle) {
    Canvas c(320, 200, 0);
    SkyGradient(c, 150);
    DemoRandom random(5);
    // The stars are scattered without regard to what comes later, so the moon and the towers must
    // be drawn after them.
    for (int i = 0; i < 60; ++i)
        c.Set(random.Range(0, 319), random.Range(0, 110), Shade(Ramp::Grey, random.Range(9, 15)));
    c.ShadedEllipse(258, 40, 16, 16, Ramp::Stone, 9, 15); // the moon
    CastleSilhouette(c, 176);
    const DemoFont big = LoadDemoFont(3);
    const DemoFont small = LoadDemoFont(1);
    DrawTextCentred(c, big, 30, title, Shade(Ramp::Gold, 13), Shade(Ramp::Brick, 3));
    DrawTextCentred(c, small, 62, subtitle, Shade(Ramp::Grey, 14), Shade(Ramp::Grey, 1));
    DrawTextCentred(c, small, 186, "AN ORIGINAL VELMORA DEMO", Shade(Ramp::Stone, 12));
    return c;
}

Canvas CreditsPicture(const std::vector<std::string>& lines) {
    Canvas c(320, 200, 0);
    SkyGradient(c, 200);
    const DemoFont font = LoadDemoFont(2);
    // Lines start 22 rows apart from row 40 and are not counted: the seventh starts at 172 and an
    // eighth would start at 194, at the picture's lower edge.
    int y = 40;
    for (const std::string& line : lines) {
        DrawTextCentred(c, font, y, line, Shade(Ramp::Gold, 12), Shade(Ramp::Grey, 0));
        y += 22;
    }
    return c;
}

Canvas BannerPicture(const std::string& text, int width, int height, Ramp ramp) {
    Canvas c(width, height, 0);
    c.Bevel(0, 0, width, height, ramp, 6, 2);
    // Banners under 24 rows get the smaller font so that the text fits between the bevels.
    const DemoFont font = LoadDemoFont(height >= 24 ? 2 : 1);
    DrawText(c, font, (width - TextWidth(font, text)) / 2, (height - font.Height) / 2, text,
             Shade(Ramp::Gold, 14), Shade(ramp, 1));
    return c;
}

Canvas StatusBarPicture() {
    Canvas c(320, 40, 0);
    c.Bevel(0, 0, 320, 40, Ramp::Navy, 6, 2);
    const DemoFont font = LoadDemoFont(1);
    // Label, column and width in columns of every number box.
    const struct {
        const char* Label;
        int Column, Columns;
    } boxes[] = {{"FLOOR", 2, 2}, {"SCORE", 6, 6}, {"LIVES", 14, 1}, {"HEALTH", 21, 3}, {"AMMO", 27, 2}};
    for (const auto& box : boxes) {
        // Columns are 8 pixels wide, the width of a StatusDigit, and the boxes are 16 rows high to
        // match. SCORE starts at x 48 and is 48 wide, enough for six digits.
        const int x = box.Column * 8, w = box.Columns * 8;
        c.Bevel(x - 2, 14, w + 4, 20, Ramp::Navy, 2, 1);
        c.Rect(x, 16, w, 16, Shade(Ramp::Grey, 0));
        const int lw = TextWidth(font, box.Label) - 1;
        DrawText(c, font, x + (w - lw) / 2, 4, box.Label, Shade(Ramp::Gold, 12), Shade(Ramp::Navy, 1));
    }
    // The three frames fit the pictures placed in them: less the two-pixel margins, this one
    // leaves 24 x 32 for the face, the next 8 x 32 for two key icons, and the last 48 x 24 for the
    // weapon.
    c.Bevel(134, 2, 28, 36, Ramp::Navy, 2, 2); // the face frame
    c.Bevel(238, 2, 12, 36, Ramp::Navy, 2, 1); // keys
    c.Bevel(254, 6, 52, 28, Ramp::Navy, 2, 2); // weapon
    return c;
}

Canvas StatusDigit(int digit) {
    Canvas c(8, 16, Shade(Ramp::Grey, 0));
    // A negative digit asks for the blank tile, in the same background colour as the number boxes.
    if (digit < 0)
        return c;
    const DemoFont font = LoadDemoFont(1);
    const std::string text(1, static_cast<char>('0' + digit));
    // The 5 x 7 glyph doubled in height only.
    const DemoGlyph& glyph = font.Glyphs[static_cast<std::size_t>(text[0])];
    // Halving y repeats each glyph row. The limit of 7 columns keeps the glyph, drawn one pixel
    // in, inside the 8-pixel tile, and the shade falls from 14 to 11 on the way down.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < glyph.Width && x < 7; ++x)
            if (glyph.Ink[static_cast<std::size_t>((y / 2) * glyph.Width + x)] != 0)
                c.Set(x + 1, y + 1, Shade(Ramp::Flame, 14 - y / 4));
    return c;
}

Canvas KeyIcon(int key) {
    Canvas c(8, 16, Shade(Ramp::Navy, 2));
    // Key 0 stands for no key and gives the plain background; 1 is gold and any other value grey.
    if (key == 0)
        return c;
    const Ramp ramp = key == 1 ? Ramp::Gold : Ramp::Grey;
    c.ShadedEllipse(4, 4, 3, 3, ramp, 6, 15);
    c.Set(4, 4, Shade(Ramp::Navy, 2));
    c.Rect(3, 7, 2, 8, Shade(ramp, 11));
    c.Rect(5, 11, 2, 1, Shade(ramp, 9));
    c.Rect(5, 13, 2, 1, Shade(ramp, 9));
    return c;
}

Canvas WeaponIcon(PlayerWeapon weapon) {
    Canvas c(48, 24, Shade(Ramp::Navy, 2));
    switch (weapon) {
    case PlayerWeapon::Baton:
        // Three parallel lines, each two shades lighter than the one above, give the club its
        // thickness.
        for (int w = -1; w <= 1; ++w)
            c.Line(8, 18 + w, 40, 6 + w, Shade(Ramp::Wood, 8 + w * 2));
        c.ShadedEllipse(40, 6, 3, 3, Ramp::Steel, 6, 14);
        break;
    case PlayerWeapon::Pistol:
        c.Rect(12, 7, 24, 5, Shade(Ramp::Steel, 8));
        c.Rect(12, 7, 24, 1, Shade(Ramp::Steel, 13));
        c.Rect(14, 12, 6, 8, Shade(Ramp::Wood, 7));
        break;
    case PlayerWeapon::Repeater:
        c.Rect(4, 8, 40, 5, Shade(Ramp::Steel, 8));
        c.Rect(4, 8, 40, 1, Shade(Ramp::Steel, 13));
        c.Rect(8, 13, 8, 7, Shade(Ramp::Wood, 7));
        c.Rect(22, 13, 5, 8, Shade(Ramp::Steel, 5));
        break;
    }
    return c;
}

Canvas FacePicture(int level, int look) {
    Canvas c(24, 32, Shade(Ramp::Navy, 2));
    // A higher level means a worse state: level 0 gives shade 12, level 3 gives 9, and from level
    // 5 on it stays at 7.
    const int tan = std::max(12 - level, 7); // paler as health drops
    c.ShadedEllipse(12, 7, 9, 5, Ramp::Wood, 2, 7);   // the hair behind
    c.ShadedEllipse(12, 17, 9, 12, Ramp::Skin, 4, tan); // the face over it
    c.ShadedEllipse(12, 6, 9, 3, Ramp::Wood, 2, 7);   // the fringe
    // The pupils move one pixel left for look 1 and right for look 2, which keeps them within the
    // three-pixel whites.
    const int shift = look == 1 ? -1 : look == 2 ? 1 : 0;
    for (const int ex : {8, 16}) {
        c.Rect(ex - 1, 14, 3, 2, Shade(Ramp::Grey, 15));
        c.Set(ex + shift, 14, Shade(Ramp::Sky, 4));
        c.Set(ex + shift, 15, Shade(Ramp::Sky, 4));
    }
    c.Rect(9, 24, 7, 1, Shade(Ramp::Brick, 5));
    // Injuries add up, so a higher level keeps the earlier cuts and makes them longer: this one is
    // 5 rows at level 2 and 8 at level 5.
    if (level >= 2)
        c.Rect(18, 10, 2, 3 + level, Shade(Ramp::Brick, 9)); // a cut
    if (level >= 4)
        c.Rect(5, 19, 3, 2 + level / 2, Shade(Ramp::Brick, 8));
    // Covers the closed mouth drawn above, so it must come after it.
    if (level >= 5)
        c.Rect(9, 23, 7, 3, Shade(Ramp::Grey, 1)); // an open, gasping mouth
    return c;
}

Canvas DeadFacePicture() {
    Canvas c(24, 32, Shade(Ramp::Navy, 2));
    // Uses the same head outline as FacePicture, in stone colours, so the face does not jump when
    // one replaces the other.
    c.ShadedEllipse(12, 17, 9, 12, Ramp::Stone, 4, 10);
    for (const int ex : {8, 16}) { // crosses for eyes
        c.Line(ex - 1, 13, ex + 1, 15, Shade(Ramp::Grey, 1));
        c.Line(ex + 1, 13, ex - 1, 15, Shade(Ramp::Grey, 1));
    }
    c.Rect(8, 24, 9, 2, Shade(Ramp::Brick, 4));
    return c;
}

Canvas IntermissionGlyph(char ch) {
    Canvas c(16, 16, Shade(Ramp::Navy, 3));
    const DemoFont font = LoadDemoFont(2);
    const std::string text(1, ch);
    const int w = TextWidth(font, text) - 2;
    DrawText(c, font, (16 - w) / 2, 1, text, Shade(Ramp::Gold, 13), Shade(Ramp::Grey, 0));
    return c;
}

Canvas PlayerPortrait(int frame) {
    Canvas c(88, 112, Shade(Ramp::Navy, 3));
    // Any frame but 0 raises the body and head by two rows. The shoulders grow by as much, so they
    // still reach the bottom row 111.
    const int breathe = frame == 0 ? 0 : 2;
    c.Cylinder(14, 70 - breathe, 60, 42 + breathe, Ramp::Olive, 3, 10); // shoulders
    c.Rect(40, 66 - breathe, 8, 8, Shade(Ramp::Skin, 6));                // neck
    c.ShadedEllipse(44, 42 - breathe, 20, 26, Ramp::Skin, 4, 13);
    c.ShadedEllipse(44, 20 - breathe, 20, 10, Ramp::Wood, 2, 8);
    for (const int ex : {36, 52}) {
        c.Rect(ex - 3, 38 - breathe, 7, 4, Shade(Ramp::Grey, 15));
        c.Rect(ex - 1, 38 - breathe, 3, 4, Shade(Ramp::Sky, 4));
    }
    // The mouth's height grows from 2 to 4 as the body rises.
    c.Rect(37, 56 - breathe, 14, 2 + breathe, Shade(Ramp::Brick, 5));
    return c;
}

FontContent GraphicsFont(const DemoFont& font, bool ega) {
    FontContent out;
    out.Height = font.Height;
    for (std::size_t c = 0; c < font.Glyphs.size(); ++c) {
        const DemoGlyph& glyph = font.Glyphs[c];
        // Characters without a glyph are skipped and keep the default entries of the new font. The
        // position in the list is the character code, so the entries must not be packed together.
        if (glyph.Width == 0)
            continue;
        out.Widths[c] = glyph.Width;
        std::vector<std::uint8_t> ink(glyph.Ink.size());
        // Any ink becomes a single value, 1 for EGA and 15 otherwise, and the rest 0.
        for (std::size_t i = 0; i < ink.size(); ++i)
            ink[i] = glyph.Ink[i] != 0 ? (ega ? 1 : 15) : 0;
        out.Glyphs[c] = ink;
    }
    return out;
}

std::vector<IndexedPicture> DemoTiles(bool ega) {
    std::vector<IndexedPicture> tiles;
    const int count = ega ? 104 : 35;
    for (int t = 0; t < count; ++t) {
        Canvas c(8, 8, Shade(Ramp::Navy, 3));
        // Frame pieces: corners and edges of a bevelled box, then plain fills.
        const int kind = t % 9;
        if (kind == 0 || kind == 1 || kind == 2)
            c.Rect(0, 0, 8, 2, Shade(Ramp::Navy, 10));
        if (kind == 6 || kind == 7 || kind == 8)
            c.Rect(0, 6, 8, 2, Shade(Ramp::Navy, 1));
        if (kind == 0 || kind == 3 || kind == 6)
            c.Rect(0, 0, 2, 8, Shade(Ramp::Navy, 9));
        if (kind == 2 || kind == 5 || kind == 8)
            c.Rect(6, 0, 2, 8, Shade(Ramp::Navy, 1));
        tiles.push_back(ToPicture(c, ega));
    }
    return tiles;
}

IndexedPicture ToPicture(const Canvas& canvas, bool ega) {
    // Works on a copy of the pixels, so the canvas can still be used afterwards with its own
    // indices, as ToMaskedPicture does.
    IndexedPicture picture{canvas.Width(), canvas.Height(), canvas.Pixels()};
    if (ega)
        for (auto& p : picture.Pixels)
            p = EgaColourOf(p);
    return picture;
}

MaskedPictureContent ToMaskedPicture(const Canvas& canvas) {
    MaskedPictureContent masked;
    masked.Picture = ToPicture(canvas, true);
    masked.Mask.resize(canvas.Pixels().size());
    for (std::size_t i = 0; i < masked.Mask.size(); ++i) {
        // Looks at the canvas, not at the converted picture, because the EGA mapping has already
        // replaced the clear index there.
        const bool clear = canvas.Pixels()[i] == kClear;
        // The mask is 1 where the sprite is transparent. Those pixels also get colour 0 in the
        // picture, in place of whatever the clear index was mapped to.
        masked.Mask[i] = clear ? 1 : 0;
        if (clear)
            masked.Picture.Pixels[i] = 0;
    }
    return masked;
}

} // namespace velmora::demo
