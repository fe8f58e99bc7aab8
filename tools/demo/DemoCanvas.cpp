/*
 * Supplies the palette, random numbers, drawing surface and text from which indexed pictures are
 * made. Colours travel as palette indices: Shade turns a ramp and a brightness into an index, the
 * Canvas methods store it, and DemoPalette or EgaColourOf later tells which colour it stands for.
 * Shapes, copies and text all write through Canvas::Set, so clipping happens in that one place.
 * Shade cannot return 255, which leaves that index free to mark transparent pixels. Fonts are
 * first parsed from text into ink masks and then drawn glyph by glyph.
 */
#include "tools/demo/DemoCanvas.h"

#include "tools/demo/DemoSources.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace velmora::demo {

namespace {

// The sixteen standard text colours first, as text screens and EGA sets know them.
constexpr std::array<Rgb, 16> kStandardColours = {{
    {0, 0, 0}, {0, 0, 168}, {0, 168, 0}, {0, 168, 168}, {168, 0, 0}, {168, 0, 168},
    {168, 84, 0}, {168, 168, 168}, {84, 84, 84}, {84, 84, 252}, {84, 252, 84},
    {84, 252, 252}, {252, 84, 84}, {252, 84, 252}, {252, 252, 84}, {252, 252, 252},
}};

// Each ramp runs from a near-black through its base colour to a highlight.
struct RampColours {
    // Dark is shade 0, Base is shade 10 and Light is shade 15; DemoPalette blends the shades
    // between them.
    Rgb Dark, Base, Light;
};
// The rows must follow the order of the Ramp enum, because its value is used as the row number.
// There is no room for a sixteenth ramp: 16 standard colours and 15 ramps of 16 shades already
// fill all 256 entries.
constexpr std::array<RampColours, kRampCount> kRamps = {{
    {{8, 8, 8}, {120, 120, 124}, {244, 244, 244}},     // Grey
    {{28, 6, 4}, {150, 52, 34}, {236, 150, 120}},      // Brick
    {{24, 12, 4}, {120, 74, 36}, {224, 176, 112}},     // Wood
    {{20, 18, 14}, {118, 110, 96}, {226, 218, 196}},   // Stone
    {{10, 14, 22}, {84, 100, 124}, {206, 222, 240}},   // Steel
    {{10, 18, 6}, {76, 96, 40}, {196, 214, 140}},      // Olive
    {{36, 22, 0}, {200, 150, 20}, {255, 244, 150}},    // Gold
    {{40, 18, 10}, {198, 134, 96}, {255, 220, 190}},   // Skin
    {{2, 4, 24}, {34, 50, 140}, {160, 180, 255}},      // Navy
    {{40, 4, 0}, {230, 110, 10}, {255, 250, 180}},     // Flame
    {{0, 20, 20}, {20, 130, 120}, {150, 240, 220}},    // Teal
    {{20, 4, 24}, {110, 40, 120}, {230, 170, 240}},    // Plum
    {{4, 20, 4}, {40, 130, 40}, {170, 250, 140}},      // Moss
    {{6, 16, 36}, {70, 130, 200}, {210, 236, 255}},    // Sky
    {{30, 10, 2}, {150, 70, 30}, {240, 180, 130}},     // Rust
}};

// The difference b - a is computed as int, so a falling channel gives a negative step instead of
// wrapping. With t within 0..1 the result fits a byte: Mix(8, 120, 0.5) gives 64.
std::uint8_t Mix(std::uint8_t a, std::uint8_t b, double t) {
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

Rgb MixRgb(const Rgb& a, const Rgb& b, double t) {
    return {Mix(a.R, b.R, t), Mix(a.G, b.G, t), Mix(a.B, b.B, t)};
}

} // namespace

std::array<Rgb, 256> DemoPalette() {
    std::array<Rgb, 256> palette{};
    std::copy(kStandardColours.begin(), kStandardColours.end(), palette.begin());
    for (int r = 0; r < kRampCount; ++r)
        for (int s = 0; s < kShades; ++s) {
            const RampColours& ramp = kRamps[static_cast<std::size_t>(r)];
            // Shades 0-10 rise to the base colour, 11-15 go on to the highlight.
            const Rgb colour = s <= 10 ? MixRgb(ramp.Dark, ramp.Base, s / 10.0)
                                       : MixRgb(ramp.Base, ramp.Light, (s - 10) / 5.0);
            // Brick is ramp 1, so its shade 3 lands on 16 + 1 * 16 + 3 = 35.
            palette[static_cast<std::size_t>(kFirstRampColour + r * kShades + s)] = colour;
        }
    // Has to come after the loop, which fills 255 with the highlight of the last ramp.
    palette[255] = {152, 0, 136}; // transparent, never shown
    return palette;
}

std::array<std::uint8_t, 768> DemoPalette6Bit() {
    const std::array<Rgb, 256> palette = DemoPalette();
    std::array<std::uint8_t, 768> bytes{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Dropping the two low bits maps 0..255 onto 0..63: 252 becomes 63, 168 becomes 42 and 84
        // becomes 21.
        bytes[i * 3] = static_cast<std::uint8_t>(palette[i].R >> 2);
        bytes[i * 3 + 1] = static_cast<std::uint8_t>(palette[i].G >> 2);
        bytes[i * 3 + 2] = static_cast<std::uint8_t>(palette[i].B >> 2);
    }
    return bytes;
}

std::uint8_t Shade(Ramp ramp, int shade) {
    const int r = static_cast<int>(ramp);
    // The last ramp stops at shade 14, since shade 15 would be 16 + 14 * 16 + 15 = 255, the
    // transparent index. Thanks to the clamp below, callers such as Bevel may add to or subtract
    // from a shade without spilling into a neighbouring ramp.
    const int top = r == kRampCount - 1 ? kShades - 2 : kShades - 1;
    return static_cast<std::uint8_t>(kFirstRampColour + r * kShades + std::clamp(shade, 0, top));
}

namespace {

// Nearest standard colour of every palette entry, worked out once.
std::array<std::uint8_t, 256> NearestStandardColours() {
    const std::array<Rgb, 256> palette = DemoPalette();
    std::array<std::uint8_t, 256> nearest{};
    for (std::size_t v = 0; v < palette.size(); ++v) {
        const Rgb c = palette[v];
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < 16; ++i) {
            const Rgb& s = kStandardColours[static_cast<std::size_t>(i)];
            const long d = (c.R - s.R) * (c.R - s.R) + (c.G - s.G) * (c.G - s.G) +
                           (c.B - s.B) * (c.B - s.B);
            // A negative bestDistance means no candidate yet, so colour 0 is taken first. The
            // strict comparison keeps the lower index when two colours are equally near.
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        nearest[v] = static_cast<std::uint8_t>(v < 16 ? v : static_cast<std::size_t>(best));
    }
    return nearest;
}

} // namespace

std::uint8_t EgaColourOf(std::uint8_t vgaIndex) {
    // The table is built on the first call and kept, so later calls are a plain lookup.
    static const std::array<std::uint8_t, 256> nearest = NearestStandardColours();
    return nearest[vgaIndex];
}

// The sequence depends on the seed and on the number of draws so far, so adding a draw changes
// everything drawn after it. The state must not be zero, because shifts and xors would keep it
// there; the constant added in the constructor makes seed 0 start at 0x9E3779B9.
std::uint32_t DemoRandom::Next() {
    // xorshift32: fast, and the same on every machine.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// Takes the remainder by the number of possible values, so high must not be below low. Range(-2,
// 2) has 5 values: a draw of 13 leaves 3 and returns 1.
int DemoRandom::Range(int low, int high) {
    return low + static_cast<int>(Next() % static_cast<std::uint32_t>(high - low + 1));
}

Canvas::Canvas(int width, int height, std::uint8_t fill)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

// Unlike Set this makes no range check, so x and y must lie on the canvas.
std::uint8_t Canvas::At(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y * width_ + x)];
}

void Canvas::Set(int x, int y, std::uint8_t colour) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        pixels_[static_cast<std::size_t>(y * width_ + x)] = colour;
}

void Canvas::Fill(std::uint8_t colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

// A width or height of zero or less draws nothing, as the loops then do not run.
void Canvas::Rect(int x, int y, int w, int h, std::uint8_t colour) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            Set(i, j, colour);
}

// Paints the face first and then the edges over it, one ring further in per step of depth. With
// face 8 the top gets shade 11, the left 10, the bottom 4 and the right 5. Where edges meet the
// later one wins, so the right edge owns both of its corners.
void Canvas::Bevel(int x, int y, int w, int h, Ramp ramp, int face, int depth) {
    Rect(x, y, w, h, Shade(ramp, face));
    for (int d = 0; d < depth; ++d) {
        Rect(x + d, y + d, w - 2 * d, 1, Shade(ramp, face + 3));
        Rect(x + d, y + d, 1, h - 2 * d, Shade(ramp, face + 2));
        Rect(x + d, y + h - 1 - d, w - 2 * d, 1, Shade(ramp, face - 4));
        Rect(x + w - 1 - d, y + d, 1, h - 2 * d, Shade(ramp, face - 3));
    }
}

void Canvas::ShadedEllipse(int cx, int cy, int rx, int ry, Ramp ramp, int dark, int light) {
    for (int j = -ry; j <= ry; ++j)
        for (int i = -rx; i <= rx; ++i) {
            // A radius of 0 is divided by 1 instead, so the shape shrinks to a line or a point
            // without a division by zero.
            const double u = static_cast<double>(i) / std::max(rx, 1);
            const double v = static_cast<double>(j) / std::max(ry, 1);
            if (u * u + v * v > 1.0)
                continue;
            // Lambert light from the upper left on a half sphere.
            const double z = std::sqrt(std::max(0.0, 1.0 - u * u - v * v));
            // The halving and the added 0.5 bring the light term into 0..1, so the far side fades
            // instead of going flat. At the centre u = v = 0 and z = 1, which gives 0.85; with
            // dark 2 and light 14 that is shade 2 + 10 = 12.
            const double lit = std::clamp(0.5 * (-0.5 * u - 0.5 * v + 0.7 * z) + 0.5, 0.0, 1.0);
            Set(cx + i, cy + j, Shade(ramp, dark + static_cast<int>(std::lround(lit * (light - dark)))));
        }
}

void Canvas::Cylinder(int x, int y, int w, int h, Ramp ramp, int dark, int light) {
    for (int i = 0; i < w; ++i) {
        // Takes u at the middle of the column, running from -1 to 1, and the -0.3 * u below moves
        // the light to the left. For w = 4, dark 2 and light 12 the columns get shades 11, 12, 11
        // and 6.
        const double u = (i + 0.5) / w * 2.0 - 1.0;
        const double lit = std::clamp(std::sqrt(std::max(0.0, 1.0 - u * u)) - 0.3 * u, 0.0, 1.0);
        Rect(x + i, y, 1, h, Shade(ramp, dark + static_cast<int>(std::lround(lit * (light - dark)))));
    }
}

// Bresenham's line in whole numbers, with both end points drawn. dy is kept negative so that one
// error term serves both axes. From (0,0) to (4,2) it visits (1,1), (2,1) and (3,2) on the way.
void Canvas::Line(int x0, int y0, int x1, int y1, std::uint8_t colour) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        Set(x0, y0, colour);
        if (x0 == x1 && y0 == y1)
            break;
        // Both tests below use this value from before either step, so x and y can move together on
        // a diagonal.
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

void Canvas::Speckle(int x, int y, int w, int h, Ramp ramp, int base, int spread,
                     DemoRandom& random) {
    // A number is drawn even for pixels that Set then clips, so the generator advances by w * h
    // draws wherever the box lies.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            Set(i, j, Shade(ramp, base + random.Range(-spread, spread)));
}

// The transparent index is compared with the source's pixels, and skipped pixels keep what this
// canvas already holds.
void Canvas::Blit(const Canvas& source, int x, int y, std::uint8_t transparent) {
    for (int j = 0; j < source.Height(); ++j)
        for (int i = 0; i < source.Width(); ++i)
            if (source.At(i, j) != transparent)
                Set(x + i, y + j, source.At(i, j));
}

Canvas Canvas::Mirrored() const {
    Canvas mirror(width_, height_, 0);
    for (int j = 0; j < height_; ++j)
        for (int i = 0; i < width_; ++i)
            mirror.Set(width_ - 1 - i, j, At(i, j));
    return mirror;
}

// Reads glyph blocks: a "glyph " line opens one and the lines after it are its rows, with '#' as
// ink. A glyph can be stored only once its last row is known, so finish runs when the next one
// opens and once more at the end.
DemoFont LoadDemoFont(int scale) {
    DemoFont font;
    std::istringstream in{std::string(DemoSource("font.txt"))};
    std::string line;
    int current = -1;
    std::vector<std::string> rows;
    const auto finish = [&] {
        if (current < 0)
            return;
        if (rows.empty())
            throw std::runtime_error("font.txt: glyph without rows");
        // The first row sets the width. A shorter row later makes at() throw, and extra characters
        // in a longer one are ignored.
        const int w = static_cast<int>(rows.front().size());
        const int h = static_cast<int>(rows.size());
        // Overwritten by each glyph, so all glyphs need the same number of rows: drawing reads
        // font.Height rows from every glyph it uses.
        font.Height = h * scale;
        DemoGlyph glyph;
        // A glyph 5 wide and 7 high at scale 2 becomes 12 wide, spacing included, and 14 high.
        glyph.Width = (w + 1) * scale; // one column of spacing
        glyph.Ink.assign(static_cast<std::size_t>(glyph.Width * font.Height), 0);
        for (int y = 0; y < h * scale; ++y)
            for (int x = 0; x < w * scale; ++x)
                if (rows[static_cast<std::size_t>(y / scale)].at(static_cast<std::size_t>(x / scale)) == '#')
                    glyph.Ink[static_cast<std::size_t>(y * glyph.Width + x)] = 1;
        font.Glyphs[static_cast<std::size_t>(current)] = glyph;
        if (current >= 'A' && current <= 'Z')
            font.Glyphs[static_cast<std::size_t>(current - 'A' + 'a')] = glyph;
        rows.clear();
    };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';')
            continue;
        if (line.rfind("glyph ", 0) == 0) {
            finish();
            const std::string name = line.substr(6);
            // The character indexes a table of 128 glyphs, so its code must be below 128. An empty
            // name makes at() throw.
            current = name == "space" ? ' ' : static_cast<unsigned char>(name.at(0));
        } else {
            rows.push_back(line);
        }
    }
    finish();
    return font;
}

DemoFont LoadMenuFont() {
    const DemoFont plain = LoadDemoFont(1);
    constexpr int kRows = 10;
    DemoFont font;
    font.Height = kRows;
    for (std::size_t c = 0; c < plain.Glyphs.size(); ++c) {
        const DemoGlyph& from = plain.Glyphs[c];
        if (from.Width == 0)
            continue;
        DemoGlyph& to = font.Glyphs[c];
        // The extra column holds the bold copy of the rightmost ink, which is written at x + 1.
        to.Width = from.Width + 1;
        to.Ink.assign(static_cast<std::size_t>(to.Width * kRows), 0);
        for (int y = 0; y < kRows; ++y) {
            // Stretches by repeating rows: with a height of 7, target rows 0 to 9 read source rows
            // 0, 0, 1, 2, 2, 3, 4, 4, 5 and 6.
            const int sourceRow = y * plain.Height / kRows;
            for (int x = 0; x < from.Width; ++x)
                if (from.Ink[static_cast<std::size_t>(sourceRow * from.Width + x)] != 0) {
                    to.Ink[static_cast<std::size_t>(y * to.Width + x)] = 1;
                    to.Ink[static_cast<std::size_t>(y * to.Width + x + 1)] = 1; // bold
                }
        }
    }
    return font;
}

// Characters without a glyph add no width. The mask with 127 keeps the index inside the table, and
// DrawTextOnce uses the same one, so measured and drawn widths agree.
int TextWidth(const DemoFont& font, const std::string& text) {
    int width = 0;
    for (const char c : text)
        width += font.Glyphs[static_cast<std::size_t>(static_cast<unsigned char>(c) & 127)].Width;
    return width;
}

namespace {

void DrawTextOnce(Canvas& canvas, const DemoFont& font, int x, int y, const std::string& text,
                  std::uint8_t ink) {
    for (const char c : text) {
        const DemoGlyph& glyph = font.Glyphs[static_cast<std::size_t>(static_cast<unsigned char>(c) & 127)];
        for (int j = 0; j < font.Height; ++j)
            for (int i = 0; i < glyph.Width; ++i)
                if (glyph.Ink[static_cast<std::size_t>(j * glyph.Width + i)] != 0)
                    canvas.Set(x + i, y + j, ink);
        x += glyph.Width;
    }
}

} // namespace

void DrawText(Canvas& canvas, const DemoFont& font, int x, int y, const std::string& text,
              std::uint8_t ink, std::uint8_t shadow) {
    // The shadow goes first so that the ink covers it where the two overlap.
    if (shadow != 255)
        DrawTextOnce(canvas, font, x + 1, y + 1, text, shadow);
    DrawTextOnce(canvas, font, x, y, text, ink);
}

void DrawTextCentred(Canvas& canvas, const DemoFont& font, int y, const std::string& text,
                     std::uint8_t ink, std::uint8_t shadow) {
    // Text wider than the canvas gets a negative x and is clipped at both ends.
    DrawText(canvas, font, (canvas.Width() - TextWidth(font, text)) / 2, y, text, ink, shadow);
}

} // namespace velmora::demo
