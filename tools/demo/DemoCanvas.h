// Drawing for the generated demo sets: a palette of shade ramps and an
// indexed 8-bit canvas with the few primitives the art generator needs
// (shaded boxes, ellipses, lines, noise and text in a demo font).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::demo {

// The demo palette: colours 0-15 the sixteen standard text colours, then
// fifteen ramps of sixteen shades each, darkest first. Index 255 (the last
// shade of the last ramp) is kept for transparency and never drawn.
enum class Ramp : int {
    Grey, Brick, Wood, Stone, Steel, Olive, Gold, Skin, Navy, Flame, Teal, Plum, Moss, Sky, Rust
};
inline constexpr int kRampCount = 15;
inline constexpr int kShades = 16;
inline constexpr int kFirstRampColour = 16;

struct Rgb {
    std::uint8_t R = 0, G = 0, B = 0;
};

// 256 colours, 8 bits per channel.
std::array<Rgb, 256> DemoPalette();
// The 6-bit form the graphics palette chunk and the EGA-era tables keep.
std::array<std::uint8_t, 768> DemoPalette6Bit();

// Palette index of a ramp's shade, shade clamped to 0..15 (14 on the last ramp).
std::uint8_t Shade(Ramp ramp, int shade);

// Nearest of the sixteen standard colours to a ramp shade (EGA pictures).
std::uint8_t EgaColourOf(std::uint8_t vgaIndex);

// A small deterministic generator so every run writes the same files.
class DemoRandom {
public:
    explicit DemoRandom(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
    std::uint32_t Next();
    int Range(int low, int high); // low..high inclusive
private:
    std::uint32_t state_;
};

class Canvas {
public:
    Canvas(int width, int height, std::uint8_t fill);
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    std::vector<std::uint8_t>& Pixels() { return pixels_; }

    std::uint8_t At(int x, int y) const;
    void Set(int x, int y, std::uint8_t colour); // ignores points off the canvas
    void Fill(std::uint8_t colour);
    void Rect(int x, int y, int w, int h, std::uint8_t colour);
    // A raised box: light top-left edges, dark bottom-right, flat face.
    void Bevel(int x, int y, int w, int h, Ramp ramp, int face, int depth);
    // A filled ellipse shaded like a lit solid (light from the upper left).
    void ShadedEllipse(int cx, int cy, int rx, int ry, Ramp ramp, int dark, int light);
    // A filled box whose shade runs across it from dark to light and back
    // (a cylinder seen from the side).
    void Cylinder(int x, int y, int w, int h, Ramp ramp, int dark, int light);
    void Line(int x0, int y0, int x1, int y1, std::uint8_t colour);
    // Replaces every pixel of the box by a random shade near its own.
    void Speckle(int x, int y, int w, int h, Ramp ramp, int base, int spread, DemoRandom& random);
    // Copies another canvas in, skipping its transparent pixels.
    void Blit(const Canvas& source, int x, int y, std::uint8_t transparent);
    // Mirror image left to right.
    Canvas Mirrored() const;

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

// The demo font: upper-case glyphs drawn from demo/font.txt; lower case
// shares them. Each glyph Width x Height, non-zero = ink.
struct DemoGlyph {
    int Width = 0;
    std::vector<std::uint8_t> Ink;
};
struct DemoFont {
    int Height = 0;
    std::array<DemoGlyph, 128> Glyphs{};
};
// scale 1 gives the font's own size, 2 doubles every pixel.
DemoFont LoadDemoFont(int scale);
// The menus' font: the glyphs drawn 10 rows tall and one column bolder,
// the size the menus' line spacing is made for.
DemoFont LoadMenuFont();
int TextWidth(const DemoFont& font, const std::string& text);
// Draws text with its top-left corner at x, y; a shadow colour other than
// 255 draws a copy one pixel down-right first.
void DrawText(Canvas& canvas, const DemoFont& font, int x, int y, const std::string& text,
              std::uint8_t ink, std::uint8_t shadow = 255);
void DrawTextCentred(Canvas& canvas, const DemoFont& font, int y, const std::string& text,
                     std::uint8_t ink, std::uint8_t shadow = 255);

} // namespace velmora::demo
