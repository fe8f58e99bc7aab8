// 2D screens: pictures, bitmap-font text, bars, message boxes, prompts and
// line input composed on the device's back buffer in the 320 x 200 design
// space, shown with ShowScreen; the two screen fades; the picture cache's
// loading side (CachePicture, CachePictures).
#pragma once

#include "platform/modSurfaces.h"
#include "render/GraphicsSource.h"

#include <string>

namespace velmora {

// The roles the screens need from the game definition.
struct ScreenRoles {
    int tile8Chunk = -1;      // pt_tile8
    int statusBarChunk = -1;  // pt_statusbar
    int sideBarChunk = -1;    // pt_sidebar
    int endArtFont = -1;      // ft_endart (font chunk)
    int backgroundColour = 0; // ct_background (palette index)
};

// Installs the data the screens read and the roles they use. The source
// must outlive the screens' use of it.
void SetScreenSource(GraphicsSource* source, const ScreenRoles& roles);
GraphicsSource* ScreenSource();
const ScreenRoles& Roles();

// The current palette's colours, as the device's converters want them.
PaletteColours CurrentPaletteColours();

// Picture cache.
void CachePicture(int chunk, bool tile8);
// Sizes PictureTable from the first picture chunk to the tile8 chunk,
// caches the given role pictures (negative entries skipped; the compass of
// Catacomb 3-D as 16 chunks) and places the status bar and the side bar.
void CachePictures(const std::vector<int>& pictureRoles, int compassChunk, bool catacomb3d,
                   int deathCamChunk);
// SetupViewports from the placed status bar and side bar.
void SetupViewportsFromPictures();
int MessageFillColour();

bool FadedOut();
// The screen counts as faded out: nothing is presented until the next fade
// in, which starts from black (the title sequence).
void MarkFadedOut();
// True while a fade's frames are being shown.
bool FadeRunning();
void ShowScreen();

void SetFont(int fontChunk);
// A font installed directly (tests, articles with their own font).
void SetCurrentFont(const FontRecord& font);
const FontRecord& CurrentFont();
int TextWidth(const std::string& text);
int TextHeight(const std::string& text);
// Draws text in a palette colour at (x, y) design units. Sets width and
// height (design units, the width rounded up to a multiple of 4) unless the
// text is empty.
void DrawString(const std::string& text, int colour, int x, int y, int& width, int& height,
                bool centred);
void DrawString(const std::string& text, int colour, int x, int y, bool centred = false);
// The ink of a text in the current font (width rounded up to a multiple of
// 4 as DrawString rounds it), for texts drawn again later in another place;
// false for a text with nothing to draw.
struct TextInk {
    std::vector<std::uint8_t> mask; // width x height design cells, 1 = ink
    int width = 0;
    int height = 0;
};
bool MakeTextInk(const std::string& text, TextInk& ink);
// Fills the ink cells in a palette colour at design (x, y) counted from the
// screen point (left, top), cut to the clip rectangle: DrawString with
// (left, top) = (0, 0) and the whole screen as clip.
void DrawTextInk(const TextInk& ink, int colour, int left, int top, int x, int y,
                 const ScreenRect& clip);
void DrawCentredLines(const std::string& text, int colour, int y);

void DrawPicture(int chunk, int x, int y);
void DrawFullScreenPicture(int chunk, int paletteChunk);
void DrawTile8(int tile, int x, int y);
void DrawBar(int x, int y, int width, int height, int fill, int border);
// The back buffer kept and put back (what a box or a prompt covers).
std::unique_ptr<ImageSurface> SaveScreen();
void RestoreScreen(const std::unique_ptr<ImageSurface>& saved);
void DrawMessageBox(const std::string& text, int extra, int& inputX, int& inputY);
std::string PromptInput(const std::string& text, int maxCharacters);
bool LineInput(int x, int y, std::string& out, const std::string& initial, bool escapeAllowed,
               int maxCharacters, int maxWidth, int colour);

// Fades. tics are 1/70 s.
void VL_FadeOut(int c0, int c1, int c2, int tics);
void VL_FadeOutBlack();
void VL_FadeIn(int tics);
void VL_FadeInDefault();

// Clears the keys, then waits for a key or mouse button; with redraw set
// the screen is shown on every pass.
void WaitForKey(bool redraw);

// The fade tables, exposed for tests: out[v] = v + Trunc(f * (target - v))
// and in[v] = RoundEven(f * v).
std::uint8_t FadeOutValue(int v, int target, float f);
std::uint8_t FadeInValue(int v, float f);

} // namespace velmora
