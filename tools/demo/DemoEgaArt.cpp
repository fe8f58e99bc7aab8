/*
 * Draws walls, doors, sprites, status bars and a title screen in code, with a small letter table
 * as the source for text. A picture function typically makes its own EgaCanvas, paints it from
 * back to front and hands the result out through Picture. Set drops pixels outside the canvas, so
 * shapes may run over an edge, and Shade mixes two palette colours in a dither pattern to give the
 * tones between them. Grain comes from Noise, which depends on nothing but its arguments, and no
 * mutable state is shared, so equal arguments give equal pictures in whatever order the functions
 * are called.
 */
#include "tools/demo/DemoEgaArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace velmora::demo {
namespace {

constexpr int kSize = 64;

// A repeatable noise value 0..255 for a cell and a seed.
int Noise(int x, int y, unsigned seed) {
    // Unsigned arithmetic wraps by definition, so negative cells, such as a stone that starts left
    // of the picture, are valid input too.
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h ^ (h >> 16)) & 0xFF);
}

// Thresholds 0 to 15, each used once, for a 4 x 4 ordered dither. Raising the level by one in
// Shade turns exactly one more cell of the block light.
constexpr std::array<std::array<int, 4>, 4> kBayer = {
    {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};

// 3 x 5 glyphs, one row of three bits per entry, highest bit the left column.
struct Glyph {
    char c;
    std::array<std::uint8_t, 5> rows;
};
constexpr Glyph kGlyphs[] = {
    {'A', {2, 5, 7, 5, 5}},  {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}},
    {'E', {7, 4, 6, 4, 7}},  {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
    {'I', {7, 2, 2, 2, 7}},  {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
    {'M', {5, 7, 7, 5, 5}},  {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}},
    {'Q', {2, 5, 5, 6, 3}},  {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}},
    {'U', {5, 5, 5, 5, 7}},  {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
    {'Y', {5, 5, 2, 2, 2}},  {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}},
    {'2', {6, 1, 2, 4, 7}},  {'3', {6, 1, 2, 1, 6}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}},
    {'6', {3, 4, 7, 5, 7}},  {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 6}},
    {'.', {0, 0, 0, 0, 2}},  {'!', {2, 2, 2, 0, 2}}, {'-', {0, 0, 7, 0, 0}}, {':', {0, 2, 0, 2, 0}},
    {'\'', {2, 2, 0, 0, 0}}, {'?', {6, 1, 2, 0, 2}}, {',', {0, 0, 0, 2, 4}},
};

const Glyph* FindGlyph(char c) {
    // The table holds capitals, so small letters are folded to them first.
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    for (const Glyph& g : kGlyphs)
        if (g.c == upper)
            return &g;
    // A space ends up here as well. Text takes null as a blank of normal width.
    return nullptr;
}

EgaCanvas Clear() {
    return EgaCanvas(kSize, kSize, kClear);
}

// A dark outline round every drawn pixel of a sprite, so it reads against walls.
void Outline(EgaCanvas& c, std::uint8_t colour) {
    // Neighbours are tested on a copy. Testing the canvas being changed would let each new outline
    // pixel count as drawn and spread the outline across the sprite.
    const EgaCanvas before = c;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            if (before.At(x, y) != kClear)
                continue;
            const bool edge = before.At(x - 1, y) != kClear || before.At(x + 1, y) != kClear ||
                              before.At(x, y - 1) != kClear || before.At(x, y + 1) != kClear;
            // The outermost rows and columns get no outline, so a sprite that touches the bottom
            // edge has none below it.
            if (edge && x > 0 && y > 0 && x < c.Width() - 1 && y < c.Height() - 1)
                c.Set(x, y, colour);
        }
}

// Rows of stones of uneven lengths with dark joints and speckled faces.
IndexedPicture Masonry(std::uint8_t dark, std::uint8_t light, std::uint8_t joint, int rowHeight,
                       unsigned seed) {
    EgaCanvas c(kSize, kSize, joint);
    for (int row = 0; row * rowHeight < kSize; ++row) {
        const int top = row * rowHeight;
        // Each row starts 0 to 23 pixels left of the picture, so the upright joints of
        // neighbouring rows seldom line up.
        int x = -(Noise(row, 0, seed) % 24);
        while (x < kSize) {
            // Stones are 14 to 27 pixels long including their joint. The length is at least 14, so
            // x advances and the loop ends.
            const int length = 14 + Noise(x, row, seed) % 14;
            const int tone = 5 + Noise(x, row + 7, seed) % 8;
            // Starting one pixel in from the top and the left leaves the fill colour showing there
            // as the joint.
            for (int yy = top + 1; yy < top + rowHeight; ++yy)
                for (int xx = std::max(x + 1, 0); xx < std::min(x + length, kSize); ++xx) {
                    // The tone of 5 to 12 is shared by the whole stone, and the speckle moves it
                    // by -2 to 2. The edge steps below can take it past 0 or 16, hence the clamp.
                    int level = tone + (Noise(xx, yy, seed + 1) % 5) - 2;
                    if (yy == top + 1 || xx == x + 1)
                        level += 5; // lit upper and left edges
                    if (yy == top + rowHeight - 1 || xx == x + length - 1)
                        level -= 5;
                    c.Shade(xx, yy, dark, light, std::clamp(level, 0, 16));
                }
            x += length;
        }
    }
    return c.Picture();
}

} // namespace

// Both sizes are widened before the multiplication, so the product is not computed in int. They
// must not be negative.
EgaCanvas::EgaCanvas(int width, int height, std::uint8_t fill)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

void EgaCanvas::Set(int x, int y, std::uint8_t colour) {
    // This check is what lets the drawing code ignore the borders: ellipses, frames and text may
    // lie partly or wholly outside.
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        pixels_[static_cast<std::size_t>(y * width_ + x)] = colour;
}

std::uint8_t EgaCanvas::At(int x, int y) const {
    // Outside counts as undrawn, so Outline can look at all four neighbours of a border pixel
    // without checks of its own.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return kClear;
    return pixels_[static_cast<std::size_t>(y * width_ + x)];
}

// A width or height of zero or less draws nothing.
void EgaCanvas::Fill(int x, int y, int width, int height, std::uint8_t colour) {
    for (int yy = y; yy < y + height; ++yy)
        for (int xx = x; xx < x + width; ++xx)
            Set(xx, yy, colour);
}

// Level is the number of light pixels in each 4 x 4 block: 0 gives all dark, 8 half and half, 16
// all light. Values beyond that range act like the nearer end. The pattern is tied to canvas
// coordinates, so shapes drawn side by side dither without a seam.
void EgaCanvas::Shade(int x, int y, std::uint8_t dark, std::uint8_t light, int level) {
    Set(x, y,
        level > kBayer[static_cast<std::size_t>(y & 3)][static_cast<std::size_t>(x & 3)] ? light
                                                                                         : dark);
}

// Covers 2 * rx + 1 by 2 * ry + 1 pixels around the centre. Both radii must be at least 1, because
// they are divisors.
void EgaCanvas::Ellipse(int cx, int cy, int rx, int ry, std::uint8_t dark, std::uint8_t light) {
    for (int y = cy - ry; y <= cy + ry; ++y)
        for (int x = cx - rx; x <= cx + rx; ++x) {
            const double dx = (x - cx) / static_cast<double>(rx);
            const double dy = (y - cy) / static_cast<double>(ry);
            const double d = dx * dx + dy * dy;
            if (d > 1.0)
                continue;
            // Lit from the upper left.
            const double light01 = std::clamp(0.75 - 0.5 * dx - 0.5 * dy - 0.4 * d, 0.0, 1.0);
            // The centre gives 0.75, so level 12. Halfway to the upper left (dx = dy = -0.5) the
            // sum is 1.05, clamped to level 16. Halfway to the lower right it is 0.05, which
            // truncates to level 0.
            Shade(x, y, dark, light, static_cast<int>(light01 * 16));
        }
}

// The dark sides are drawn last and so own the top right and bottom left corners. Passing the two
// colours the other way round makes the box look sunken, as Well does.
void EgaCanvas::Frame(int x, int y, int width, int height, std::uint8_t light, std::uint8_t dark) {
    Fill(x, y, width, 1, light);
    Fill(x, y, 1, height, light);
    Fill(x, y + height - 1, width, 1, dark);
    Fill(x + width - 1, y, 1, height, dark);
}

void EgaCanvas::Text(int x, int y, const std::string& text, std::uint8_t colour) {
    for (const char ch : text) {
        // Bit 2 of a row is the left column, so the shift by 2 - col walks from left to right. Row
        // value 6 sets the first two pixels.
        if (const Glyph* g = FindGlyph(ch))
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if ((g->rows[static_cast<std::size_t>(row)] >> (2 - col)) & 1)
                        Set(x + col, y + row, colour);
        // Three pixels of glyph and one of gap. Unknown characters advance too, and TextWidth
        // relies on the same step of 4.
        x += 4;
    }
}

IndexedPicture EgaCanvas::Picture() const {
    return {width_, height_, pixels_};
}

// Includes the gap after the last letter, so "KEYS" counts as 16 although its ink ends at 15. Text
// does not wrap, so a line break would count as one more blank.
int TextWidth(const std::string& text) {
    return static_cast<int>(text.size()) * 4;
}

IndexedPicture Darker(const IndexedPicture& picture) {
    // Each colour's darker neighbour; see-through 5 stays.
    static constexpr std::uint8_t darker[16] = {0, 0, 0, 1, 0, 5, 4, 8, 0, 1, 2, 3, 4, 8, 6, 7};
    IndexedPicture result = picture;
    // The mask keeps the index inside the table of 16. Applied repeatedly, colour 15 goes to 7,
    // then 8, then 0.
    for (std::uint8_t& p : result.Pixels)
        p = darker[p & 15];
    return result;
}

// Eight courses of bricks, 16 x 8 pixels with the joint included. The joint keeps the dark grey
// fill along the top and left of each brick.
IndexedPicture BrickWall(std::uint8_t dark, std::uint8_t light, unsigned seed) {
    EgaCanvas c(kSize, kSize, kDarkGrey);
    for (int row = 0; row < 8; ++row)
        for (int brick = -1; brick < 4; ++brick) {
            // Odd courses are shifted by half a brick. Brick -1 then starts at -8 and fills
            // columns 0 to 7, while in even courses it lies wholly outside and draws nothing.
            const int left = brick * 16 + (row % 2) * 8;
            const int tone = 6 + Noise(brick + 5, row, seed) % 6;
            for (int y = row * 8 + 1; y < row * 8 + 8; ++y)
                for (int x = std::max(left + 1, 0); x < std::min(left + 16, kSize); ++x) {
                    int level = tone + Noise(x, y, seed) % 4 - 2;
                    if (y == row * 8 + 1)
                        level += 4;
                    if (y == row * 8 + 7 || x == left + 15)
                        level -= 4;
                    c.Shade(x, y, dark, light, std::clamp(level, 0, 16));
                }
        }
    return c.Picture();
}

// CrackedWall builds its stones with the same colours and row height, so for one seed both walls
// match apart from the crack. Change the two together to keep that.
IndexedPicture StoneWall(unsigned seed) {
    return Masonry(kDarkGrey, kGrey, kBlack, 16, seed);
}

IndexedPicture WoodWall(unsigned seed) {
    EgaCanvas c(kSize, kSize, kBrown);
    for (int plank = 0; plank < 4; ++plank)
        for (int y = 0; y < kSize; ++y)
            for (int x = plank * 16; x < plank * 16 + 16; ++x) {
                // Dividing y by 6 holds the noise for six rows at a time, which stretches it into
                // grain along the plank.
                const int grain = Noise(x, y / 6, seed + static_cast<unsigned>(plank)) % 7;
                int level = 6 + grain + ((x - plank * 16) == 1 ? 5 : 0);
                // The first column of a plank is black as the gap, and the one beside it is raised
                // by 5 as a lit edge. Grain 6 there gives 17, which the clamp brings back to 16.
                if (x == plank * 16)
                    level = 0;
                c.Shade(x, y, kBlack, kBrown, std::clamp(level, 0, 16));
                if (grain == 6 && y % 11 == 3)
                    c.Set(x, y, kYellow); // a lighter streak
            }
    for (const int y : {9, 54}) // cross boards with nails
        for (int x = 0; x < kSize; ++x) {
            // Drawn after all planks, so that the lines and nails lie on top of the grain.
            c.Set(x, y, kBlack);
            if (x % 16 == 8)
                c.Set(x, y + 2, kGrey);
        }
    return c.Picture();
}

IndexedPicture MetalWall(unsigned seed) {
    EgaCanvas c(kSize, kSize, kBlue);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int px = x % 32;
            const int py = y % 32;
            // Brightness falls from the upper left to the lower right of each 32 x 32 plate: at px
            // = py = 1 the level is 14 to 16, at px = py = 30 it is 2 to 4.
            int level = 8 + (16 - px) / 4 + (16 - py) / 4 + Noise(x, y, seed) % 3;
            if (px == 0 || py == 0)
                level = 16;
            // Tested after the lit edge, so the dark edge wins in the two corners where both meet.
            if (px == 31 || py == 31)
                level = 0;
            c.Shade(x, y, kDarkGrey, kGrey, std::clamp(level, 0, 16));
        }
    for (int y = 4; y < kSize; y += 32) // rivets
        for (int x = 4; x < kSize; x += 24) {
            c.Set(x, y, kWhite);
            // The black pixel to the lower right acts as the rivet's shadow.
            c.Set(x + 1, y + 1, kBlack);
        }
    return c.Picture();
}

IndexedPicture CrackedWall(unsigned seed) {
    IndexedPicture p = Masonry(kDarkGrey, kGrey, kBlack, 16, seed);
    EgaCanvas c(kSize, kSize, 0);
    c = EgaCanvas(p.Width, p.Height, 0);
    // Masonry returns a finished picture, so it is copied back into a canvas to be drawn on. The
    // index y * kSize + x depends on the picture being kSize wide.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            c.Set(x, y, p.Pixels[static_cast<std::size_t>(y * kSize + x)]);
    // A crack that wanders down from the top, with a branch.
    int x = 30;
    for (int y = 0; y < kSize; ++y) {
        // The crack moves by -1, 0 or 1 column per row. Should it wander past a side, Set drops
        // those pixels.
        x += Noise(y, 1, seed) % 3 - 1;
        c.Set(x, y, kBlack);
        c.Set(x + 1, y, kBrown);
        // The branch moves away to the right by one more column per row, from 1 at row 25 to 19 at
        // row 43, on top of the main crack's own drift.
        if (y > 24 && y < 44)
            c.Set(x + (y - 24), y, kBlack);
    }
    return c.Picture();
}

// The masonry seed is fixed, so walls for different runes differ in nothing but the colour of the
// sign.
IndexedPicture RuneWall(std::uint8_t rune) {
    IndexedPicture p = Masonry(kBlue, kLightBlue, kBlack, 16, 31);
    EgaCanvas c(kSize, kSize, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            c.Set(x, y, p.Pixels[static_cast<std::size_t>(y * kSize + x)]);
    // A keyhole sign in the key's colour.
    c.Ellipse(32, 26, 8, 8, rune, kWhite);
    c.Fill(29, 30, 7, 16, rune);
    // The slot comes last because it must cut through both the round head and the shaft.
    c.Fill(31, 24, 3, 18, kBlack);
    return c.Picture();
}

// Both states share one masonry seed, so switching between them changes the portal and leaves the
// stones as they are.
IndexedPicture GateWall(bool open) {
    IndexedPicture p = Masonry(kDarkGrey, kGrey, kBlack, 16, 77);
    EgaCanvas c(kSize, kSize, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            c.Set(x, y, p.Pixels[static_cast<std::size_t>(y * kSize + x)]);
    // An arch filled with a swirling portal.
    for (int y = 10; y < kSize; ++y)
        for (int x = 14; x < 50; ++x) {
            const double dx = (x - 32) / 18.0;
            const double dy = (y - 28) / 18.0;
            // The round limit applies above row 28, the centre of an arch of radius 18. Below it
            // the opening has straight sides.
            if (y < 28 && dx * dx + dy * dy > 1.0)
                continue;
            // The sine keeps the level between 1 and 15. The open portal has its wave shifted by
            // one radian in addition to its other colours.
            const int swirl = static_cast<int>(8 + 7 * std::sin(dx * 6 + dy * 5 + (open ? 1 : 0)));
            c.Shade(x, y, open ? kBlue : kRed, open ? kLightCyan : kYellow, swirl);
        }
    // The bottom side would fall on row 64, just outside the picture, so the frame shows on the
    // top, left and right and the portal reaches the floor.
    c.Frame(13, 9, 38, 56, kWhite, kDarkGrey);
    return c.Picture();
}

IndexedPicture DoorFace() {
    EgaCanvas c(kSize, kSize, kBrown);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int plank = x / 8;
            // The noise is taken per plank and per five rows, giving flat patches of level 7 to
            // 12. That already fits the dither range, so no clamp is needed.
            int level = 7 + Noise(plank, y / 5, 9) % 6;
            if (x % 8 == 0)
                level = 1;
            c.Shade(x, y, kBlack, kBrown, level);
        }
    for (const int y : {6, 30, 54}) { // iron bands and studs
        c.Fill(0, y, kSize, 4, kDarkGrey);
        c.Fill(0, y, kSize, 1, kGrey);
        for (int x = 4; x < kSize; x += 10)
            c.Set(x, y + 2, kWhite);
    }
    c.Ellipse(52, 42, 3, 3, kDarkGrey, kYellow); // the ring
    return c.Picture();
}

// The stone is brightest at both sides, level 14 to 16 at column 0, and darkens to 4 to 6 at the
// middle, where the black slot is cut last.
IndexedPicture DoorSide() {
    EgaCanvas c(kSize, kSize, kDarkGrey);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            c.Shade(x, y, kDarkGrey, kGrey, 4 + std::abs(32 - x) / 3 + Noise(x, y, 4) % 3);
    c.Fill(28, 0, 8, kSize, kBlack);
    return c.Picture();
}

// Each case draws onto the same clear canvas and the outline is added once at the end. A value
// without a case would give an empty sprite. Most shapes reach down to the lower rows, so they
// appear to stand on the floor.
IndexedPicture ItemSprite(EgaItem item) {
    EgaCanvas c = Clear();
    switch (item) {
    case EgaItem::Bolt: { // a lightning bolt standing on its point
        const int points[][2] = {{38, 30}, {27, 46}, {35, 46}, {25, 63}};
        // Step 24 lands exactly on the end point, which is where the next segment starts, so the
        // three strokes join without a gap.
        for (int s = 0; s < 3; ++s)
            for (int i = 0; i <= 24; ++i) {
                const int x = points[s][0] + (points[s + 1][0] - points[s][0]) * i / 24;
                const int y = points[s][1] + (points[s + 1][1] - points[s][1]) * i / 24;
                c.Fill(x - 2, y - 1, 5, 3, kYellow);
                c.Set(x, y, kWhite);
            }
        break;
    }
    case EgaItem::Nuke:
        c.Ellipse(32, 50, 9, 9, kRed, kYellow);
        c.Fill(30, 38, 4, 4, kLightRed);
        break;
    case EgaItem::Potion:
        c.Ellipse(32, 52, 8, 8, kGreen, kLightGreen);
        c.Fill(29, 36, 6, 9, kLightCyan);
        c.Fill(28, 34, 8, 2, kBrown);
        break;
    case EgaItem::Scroll:
        c.Fill(24, 42, 16, 16, kYellow);
        c.Fill(24, 42, 16, 1, kWhite);
        for (int y = 45; y < 56; y += 3)
            c.Fill(27, y, 10, 1, kBrown);
        c.Ellipse(24, 50, 2, 9, kBrown, kYellow);
        c.Ellipse(40, 50, 2, 9, kBrown, kYellow);
        break;
    case EgaItem::Chest:
        c.Fill(18, 42, 28, 18, kBrown);
        c.Ellipse(32, 42, 14, 5, kBrown, kYellow);
        c.Fill(18, 46, 28, 2, kYellow);
        c.Fill(30, 46, 4, 6, kGrey);
        for (int y = 48; y < 60; ++y)
            for (int x = 19; x < 45; ++x)
                c.Shade(x, y, kBlack, kBrown, 10 - (y - 48) / 2 + Noise(x, y, 3) % 3);
        break;
    case EgaItem::Key:
        c.Ellipse(24, 50, 6, 6, kYellow, kWhite);
        // Filling with kClear punches the hole in the ring. Outline treats the hole as undrawn and
        // blackens its inner rim, leaving the middle see-through.
        c.Ellipse(24, 50, 2, 2, kClear, kClear);
        c.Fill(29, 49, 16, 3, kYellow);
        c.Fill(40, 52, 3, 5, kYellow);
        c.Fill(36, 52, 2, 4, kYellow);
        break;
    case EgaItem::Treasure:
        // Four coins in the lower row and three above it, five pixels higher.
        for (int i = 0; i < 7; ++i)
            c.Ellipse(24 + (i % 4) * 5, 56 - (i / 4) * 5, 4, 3, kBrown, kYellow);
        break;
    case EgaItem::Gem: // a cut red stone on the floor
        for (int y = 44; y < 62; ++y)
            for (int x = 22; x < 42; ++x) {
                const int dx = std::abs(x - 32);
                // Half the width of the stone for this row: it grows from 0 at row 44 to 10 at row
                // 49, then shrinks from 10 at row 50 to 0 at row 61.
                if (dx > (y < 50 ? (y - 44) * 2 : (62 - y) * 10 / 12))
                    continue;
                c.Shade(x, y, kRed, kLightRed, 14 - dx / 2 - (y - 44) / 3);
            }
        c.Set(29, 48, kWhite);
        c.Set(30, 47, kWhite);
        break;
    case EgaItem::Lamp: // a pillar with a flame on top
        for (int y = 20; y < 64; ++y)
            for (int x = 26; x < 38; ++x)
                c.Shade(x, y, kDarkGrey, kGrey, 16 - (x - 26) * 4 / 3);
        c.Fill(24, 18, 16, 3, kGrey);
        c.Fill(24, 60, 16, 4, kDarkGrey);
        c.Ellipse(32, 12, 4, 7, kLightRed, kYellow);
        break;
    case EgaItem::Barrel:
        for (int y = 34; y < 64; ++y)
            for (int x = 20; x < 44; ++x) {
                // Insets each side by 0 in the middle and 2 at the top and bottom, so the barrel
                // is 24 pixels wide at its waist and 20 at its ends.
                const int bulge = std::abs(49 - y) / 6;
                if (x < 20 + bulge || x >= 44 - bulge)
                    continue;
                c.Shade(x, y, kBlack, kBrown, 14 - std::abs(x - 28) / 2);
            }
        for (const int y : {38, 48, 58})
            c.Fill(21, y, 22, 2, kDarkGrey);
        break;
    case EgaItem::Plant:
        c.Fill(24, 52, 16, 12, kRed);
        c.Fill(24, 52, 16, 2, kLightRed);
        for (int leaf = 0; leaf < 7; ++leaf)
            c.Ellipse(20 + leaf * 4, 40 - (leaf % 3) * 6, 4, 8, kGreen, kLightGreen);
        break;
    case EgaItem::Gate: // a glowing archway standing in the room
        for (int y = 6; y < 64; ++y)
            for (int x = 8; x < 56; ++x) {
                const double dx = (x - 32) / 24.0;
                const double dy = (y - 30) / 24.0;
                if (y < 30 && dx * dx + dy * dy > 1.0)
                    continue;
                // The rim is the two upright posts plus the outer ring of the arch, where the
                // squared distance lies between 0.7 and 1.
                const bool rim = x < 13 || x > 50 || (y < 30 && dx * dx + dy * dy > 0.7);
                if (rim)
                    c.Shade(x, y, kDarkGrey, kGrey, 8 + Noise(x, y, 2) % 6);
                else
                    c.Shade(x, y, kBlue, kLightCyan,
                            static_cast<int>(8 + 7 * std::sin(dx * 7 + dy * 4)));
            }
        break;
    }
    Outline(c, kBlack);
    return c.Picture();
}

// Step 0 stands, 1 and 2 are the two strides, and other values stand as well. The rotation counts
// eighths of a turn.
IndexedPicture GoblinFrame(int rotation, int step) {
    EgaCanvas c = Clear();
    // Facing: 0 toward the viewer, 2 to the viewer's left, 4 away, 6 right.
    const double a = rotation * 3.14159265 / 4;
    const double side = std::sin(a); // +: turned to the left of the picture
    // True for rotations 3, 4 and 5, which show no face. The exact side views 2 and 6 have a
    // cosine near zero and keep it.
    const bool back = std::cos(a) < -0.3;
    const int sway = step == 1 ? -3 : step == 2 ? 3 : 0;
    // Legs.
    // Legs in dark hose with black boots, clear of the brown floor.
    c.Fill(25 + sway, 48, 5, 16 - (step == 1 ? 2 : 0), kDarkGrey);
    c.Fill(34 - sway, 48, 5, 16 - (step == 2 ? 2 : 0), kDarkGrey);
    c.Fill(24 + sway, 60 - (step == 1 ? 2 : 0), 7, 4, kBlack);
    c.Fill(33 - sway, 60 - (step == 2 ? 2 : 0), 7, 4, kBlack);
    // Robe and arms.
    c.Ellipse(32, 38, 12 - static_cast<int>(std::abs(side) * 3), 14, kGreen, kLightGreen);
    // The arms swing up and down in opposite directions with the stride, and both shift towards
    // the side the figure faces.
    c.Ellipse(32 - static_cast<int>(side * 12) - 10, 38 + sway, 3, 8, kGreen, kLightGreen);
    c.Ellipse(32 - static_cast<int>(side * 12) + 10, 38 - sway, 3, 8, kGreen, kLightGreen);
    c.Fill(22, 46, 21, 2, kBrown); // belt
    // Head under a hood.
    c.Ellipse(32, 18, 9, 9, kDarkGrey, kGrey);
    if (!back) {
        const int face = 32 - static_cast<int>(side * 4);
        c.Ellipse(face, 20, 5, 5, kGreen, kLightGreen);
        // Front and half-turned views have a sine of at most 0.71 and get two eyes. In the side
        // views it is 1 or -1, and one eye is set 2 pixels towards the facing side.
        if (std::abs(side) < 0.9) {
            c.Set(face - 2, 19, kLightRed);
            c.Set(face + 2, 19, kLightRed);
        } else {
            c.Set(face - static_cast<int>(side * 2), 19, kLightRed);
        }
        c.Fill(face - 2, 23, 5, 1, kBlack);
    }
    Outline(c, kBlack);
    return c.Picture();
}

IndexedPicture GoblinPoseFrame(GoblinAct pose) {
    // These poses are the front view of the standing figure with something changed on top. It
    // comes with its outline already drawn, and the additions get none because this branch returns
    // before Outline.
    if (pose == GoblinAct::Aim || pose == GoblinAct::Throw || pose == GoblinAct::Pain) {
        IndexedPicture p = GoblinFrame(0, 0);
        EgaCanvas c(kSize, kSize, kClear);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                c.Set(x, y, p.Pixels[static_cast<std::size_t>(y * kSize + x)]);
        if (pose == GoblinAct::Aim) { // a raised arm
            c.Ellipse(46, 24, 3, 8, kGreen, kLightGreen);
        } else if (pose == GoblinAct::Throw) { // the spark leaving the hand
            c.Ellipse(44, 22, 3, 6, kGreen, kLightGreen);
            c.Ellipse(40, 30, 5, 5, kLightRed, kYellow);
        } else { // hurt: flashing red
            // Recolouring by colour catches the robe, arms and face, which are the green parts,
            // and leaves the hood, legs and belt alone.
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    if (c.At(x, y) == kGreen || c.At(x, y) == kLightGreen)
                        c.Set(x, y, (x + y) % 2 == 0 ? kRed : kLightRed);
        }
        return c.Picture();
    }
    EgaCanvas c = Clear();
    // The three falling poses give stages 0 to 2. Any other pose that gets here is drawn as the
    // final heap, stage 3.
    const int stage = pose == GoblinAct::Fall1   ? 0
                      : pose == GoblinAct::Fall2 ? 1
                      : pose == GoblinAct::Fall3 ? 2
                                                 : 3;
    // Sinking to the floor into a heap of robe.
    const int top = 14 + stage * 12;
    // The heap gets flatter and wider, from 12 to 21 in half-width, while its lower end stays at
    // row 66 in each stage. The rows past 63 are cut off, which keeps it resting on the floor.
    c.Ellipse(32, (top + 63) / 2 + 4, 12 + stage * 3, (63 - top) / 2, kGreen, kLightGreen);
    if (stage < 3)
        c.Ellipse(32 + stage * 4, top + 4, 8, 7, kDarkGrey, kGrey);
    else
        c.Ellipse(46, 58, 6, 4, kDarkGrey, kGrey);
    c.Ellipse(22, 60, 5, 2, kRed, kLightRed);
    Outline(c, kBlack);
    return c.Picture();
}

// Centred at 32, 32, at mid-height instead of near the floor like most items, and returned without
// an outline.
IndexedPicture MissileSprite(bool burst) {
    EgaCanvas c = Clear();
    if (burst) {
        for (int ray = 0; ray < 8; ++ray)
            for (int r = 4; r < 14; ++r) {
                const double a = ray * 3.14159265 / 4;
                c.Set(32 + static_cast<int>(std::cos(a) * r),
                      32 + static_cast<int>(std::sin(a) * r), r < 8 ? kWhite : kYellow);
            }
        // Drawn after the rays to cover their inner ends, which start at radius 4.
        c.Ellipse(32, 32, 5, 5, kLightRed, kYellow);
    } else {
        c.Ellipse(32, 32, 6, 6, kLightRed, kWhite);
        c.Ellipse(32, 32, 3, 3, kYellow, kWhite);
    }
    return c.Picture();
}

IndexedPicture HandFrame(int frame) {
    EgaCanvas c(88, 56, kClear);
    // The hand rises from frame to frame: 12 pixels down at first, then 4, then fully up. Arm,
    // palm, fingers and glow all add this offset so that they move as one.
    const int lift = frame == 0 ? 12 : frame == 1 ? 4 : 0;
    // The forearm up from the bottom edge and a hand with spread fingers.
    for (int y = 30 + lift; y < 56; ++y)
        for (int x = 36; x < 56; ++x)
            c.Shade(x, y, kRed, kLightRed, 14 - std::abs(x - 42) / 2);
    c.Ellipse(46, 26 + lift, 12, 10, kRed, kLightRed);
    for (int f = 0; f < 4; ++f)
        c.Ellipse(36 + f * 6, 13 + lift + (f == 0 || f == 3 ? 4 : 0), 2, 7, kRed, kLightRed);
    if (frame > 0) // the magic gathering, then leaving
        c.Ellipse(46, 10 + lift, frame == 1 ? 6 : 10, frame == 1 ? 6 : 9, kLightRed, kYellow);
    Outline(c, kBlack);
    return c.Picture();
}

namespace {

// A panel of dark stone with a bevelled frame.
EgaCanvas Panel(int width, int height, unsigned seed) {
    EgaCanvas c(width, height, kDarkGrey);
    // Halving the coordinates makes the grain 2 x 2 pixels in size, with levels 9 to 14, so dark
    // grey prevails.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            c.Shade(x, y, kBlack, kDarkGrey, 9 + Noise(x / 2, y / 2, seed) % 6);
    c.Frame(0, 0, width, height, kGrey, kBlack);
    c.Frame(1, 1, width - 2, height - 2, kDarkGrey, kBlack);
    return c;
}

// A sunken box behind a field of the bar.
void Well(EgaCanvas& c, int x, int y, int width, int height, std::uint8_t fill) {
    c.Fill(x, y, width, height, fill);
    // The position and size describe the inside; the frame lies one pixel further out and needs
    // that room. Black above and grey below reverses the panel's lighting, so the box looks
    // pressed in.
    c.Frame(x - 1, y - 1, width + 2, height + 2, kBlack, kGrey);
}

} // namespace

// The labels are part of the picture and the wells are left blank. Moving a well means moving
// whatever is later shown in it.
IndexedPicture StatusBarCatacomb3D() {
    EgaCanvas c = Panel(320, 56, 5);
    Well(c, 4, 3, 40, 8, kRed); // level number
    c.Text(8, 13, "BOLTS", kYellow);
    c.Text(8, 23, "NUKES", kYellow);
    c.Text(4, 33, "POTIONS", kYellow);
    Well(c, 56, 20, 64, 8, kBlack);
    Well(c, 56, 30, 64, 8, kBlack);
    Well(c, 56, 40, 64, 8, kBlack);
    c.Text(150, 22, "KEYS", kYellow);
    c.Text(134, 32, "SCROLLS", kYellow);
    Well(c, 192, 20, 32, 8, kBlack);
    Well(c, 192, 30, 64, 8, kBlack);
    c.Text(170, 41, "SCORE", kYellow);
    Well(c, 200, 40, 56, 8, kBlack);
    Well(c, 88, 3, 144, 8, kRed); // area name line
    return c.Picture();
}

// The compass well has the size of a CompassFrame picture and the gem well that of GemBack, so
// these sizes have to change together.
IndexedPicture StatusBarTrilogy() {
    EgaCanvas c = Panel(320, 72, 6);
    c.Text(74, 49, "LIFE", kYellow);
    Well(c, 72, 57, 24, 8, kBlack);
    c.Text(118, 20, "BOLT", kYellow);
    c.Text(118, 38, "NUKE", kYellow);
    c.Text(118, 56, "CURE", kYellow);
    for (const int y : {18, 36, 54})
        Well(c, 136, y, 16, 8, kBlack);
    c.Text(164, 20, "KEYS", kYellow);
    for (const int x : {160, 184})
        for (const int y : {30, 57})
            Well(c, x, y, 16, 8, kBlack);
    Well(c, 208, 31, 32, 16, kBlack);
    Well(c, 248, 11, 32, 16, kBlack); // compass
    Well(c, 248, 51, 48, 16, kBlack); // gems
    Well(c, 8, 1, 304, 7, kDarkGrey); // area name line
    return c.Picture();
}

IndexedPicture SideBar() {
    // The face and the charge bar are centred by the charge bar's width: the
    // face at 16 from the top and left, the charge bar 16 above the bottom.
    EgaCanvas c = Panel(64, 144, 7);
    // The wells match the pictures of FaceBar, 32 x 40, and ChargeBar, 32 x 48. The lower one ends
    // at row 128, which leaves the 16 rows below it.
    Well(c, 16, 16, 32, 40, kBlack);
    c.Text(24, 64, "BODY", kYellow);
    Well(c, 16, 80, 32, 48, kBlack);
    return c.Picture();
}

IndexedPicture CompassFrame(int frame) {
    EgaCanvas c(32, 16, kBlack);
    c.Frame(0, 0, 32, 16, kGrey, kDarkGrey);
    // A negative frame gives the dial with its letter and no needle.
    if (frame < 0) {
        c.Ellipse(16, 8, 14, 7, kBlue, kLightBlue);
        c.Text(14, 2, "N", kWhite);
        return c.Picture();
    }
    // A needle pointing the frame's sixteenth of a turn, north red.
    const double a = frame * 3.14159265 / 8;
    for (int r = 0; r < 7; ++r) {
        // The sideways part is doubled because the picture is twice as wide as high. Frame 0
        // points the red end up to row 2, and frame 4 points it right to column 28.
        c.Set(16 + static_cast<int>(std::sin(a) * r * 2), 8 - static_cast<int>(std::cos(a) * r),
              kLightRed);
        c.Set(16 - static_cast<int>(std::sin(a) * r * 2), 8 + static_cast<int>(std::cos(a) * r),
              kWhite);
    }
    return c.Picture();
}

IndexedPicture FaceBar(bool dead) {
    EgaCanvas c(32, 40, kBlack);
    if (dead) {
        c.Ellipse(16, 19, 11, 14, kDarkGrey, kGrey);
        c.Fill(10, 15, 4, 4, kBlack);
        c.Fill(19, 15, 4, 4, kBlack);
        c.Fill(13, 26, 7, 2, kBlack);
        return c.Picture();
    }
    c.Ellipse(16, 19, 11, 14, kBrown, kLightRed);
    // Drawn over the top of the head; likewise the pupils below have to follow the whites of the
    // eyes.
    c.Ellipse(16, 7, 12, 6, kBrown, kYellow); // hair
    c.Fill(10, 16, 4, 2, kWhite);
    c.Fill(19, 16, 4, 2, kWhite);
    c.Set(11, 16, kBlue);
    c.Set(20, 16, kBlue);
    c.Fill(12, 26, 8, 2, kRed);
    c.Fill(0, 34, 32, 6, kBlue); // shoulders
    return c.Picture();
}

// Both states have the same size and frame, so a part of one lines up when laid over the other.
IndexedPicture ChargeBar(bool full) {
    EgaCanvas c(32, 48, kBlack);
    for (int y = 0; y < 48; ++y)
        for (int x = 1; x < 31; ++x)
            if (full)
                c.Shade(x, y, kRed, kYellow, 16 - y / 3);
            else
                c.Shade(x, y, kBlack, kDarkGrey, 6);
    c.Frame(0, 0, 32, 48, kGrey, kDarkGrey);
    return c.Picture();
}

IndexedPicture ScrollPiece(int part) {
    // Negative parts are the rolled ends of the scroll, 8 rows high and as wide as the page. For
    // -1 the brightest row is 2, for other negative values it is 5. Levels go below zero far from
    // it, which Shade draws as dark.
    if (part < 0) {
        EgaCanvas c(160, 8, kBrown);
        for (int x = 0; x < 160; ++x)
            for (int y = 0; y < 8; ++y)
                c.Shade(x, y, kBrown, kYellow, 12 - std::abs(y - (part == -1 ? 2 : 5)) * 3);
        return c.Picture();
    }
    EgaCanvas c(160, 64, kYellow);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 160; ++x)
            c.Shade(x, y, kBrown, kYellow, 13 + Noise(x, y, 40) % 4);
    static const char* const lines[8][3] = {
        {"THE KEY OPENS", "THE RUNED WALL", "BEYOND THE DOOR"},
        {"BOLTS BREAK", "THE CRACKED", "STONE"},
        {"NUKES BURN", "ALL ROUND", "THE CASTER"},
        {"POTIONS MEND", "THE BODY", ""},
        {"CHESTS HOLD", "WHAT THE DEAD", "LEFT BEHIND"},
        {"THE GATE LEADS", "DOWN TO THE", "NEXT CRYPT"},
        {"GOBLINS FEAR", "THE FIRE", ""},
        {"GO IN PEACE", "", ""},
    };
    // Keeps the index inside the eight texts; a higher part shows the last one. The heading counts
    // from one, so part 0 reads "SCROLL 1".
    const int n = std::clamp(part, 0, 7);
    c.Text(8, 6, "SCROLL " + std::to_string(n + 1), kRed);
    for (int l = 0; l < 3; ++l)
        c.Text(8, 20 + l * 12, lines[n][l], kBlack);
    return c.Picture();
}

IndexedPicture GemBack() {
    EgaCanvas c(48, 16, kBlack);
    c.Frame(0, 0, 48, 16, kGrey, kDarkGrey);
    // The slots are 8 pixels apart, the width of a Gem picture. Each frame is 10 wide and so
    // encloses an 8 x 8 space.
    for (int n = 0; n < 5; ++n)
        c.Frame(7 + n * 8, 1, 10, 10, kDarkGrey, kGrey);
    return c.Picture();
}

IndexedPicture Gem(int n) {
    static constexpr std::uint8_t colours[5][2] = {{kRed, kLightRed},
                                                   {kGreen, kLightGreen},
                                                   {kBlue, kLightBlue},
                                                   {kBrown, kYellow},
                                                   {kCyan, kLightCyan}};
    EgaCanvas c(8, 8, kBlack);
    // An out-of-range number gets the nearest colour pair instead of reading past the table.
    const auto& colour = colours[std::clamp(n, 0, 4)];
    c.Ellipse(4, 4, 3, 3, colour[0], colour[1]);
    return c.Picture();
}

IndexedPicture TitleScreen(const std::string& name) {
    EgaCanvas c = Panel(320, 200, 8);
    // A crypt doorway in perspective with the name above it.
    for (int y = 60; y < 190; ++y)
        for (int x = 100; x < 220; ++x) {
            const double dx = (x - 160) / 60.0;
            const double dy = (y - 110) / 60.0;
            if (y < 110 && dx * dx + dy * dy > 1.0)
                continue;
            // The doorway fades downwards, from level 12 at the top to 2 at row 189.
            c.Shade(x, y, kBlack, kBlue, static_cast<int>(12 - (y - 60) / 12));
        }
    // Each step is 12 pixels wider and 3 lower than the one before, in alternating greys. The
    // lower sides of the last ones fall below row 199 and are dropped.
    for (int s = 0; s < 6; ++s)
        c.Frame(100 - s * 6, 60 + s * 3, 120 + s * 12, 130, s % 2 ? kGrey : kDarkGrey, kBlack);
    const int scale = 3;
    const int width = TextWidth(name) * scale;
    // The name is written at normal size on a scratch canvas, and dividing by the scale then turns
    // each of its pixels into a 3 x 3 block. A letter takes 12 pixels, so 26 letters, 312 pixels,
    // still fit. A longer name is cut at both sides, and an empty one draws nothing.
    EgaCanvas word(TextWidth(name), 6, kClear);
    word.Text(0, 0, name, kYellow);
    for (int y = 0; y < 6 * scale; ++y)
        for (int x = 0; x < width; ++x)
            if (word.At(x / scale, y / scale) == kYellow)
                c.Set(160 - width / 2 + x, 20 + y, y < 8 ? kWhite : kYellow);
    c.Text(160 - TextWidth("A VELMORA DEMO") / 2, 46, "A VELMORA DEMO", kLightRed);
    return c.Picture();
}

// A tile's position in the list is its number, so the order and count must stay as they are.
// Numbers without a branch are plain black but still take their place.
std::vector<IndexedPicture> BarTiles() {
    std::vector<IndexedPicture> tiles;
    for (int t = 0; t < 104; ++t) {
        EgaCanvas c(8, 8, kBlack);
        if (t == 10) { // bolt
            // The remainder goes 0, 1, 2, 3 and the offset 0, 1, 2, 1, so the line zigzags between
            // columns 2 and 4.
            for (int i = 0; i < 7; ++i)
                c.Set(2 + (i % 4 < 2 ? i % 4 : 4 - i % 4) * 1, i, kYellow);
            c.Set(3, 3, kWhite);
        } else if (t == 11) {
            c.Ellipse(3, 4, 3, 3, kRed, kYellow);
        } else if (t == 12) {
            c.Ellipse(3, 5, 2, 2, kGreen, kLightGreen);
            c.Fill(3, 0, 1, 3, kLightCyan);
        } else if (t >= 13 && t <= 16) {
            // The four keys share one shape and differ in colour, in tile order.
            static constexpr std::uint8_t keys[4] = {kYellow, kLightRed, kLightGreen, kLightBlue};
            const std::uint8_t k = keys[t - 13];
            c.Fill(0, 2, 3, 3, k);
            c.Set(1, 3, kBlack);
            c.Fill(3, 3, 5, 1, k);
            c.Fill(6, 4, 1, 2, k);
        } else if (t >= 17 && t <= 24) {
            c.Fill(1, 1, 6, 6, kYellow);
            // Tiles 17 to 24 carry the numbers 1 to 8, which are also the numbers in the headings
            // of ScrollPiece.
            c.Text(2, 1, std::to_string(t - 16), kRed);
        } else if (t >= 25 && t <= 34) {
            // The plain digits: tile 25 is 0 and tile 34 is 9.
            c.Text(2, 1, std::to_string(t - 25), kWhite);
        }
        tiles.push_back(c.Picture());
    }
    return tiles;
}

} // namespace velmora::demo
