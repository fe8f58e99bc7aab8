/*
 * Draws the flat parts of the screen, such as pictures, text, bars, message boxes and prompts, and
 * runs the fades between screens. Positions are mostly given in a design space 320 units wide and
 * go through ScaleX and ScaleY to screen pixels. Shared state holds the graphics source, the chunk
 * roles, the current font and the fade flags, so the source and roles must be set before pictures
 * are cached, and a font before text is measured or drawn. Drawing goes to the back buffer and is
 * shown by ShowScreen, which presents nothing while the screen is faded out.
 */
#include "render/modScreen.h"

#include "core/FrameClock.h"
#include "core/modGlobal.h"
#include "core/Services.h"
#include "platform/modKeyBoard.h"
#include "render/modPalette.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The source is a borrowed pointer and must stay valid while it is set here, whereas the font is a
// full copy. messageFillColour is a palette index, not a colour.
struct ScreenState {
    GraphicsSource* source = nullptr;
    ScreenRoles roles;
    FontRecord font;
    bool fadedOut = false;
    bool fadeRunning = false;
    int messageFillColour = 0;
};

ScreenState screen;

std::string NewlinesToCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

// The cast keeps characters above 127 from becoming negative indexes into the width table.
int LineWidth(const std::string& line) {
    int width = 0;
    for (const char c : line)
        width += screen.font.widths[static_cast<unsigned char>(c)];
    return width;
}

// The text as an ink mask (1 = ink) the width of the widest line rounded up
// to a multiple of 4; false when there is nothing to draw.
bool RenderTextMask(const std::string& text, std::vector<std::uint8_t>& mask, int& width,
                    int& height) {
    const std::vector<std::string> lines = SplitLines(text);
    width = 0;
    for (const std::string& line : lines)
        width = std::max(width, LineWidth(line));
    height = static_cast<int>(lines.size()) * screen.font.height;
    if (width == 0 || height <= 0)
        return false;
    // Rounds up to a multiple of 4, so 5 becomes 8. The extra columns stay without ink, but
    // callers get the rounded width, which also affects centring.
    width = (width + 3) / 4 * 4;
    mask.assign(static_cast<std::size_t>(width) * height, 0);
    const int h = screen.font.height;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        int x = 0;
        for (const char ch : lines[l]) {
            const auto c = static_cast<unsigned char>(ch);
            const int w = screen.font.widths[c];
            const std::vector<std::uint8_t>& glyph = screen.font.glyphs[c];
            // A glyph is stored row by row, one byte per pixel, and must cover its full width and
            // height, as the loops below read that many bytes. Characters of width 0 need no
            // glyph.
            if (w > 0 && glyph.size() < static_cast<std::size_t>(w) * h)
                QuitWithMessage("ConvertTextToFont: character " + std::to_string(c) +
                                " has no glyph");
            for (int gy = 0; gy < h; ++gy)
                for (int gx = 0; gx < w; ++gx)
                    if (glyph[static_cast<std::size_t>(gy) * w + gx] != 0)
                        mask[(l * h + gy) * width + x + gx] = 1;
            x += w;
        }
    }
    return true;
}

// The screen saved on the device, and put back.
// Reads one key for the prompts: the scan code of a key that went down in
// this poll, 0 for none, or -1 when the prompt must end at once (the program
// is asked to end, or a played file has run out): as Esc then.
int ReadKey() {
    // The negative result must be tested before the key is used: callers treat it as a cancel, and
    // LineInput uses the key as an index.
    if (!PollWait())
        return -1;
    return Input().LastKey;
}

} // namespace

// The result has one line more than there are separators, so an empty text gives one empty line
// and a text ending in a separator gives an empty last line. TextHeight counts those lines too.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find("\r\n", start);
        if (at == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
}

// The caller owns the copy. The prompts take one before their loop and put it back on each pass,
// so that the text of the previous pass is wiped out.
std::unique_ptr<ImageSurface> SaveScreen() { return CopyBackBuffer(); }

void RestoreScreen(const std::unique_ptr<ImageSurface>& saved) {
    if (saved)
        CopyRects(*saved, {0, 0, saved->Width(), saved->Height()}, 0, 0);
}

void SetScreenSource(GraphicsSource* source, const ScreenRoles& roles) {
    screen.source = source;
    screen.roles = roles;
}

GraphicsSource* ScreenSource() { return screen.source; }
const ScreenRoles& Roles() { return screen.roles; }

// Takes the 256 colours as they are now. Picture surfaces are made from such a copy and have to be
// rebuilt to show another palette.
PaletteColours CurrentPaletteColours() {
    PaletteColours colours{};
    for (int i = 0; i < 256; ++i)
        colours[static_cast<std::size_t>(i)] = PaletteColour(i);
    return colours;
}

// Does nothing when the surface exists, even if the palette has changed since. To force a reload,
// reset the entry's Surface first, as DrawFullScreenPicture does.
void CachePicture(int chunk, bool tile8) {
    PictureEntry* entry = Picture(chunk);
    if (entry == nullptr || entry->Surface)
        return;
    IndexedImage image;
    const bool ok = screen.source != nullptr && (tile8 ? screen.source->LoadTileAtlas(chunk, image)
                                                       : screen.source->LoadPicture(chunk, image));
    // A missing source, a failed load and an image with too few pixels all end here, before the
    // pixels are read below.
    if (!ok || image.pixels.size() < static_cast<std::size_t>(image.width) * image.height)
        QuitWithMessage("Error caching VGAGRAPH: " + std::to_string(chunk));
    // The message box fill is taken from the picture itself: the top-left pixel of the last 8-wide
    // tile in the atlas's first row. In an atlas 64 wide that is pixel 56.
    if (tile8 && image.width >= 8)
        screen.messageFillColour = image.pixels[static_cast<std::size_t>(image.width - 8)];
    MakePictureSurface(*entry, image.pixels, 0, 0, image.width, image.height, false,
                       CurrentPaletteColours(), CurrentPaletteChunk());
}

// The table is sized before anything is cached, because CachePicture needs an entry to fill.
// Negative roles mean no picture, and the death-cam chunk is skipped.
void CachePictures(const std::vector<int>& pictureRoles, int compassChunk, bool catacomb3d,
                   int deathCamChunk) {
    const int first = screen.source != nullptr ? screen.source->FirstPictureChunk() : 0;
    SizePictureTable(first, screen.roles.tile8Chunk);
    for (const int chunk : pictureRoles) {
        if (chunk < 0 || chunk == deathCamChunk)
            continue;
        if (chunk == screen.roles.tile8Chunk) {
            CachePicture(chunk, true);
        } else if (chunk == compassChunk && catacomb3d) {
            // The compass is 16 consecutive chunks, of which the role list names only the first.
            for (int i = 0; i < 16; ++i)
                CachePicture(chunk + i, false);
        } else {
            CachePicture(chunk, false);
        }
    }
    // The status bar sits centred on the bottom edge and the side bar against the right edge.
    // SetupViewportsFromPictures reads these positions back, so it must run after this.
    if (PictureEntry* bar = Picture(screen.roles.statusBarChunk))
        PlacePicture(screen.roles.statusBarChunk, (ScreenWidth() - bar->Width) / 2,
                     ScreenHeight() - bar->Height);
    if (screen.roles.sideBarChunk > 0)
        if (PictureEntry* side = Picture(screen.roles.sideBarChunk))
            PlacePicture(screen.roles.sideBarChunk, ScreenWidth() - side->Width, 0);
}

// The 3D view gets what the bars leave: the width up to the side bar and the height down to the
// status bar. Without a bar the screen's own edge is used.
void SetupViewportsFromPictures() {
    int width = ScreenWidth();
    if (const PictureEntry* side = Picture(screen.roles.sideBarChunk);
        side != nullptr && screen.roles.sideBarChunk >= 0)
        width = side->DestRect.left;
    int statusTop = ScreenHeight();
    if (const PictureEntry* bar = Picture(screen.roles.statusBarChunk))
        statusTop = bar->DestRect.top;
    SetupViewports(width, statusTop);
}

int MessageFillColour() { return screen.messageFillColour; }
bool FadedOut() { return screen.fadedOut; }
void MarkFadedOut() { screen.fadedOut = true; }
bool FadeRunning() { return screen.fadeRunning; }

// While the screen is faded out the frame is finished but not presented, so a new screen can be
// drawn out of sight and then shown by VL_FadeIn.
void ShowScreen() {
    BeginScene();
    EndScene();
    if (!screen.fadedOut)
        Present();
}

// Without a source, or when the chunk has no font, the previous font stays in use.
void SetFont(int fontChunk) {
    if (screen.source == nullptr)
        return;
    if (const FontRecord* font = screen.source->Font(fontChunk))
        screen.font = *font;
}

void SetCurrentFont(const FontRecord& font) { screen.font = font; }
const FontRecord& CurrentFont() { return screen.font; }

int TextWidth(const std::string& text) {
    int width = 0;
    for (const std::string& line : SplitLines(text))
        width = std::max(width, LineWidth(line));
    return width;
}

int TextHeight(const std::string& text) {
    return screen.font.height * static_cast<int>(SplitLines(text).size());
}

bool MakeTextInk(const std::string& text, TextInk& ink) {
    return !text.empty() && RenderTextMask(NewlinesToCrLf(text), ink.mask, ink.width, ink.height);
}

// Here x, y and the ink size are in design units, while the origin and the clip are in screen
// pixels.
void DrawTextInk(const TextInk& ink, int colour, int originLeft, int originTop, int x, int y,
                 const ScreenRect& clip) {
    const int w = ink.width;
    const int h = ink.height;
    const ScreenRect target{originLeft + ScaleX(x), originTop + ScaleY(y),
                            originLeft + ScaleX(x + w), originTop + ScaleY(y + h)};
    // Cell (i, j) covers the screen from ScaleX(i) and ScaleY(j) past the
    // target's corner up to the next cell's, any scale, within the target
    // and the clip. The device draws the mask through these maps.
    const int left = std::max(clip.left, target.left);
    const int top = std::max(clip.top, target.top);
    // ScaleX(x + w) - ScaleX(x) can differ from ScaleX(w) when scaling rounds, so the nearer edge
    // wins. That keeps the draw inside both the target and the range the cell maps cover.
    const int right = std::min({clip.right, target.right, target.left + ScaleX(w)});
    const int bottom = std::min({clip.bottom, target.bottom, target.top + ScaleY(h)});
    if (right <= left || bottom <= top)
        return;
    // Gives the mask cell behind each screen pixel. At a scale of 2, pixels 0 and 1 show cell 0
    // and pixels 2 and 3 show cell 1. The inner loop may step over several cells, which happens
    // when scaling down or when clipping makes the range start past 0.
    const auto cellsOf = [](int from, int to, int cells, auto scale) {
        std::vector<int> map(static_cast<std::size_t>(to - from));
        int cell = 0;
        for (int k = from; k < to; ++k) {
            while (cell + 1 < cells && scale(cell + 1) <= k)
                ++cell;
            map[static_cast<std::size_t>(k - from)] = cell;
        }
        return map;
    };
    const std::vector<int> columns = cellsOf(left - target.left, right - target.left, w, ScaleX);
    const std::vector<int> rows = cellsOf(top - target.top, bottom - target.top, h, ScaleY);
    // The colour index is looked up only now, so the same ink can be drawn again in another colour
    // or under another palette.
    FillInkCells(ink.mask, w, h, columns, rows, left, top, PaletteColour(colour));
}

void DrawString(const std::string& text, int colour, int x, int y, int& width, int& height,
                bool centred) {
    TextInk ink;
    // When there is nothing to draw, width and height keep the values the caller gave them.
    if (!MakeTextInk(text, ink))
        return;
    width = ink.width;
    height = ink.height;
    // Centring replaces the x passed in: ink 100 wide starts at 110 of 320.
    if (centred)
        x = (320 - ink.width) / 2;
    DrawTextInk(ink, colour, 0, 0, x, y, {0, 0, ScreenWidth(), ScreenHeight()});
}

void DrawString(const std::string& text, int colour, int x, int y, bool centred) {
    int w = 0;
    int h = 0;
    DrawString(text, colour, x, y, w, h, centred);
}

// Each line is drawn by itself so that each is centred on its own width. Drawn as one text, only
// the widest line would decide the position. Empty lines still take up their height.
void DrawCentredLines(const std::string& text, int colour, int y) {
    const std::vector<std::string> lines = SplitLines(NewlinesToCrLf(text));
    for (std::size_t k = 0; k < lines.size(); ++k)
        DrawString(lines[k], colour, 0, y + static_cast<int>(k) * screen.font.height, true);
}

void DrawPicture(int chunk, int x, int y) {
    if (chunk == -1)
        return;
    CachePicture(chunk, false);
    if (Picture(chunk) == nullptr)
        return;
    // Placing comes after caching and before copying, as CopyPicture is given only the entry and
    // takes the position from it.
    PlacePicture(chunk, ScaleX(x), ScaleY(y));
    CopyPicture(*Picture(chunk));
}

void DrawFullScreenPicture(int chunk, int paletteChunk) {
    if (chunk == -1) {
        // The clear is meant for the whole screen, so the viewport is widened for it and then put
        // back for the caller.
        const Viewport saved = CurrentViewport();
        SetViewport(FullViewPort());
        Clear(nullptr, PaletteColour(screen.roles.backgroundColour));
        SetViewport(saved);
        return;
    }
    PictureEntry* entry = Picture(chunk);
    if (entry == nullptr)
        return;
    // A picture made under another palette is dropped and the wanted palette made current first,
    // so that CachePicture below rebuilds it in the right colours. If the palette bytes can't be
    // loaded, the current palette stays.
    if (entry->PaletteChunk != paletteChunk) {
        entry->Surface.reset();
        if (paletteChunk == -1) {
            InitGamePalette();
        } else {
            std::vector<std::uint8_t> bytes;
            if (screen.source != nullptr && screen.source->LoadPaletteBytes(paletteChunk, bytes))
                LoadPaletteChunk(paletteChunk, bytes);
        }
    }
    CachePicture(chunk, false);
    CopyPicture(*entry);
    if (entry->SourceHeight < 200) {
        // The lower part of the screen is the next chunk.
        if (PictureEntry* lower = Picture(chunk + 1)) {
            // The lower half must be in the same colours as the upper one. It is placed at
            // entry->Height, the scaled height, while the test above uses the unscaled source
            // height.
            if (lower->PaletteChunk != CurrentPaletteChunk())
                lower->Surface.reset();
            CachePicture(chunk + 1, false);
            PlacePicture(chunk + 1, 0, entry->Height);
            CopyPicture(*lower);
        }
    }
    // The picture's own palette was needed only while its surfaces were made; colours looked up
    // after this come from the game palette again.
    if (CurrentPaletteChunk() != -1)
        InitGamePalette();
}

void DrawTile8(int tile, int x, int y) {
    const int chunk = screen.roles.tile8Chunk;
    CachePicture(chunk, true);
    const PictureEntry* atlas = Picture(chunk);
    if (atlas == nullptr || !atlas->Surface || ScaleX(8) <= 0)
        return;
    // Tiles are numbered row by row through the atlas. With 8 to a row, tile 10 is column 2 of row
    // 1, which at a scale of 2 starts at pixel (32, 16).
    const int perRow = atlas->Width / ScaleX(8);
    if (perRow <= 0)
        return;
    const int left = ScaleX(x);
    const int top = ScaleY(y);
    const int sx = ScaleX(8) * (tile % perRow);
    const int sy = ScaleY(8) * (tile / perRow);
    // The size is the distance between the scaled edges rather than ScaleX(8), so that
    // neighbouring tiles meet without a gap or overlap at uneven scales.
    CopyRects(*atlas->Surface,
              {sx, sy, sx + (ScaleX(x + 8) - left), sy + (ScaleY(y + 8) - top)}, left, top);
}

void DrawBar(int x, int y, int width, int height, int fill, int border) {
    // The width is rounded up to a multiple of 4, so a bar asked for at 13 is 16 wide. A border of
    // -1 means the fill colour.
    width = (width + 3) / 4 * 4;
    if (border == -1)
        border = fill;
    if (width <= 0 || height <= 0)
        return;
    // Two filled rectangles, the inside over the border: the screen pixels
    // a bar picture scaled from the design space would show, with nothing
    // made or uploaded each time a bar is drawn.
    const int left = ScaleX(x);
    const int top = ScaleY(y);
    const std::vector<int> columns = ScaleIndices(width, ScaleX(width));
    const std::vector<int> rows = ScaleIndices(height, ScaleY(height));
    // The maps give the design column or row shown by each screen pixel, in rising order, so the
    // search finds the first pixel past the border. At a scale of 2 a bar 8 wide has columns
    // 0,0,1,1 up to 7,7, and the inside runs from pixel 2 up to, but not including, 14.
    const auto firstShowing = [](const std::vector<int>& map, int index) {
        return static_cast<int>(std::lower_bound(map.begin(), map.end(), index) - map.begin());
    };
    const ScreenRect outer{left, top, left + static_cast<int>(columns.size()),
                           top + static_cast<int>(rows.size())};
    const ScreenRect inner{left + firstShowing(columns, 1), top + firstShowing(rows, 1),
                           left + firstShowing(columns, width - 1),
                           top + firstShowing(rows, height - 1)};
    FillRects({&outer, 1}, PaletteColour(border));
    // A bar only 1 or 2 units high has no inside and shows the border colour alone.
    if (inner.Width() > 0 && inner.Height() > 0)
        FillRects({&inner, 1}, PaletteColour(fill));
}

void DrawMessageBox(const std::string& text, int extra, int& inputX, int& inputY) {
    SetFont(screen.roles.endArtFont);
    const int textWidth = TextWidth(text);
    const int textHeight = TextHeight(text);
    // Rounds the content up to whole 8-unit tiles and adds one tile for each side: text 50 wide
    // gives 56 + 16 = 72.
    const int w = (textWidth + extra + 7) / 8 * 8 + 16;
    const int h = (textHeight + 7) / 8 * 8 + 16;
    int cx = 0;
    int cy = 0;
    ViewCentre320(cx, cy);
    const int x0 = cx - w / 2;
    const int y0 = cy - h / 2;
    // The EGA atlas has a tile for the box's inside at number 4, which moves the later border
    // tiles up by one. On other sets the inside is a bar in the fill colour.
    const bool ega = screen.source != nullptr && screen.source->EgaDataSet();
    const int right = ega ? 5 : 4;
    const int bottomLeft = ega ? 6 : 5;
    const int bottom = ega ? 7 : 6;
    const int bottomRight = ega ? 8 : 7;
    DrawTile8(0, x0, y0);
    DrawTile8(2, x0 + w - 8, y0);
    DrawTile8(bottomLeft, x0, y0 + h - 8);
    DrawTile8(bottomRight, x0 + w - 8, y0 + h - 8);
    // The corners are already drawn, so the edges run from the second tile to the last but one: in
    // a box 72 wide, 7 tiles between the corners at 0 and 64.
    for (int x = x0 + 8; x <= x0 + w - 16; x += 8) {
        DrawTile8(1, x, y0);
        DrawTile8(bottom, x, y0 + h - 8);
    }
    for (int y = y0 + 8; y <= y0 + h - 16; y += 8) {
        DrawTile8(3, x0, y);
        DrawTile8(right, x0 + w - 8, y);
    }
    if (ega) {
        for (int y = y0 + 8; y <= y0 + h - 16; y += 8)
            for (int x = x0 + 8; x <= x0 + w - 16; x += 8)
                DrawTile8(4, x, y);
    } else {
        DrawBar(x0 + 8, y0 + 8, w - 16, h - 16, screen.messageFillColour, -1);
    }
    DrawString(text, 0, cx - (extra + textWidth) / 2, cy - textHeight / 2, false);
    ShowScreen();
    // Text and input space are centred together, so the input starts where the text ends. With
    // text 50 wide and extra 20, the text starts at cx - 35 and the input at cx + 15, level with
    // the last line.
    inputX = cx + (extra + textWidth) / 2 - extra;
    inputY = cy + textHeight / 2 - screen.font.height;
}

std::string PromptInput(const std::string& text, int maxCharacters) {
    const int extra = TextWidth(" " + std::string(static_cast<std::size_t>(std::max(0, maxCharacters)), '0'));
    int ix = 0;
    int iy = 0;
    DrawMessageBox(text, extra, ix, iy);
    ix += TextWidth(" ");
    ShowScreen();
    // Saved after the box is drawn but before any answer, so each pass can draw the shorter or
    // longer answer on a fresh box.
    const std::unique_ptr<ImageSurface> saved = SaveScreen();
    ClearKeys();
    std::string answer;
    while (true) {
        RestoreScreen(saved);
        DrawString(answer, 0, ix, iy, false);
        ShowScreen();
        const int key = ReadKey();
        // An interrupted prompt and code 1 both return an empty string, which the caller can't
        // tell from an empty answer accepted with code 28.
        if (key < 0)
            return {};
        if (key == 0)
            continue;
        if (key == 1)
            return {};
        if (key == 14) {
            if (!answer.empty())
                answer.pop_back();
            continue;
        }
        if (key == 28)
            return answer;
        const char c = KeyToChar(key);
        if (c != 0 && static_cast<int>(answer.size()) < maxCharacters)
            answer += c;
    }
}

// Returns true and writes out only when the text is accepted with code 28; on a cancel, out is
// untouched. A limit of 0 for maxCharacters or maxWidth means no limit.
bool LineInput(int x, int y, std::string& out, const std::string& initial, bool escapeAllowed,
               int maxCharacters, int maxWidth, int colour) {
    ShowScreen();
    const std::unique_ptr<ImageSurface> saved = SaveScreen();
    std::string text = initial;
    std::size_t cursor = text.size();
    bool done = false;
    bool confirmed = false;
    Clock& clock = *Services().clock;
    std::int32_t blinkStart = clock.TickCount();
    while (!done) {
        RestoreScreen(saved);
        DrawString(text, colour, x, y, false);
        // The cursor shows for the first 500 ms after blinkStart and hides for the next 500. Each
        // key restarts the count, so the cursor is visible right after typing.
        const bool visible = ((clock.TickCount() - blinkStart) / 500) % 2 == 0;
        if (visible)
            DrawString("_", colour, x + TextWidth(text.substr(0, cursor)), y, false);
        ShowScreen();
        const int key = ReadKey();
        // Ends the input unconfirmed even when escapeAllowed is false, so that a program asked to
        // end is not held up here.
        if (key < 0)
            break;
        if (key == 0)
            continue;
        // No key repeat: wait for the release, shift keys excepted.
        if (key != 42 && key != 54)
            while (Input().KeyDown[key] && PollWait()) {
            }
        switch (key) {
        case 1:
            if (escapeAllowed)
                done = true;
            break;
        case 14:
            if (cursor > 0) {
                text.erase(cursor - 1, 1);
                --cursor;
            }
            break;
        case 28:
            out = text;
            done = true;
            confirmed = true;
            break;
        case 199:
            cursor = 0;
            break;
        case 203:
            if (cursor > 0)
                --cursor;
            break;
        case 205:
            if (cursor < text.size())
                ++cursor;
            break;
        case 207:
            cursor = text.size();
            break;
        case 211:
            if (cursor < text.size())
                text.erase(cursor, 1);
            break;
        case 76:
        case 200:
        case 201:
        case 208:
        case 209:
        case 210:
            break;
        default: {
            const char c = KeyToChar(key);
            // The width is tested before the new character goes in, so the text can end up wider
            // than maxWidth by part of one character.
            const bool tooWide = maxWidth != 0 && TextWidth(text) >= maxWidth;
            const bool tooLong =
                maxCharacters != 0 && static_cast<int>(text.size()) >= maxCharacters;
            if (c != 0 && !tooWide && !tooLong) {
                text.insert(cursor, 1, c);
                ++cursor;
            }
            break;
        }
        }
        if (key != 0)
            blinkStart = clock.TickCount();
    }
    // Removes the cursor. Accepted text is drawn once more to stay on the screen; after a cancel
    // the screen looks as it did before the input.
    RestoreScreen(saved);
    if (confirmed)
        DrawString(text, colour, x, y, false);
    ShowScreen();
    return confirmed;
}

// Only f is single precision; the products are exact, as a float product
// would round e.g. (1/143) x -143 to -1 before the truncation.
std::uint8_t FadeOutValue(int v, int target, float f) {
    // Truncation goes towards zero, so a value never runs ahead of the fade: 255 towards 0 at f =
    // 0.25 moves by 63, not 64, and gives 192.
    return static_cast<std::uint8_t>(
        v + static_cast<int>(std::trunc(static_cast<double>(f) * (target - v))));
}

std::uint8_t FadeInValue(int v, float f) {
    return static_cast<std::uint8_t>(std::nearbyint(static_cast<double>(f) * v));
}

// The fades leave the back buffer alone while they run: each frame is
// presented through the fade's tables, so no pixel passes through memory.
void VL_FadeOut(int c0, int c1, int c2, int tics) {
    Clock& clock = *Services().clock;
    // A tic is a seventieth of a second, so 30 tics last 429 ms. With a duration of 0 the loop is
    // skipped, and with it the division by the duration.
    const auto duration = static_cast<std::int32_t>(std::nearbyint(tics * 14.285714));
    const std::int32_t start = clock.TickCount();
    FrameClock().CurrentReading = start;
    screen.fadeRunning = true;
    FadeTables tables{};
    // The order is low byte first: the closing colour below puts c0 in the blue byte, c1 in green
    // and c2 in red.
    const int targets[3] = {c0, c1, c2};
    while (FrameClock().CurrentReading - start < duration) {
        ProcessWindowEvents();
        const float f = static_cast<float>(FrameClock().CurrentReading - start) /
                        static_cast<float>(duration);
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                tables[c][v] = FadeOutValue(v, targets[c], f);
        SetPresentFade(tables, {FadeFormula::Kind::Towards, f, {c0, c1, c2}});
        ShowScreen();
        FrameClock().CurrentReading = clock.TickCount();
    }
    // The screen ends in the fade's colour, and so does the back buffer
    // that the next screen is drawn over.
    ClearPresentFadeTo((static_cast<std::uint32_t>(c2 & 0xFF) << 16) |
                       (static_cast<std::uint32_t>(c1 & 0xFF) << 8) |
                       static_cast<std::uint32_t>(c0 & 0xFF));
    // Must come before fadedOut is set, or ShowScreen would no longer present and the last fade
    // step would stay visible instead of the full colour.
    ShowScreen();
    screen.fadeRunning = false;
    screen.fadedOut = true;
}

void VL_FadeOutBlack() { VL_FadeOut(0, 0, 0, 30); }

void VL_FadeIn(int tics) {
    if (!screen.fadedOut)
        return;
    // Cleared before the loop because ShowScreen presents nothing while it is set. A call when the
    // screen is not faded out returns above without any delay.
    screen.fadedOut = false;
    Clock& clock = *Services().clock;
    const auto duration = static_cast<std::int32_t>(std::nearbyint(tics * 14.285714));
    const std::int32_t start = clock.TickCount();
    FrameClock().CurrentReading = start;
    screen.fadeRunning = true;
    FadeTables tables{};
    while (FrameClock().CurrentReading - start < duration) {
        ProcessWindowEvents();
        const float f =
            static_cast<float>(FrameClock().CurrentReading - start) / static_cast<float>(duration);
        // Fading in always rises from black, whatever colour the fade-out ended in, so one table
        // serves all three channels. Halfway, 200 is shown as 100.
        for (int v = 0; v < 256; ++v)
            tables[0][v] = FadeInValue(v, f);
        tables[1] = tables[0];
        tables[2] = tables[0];
        SetPresentFade(tables, {FadeFormula::Kind::Up, f, {}});
        ShowScreen();
        FrameClock().CurrentReading = clock.TickCount();
    }
    // The loop ends before f reaches 1: the screen as drawn.
    ClearPresentFade();
    screen.fadeRunning = false;
    ShowScreen();
}

void VL_FadeInDefault() { VL_FadeIn(30); }

void WaitForKey(bool redraw) {
    if (redraw)
        WaitForKeyWith([] { ShowScreen(); });
    else
        WaitForKeyWith({});
}

} // namespace velmora
