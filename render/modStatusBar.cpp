/*
 * Keeps the status bar and the side bar as lists of pictures and texts and copies them onto the
 * back buffer when asked. The drawing functions read the player's state from the world set by
 * SetStatusBarGame, turn it into items at design positions, and add those to a canvas, where a
 * newer item replaces the ones it hides. Each addition also sets a redraw counter to 2, and every
 * CopyStatusCanvases call that copies a bar uses up one. A game and world must be set and the bar
 * pictures loaded first, since without them the drawing functions mostly return without effect.
 * The status bar tracks which part has changed, while the side bar is copied whole.
 */
#include "render/modStatusBar.h"

#include "core/modGlobal.h"
#include "platform/modSurfaces.h"
#include "render/modScreen.h"
#include "world/Definitions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace velmora {

namespace {

// One picture or text in a canvas, at its design position within the bar.
struct CanvasItem {
    int chunk = -1; // -1: a text
    int x = 0;
    int y = 0;
    int width = 0; // design units
    int height = 0;
    ScreenRect source; // of the picture's surface, in screen pixels
    // A text: its ink in the bar's font and its palette colour.
    std::string text;
    int colour = 0;
    std::shared_ptr<const TextInk> ink;
};

// Builds an item whose width and height are in design units while source is in screen pixels.
// Covers works with the former, CopyItem and ItemPlace with the latter, so the two must describe
// the same part of the picture.
CanvasItem PictureItem(int chunk, int x, int y, int width, int height, const ScreenRect& source) {
    CanvasItem item;
    item.chunk = chunk;
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = height;
    item.source = source;
    return item;
}

// What a canvas shows over its picture, oldest first; an item hidden whole
// by a later one is dropped, so the list keeps one entry per place however
// often the place changed.
using Canvas = std::vector<CanvasItem>;

// What of the status bar a copy covers: the places of the pictures drawn
// since the copy before last, or the whole bar (until it was first copied
// whole, and for two copies after a text, a request for the whole bar or a
// counter set from outside).
struct BarChange {
    bool shown = false;   // copied whole since the game was set
    int wholeCopies = 0;  // copies of the whole bar still owed
    ScreenRect fresh{};   // places drawn since the last copy, in screen
    ScreenRect copied{};  // pixels from the bar's top-left corner; copied once
    std::int32_t redraw = 0; // the counter as this module last left it
};

struct BarState {
    // Both pointers are borrowed: they must stay valid until SetStatusBarGame replaces them,
    // because the drawing functions read them anew on each call.
    const GameDefinition* game = nullptr;
    World* world = nullptr;
    StatusBarState status;
    Canvas canvas;     // the status bar's
    Canvas sideCanvas; // the side bar's
    BarChange change;  // the status bar's
};

BarState bar;

// Gives -1 without a game, the same value as for a picture that does not exist, so callers need
// only test for a negative chunk.
int Role(PictureRole role) {
    return bar.game != nullptr ? bar.game->PictureRoles[role] : -1;
}

// Accepts only a picture that is loaded and has a size. BarPicture and SidePicture pass its
// nullptr on, and that is what makes the drawing functions skip a bar that is not there.
const PictureEntry* CanvasPicture(int chunk) {
    const PictureEntry* entry = chunk >= 0 ? Picture(chunk) : nullptr;
    return entry != nullptr && entry->Surface && entry->Width > 0 ? entry : nullptr;
}

const PictureEntry* BarPicture() {
    return CanvasPicture(Roles().statusBarChunk);
}

// Placed at the right edge only when its chunk is above 0.
const PictureEntry* SidePicture() {
    return Roles().sideBarChunk > 0 ? CanvasPicture(Roles().sideBarChunk) : nullptr;
}

// A picture hides whatever lies wholly under it; a text inks only its own
// cells, so it hides only the same text drawn in the same colour and place.
bool Covers(const CanvasItem& top, const CanvasItem& under) {
    if (top.chunk < 0)
        return under.chunk < 0 && top.text == under.text && top.colour == under.colour &&
               top.x == under.x && top.y == under.y;
    // Equal edges count as covered, so a picture drawn again at the same place and size replaces
    // its predecessor. The test is on rectangles alone, so a text lying inside the picture's
    // rectangle is dropped as well.
    return top.x <= under.x && top.y <= under.y && top.x + top.width >= under.x + under.width &&
           top.y + top.height >= under.y + under.height;
}

// Copies one item onto the back buffer inside clip, a part of the bar's
// rectangle.
void CopyItem(const CanvasItem& item, const ScreenRect& barRect, const ScreenRect& clip) {
    if (item.chunk < 0) {
        if (item.ink)
            DrawTextInk(*item.ink, item.colour, barRect.left, barRect.top, item.x, item.y, clip);
        return;
    }
    const PictureEntry* entry = Picture(item.chunk);
    if (entry == nullptr || !entry->Surface)
        return;
    const int x = barRect.left + ScaleX(item.x);
    const int y = barRect.top + ScaleY(item.y);
    // The item is cut to clip, and the source rectangle is moved by the same amount. With x = 100
    // and clip.left = 110, the copy starts at 110 and reads from 10 pixels further right in the
    // surface.
    const int left = std::max(x, clip.left);
    const int top = std::max(y, clip.top);
    const int right = std::min(clip.right, x + item.source.right - item.source.left);
    const int bottom = std::min(clip.bottom, y + item.source.bottom - item.source.top);
    if (right <= left || bottom <= top)
        return;
    CopyRects(*entry->Surface,
              {item.source.left + left - x, item.source.top + top - y,
               item.source.left + right - x, item.source.top + bottom - y},
              left, top);
}

// Returns nullptr for a weapon number outside the game's list, so that callers may use the result
// without checking the index.
const WeaponDef* CurrentWeapon() {
    if (bar.game == nullptr || bar.world == nullptr)
        return nullptr;
    const int weapon = bar.world->player.CurrentWeapon;
    if (weapon < 0 || weapon >= static_cast<int>(bar.game->Weapons.size()))
        return nullptr;
    return &bar.game->Weapons[static_cast<std::size_t>(weapon)];
}

// With no game set the normal layout is assumed, which lets the drawing functions branch on the
// type without a null test.
int GameType() {
    return bar.game != nullptr ? bar.game->GameType : gt_normal;
}

} // namespace

void SetStatusBarGame(const GameDefinition* game, World* world) {
    bar.game = game;
    bar.world = world;
    // The items name chunks of the previous game, so both lists are emptied. Resetting change
    // clears shown, which makes the next copy of the status bar a whole one.
    bar.canvas.clear();
    bar.sideCanvas.clear();
    bar.change = {};
    bar.status = {};
}

// Callers may change the counters through this reference. For StatusRedraw, a value other than the
// one kept in BarChange is taken as a request from outside.
StatusBarState& StatusBar() {
    return bar.status;
}

namespace {

void AddTo(Canvas& canvas, const CanvasItem& item) {
    // Hidden items are removed before the new one is appended, as the new item would otherwise
    // match itself. Appending puts it on top, because the copy runs from front to back.
    std::erase_if(canvas, [&](const CanvasItem& under) { return Covers(item, under); });
    canvas.push_back(item);
}

// Where a picture item lands, from the bar's top-left corner, as CopyItem
// copies it.
ScreenRect ItemPlace(const CanvasItem& item) {
    const int left = ScaleX(item.x);
    const int top = ScaleY(item.y);
    return {left, top, left + item.source.right - item.source.left,
            top + item.source.bottom - item.source.top};
}

// The smallest rectangle around both, with an empty a simply giving b, so a sum can start from an
// empty rectangle. It may take in pixels that belong to neither: {0, 0, 8, 8} and {16, 0, 24, 8}
// give {0, 0, 24, 8}.
ScreenRect Union(const ScreenRect& a, const ScreenRect& b) {
    if (a.Width() <= 0 || a.Height() <= 0)
        return b;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// change.redraw is set along with the counter. If they differed, the next AddCanvasItem or copy
// would take this request for one made from outside.
void RedrawWholeBar() {
    bar.status.StatusRedraw = 2;
    bar.change.wholeCopies = 2;
    bar.change.redraw = 2;
}

// The item and those it hides mark their places for the next two copies.
void AddCanvasItem(const CanvasItem& item) {
    BarChange& change = bar.change;
    // The counter must be compared before it is set to 2 below, or a request made from outside
    // would be lost.
    bool whole = item.chunk < 0 || bar.status.StatusRedraw != change.redraw;
    ScreenRect places = item.chunk < 0 ? ScreenRect{} : ItemPlace(item);
    // The places of the items about to be dropped are gathered while they are still in the list,
    // so this loop has to run before AddTo. A hidden text has no picture rectangle to mark, hence
    // the whole bar is asked for instead.
    for (const CanvasItem& under : bar.canvas) {
        if (!Covers(item, under))
            continue;
        whole = whole || under.chunk < 0;
        places = Union(places, ItemPlace(under));
    }
    change.fresh = Union(change.fresh, places);
    if (whole)
        change.wholeCopies = 2;
    AddTo(bar.canvas, item);
    bar.status.StatusRedraw = 2;
    change.redraw = 2;
}

// Texts of the bars are drawn in the message boxes' font, whichever font the
// last screen left current.
std::shared_ptr<const TextInk> BarTextInk(const std::string& text) {
    // A copy, not a reference: SetFont changes the current font, and the copy is what puts the
    // former one back.
    const FontRecord saved = CurrentFont();
    SetFont(Roles().endArtFont);
    auto ink = std::make_shared<TextInk>();
    const bool drawn = MakeTextInk(text, *ink);
    SetCurrentFont(saved);
    return drawn ? ink : nullptr;
}

// DrawString into the status-bar canvas at design (x, y) of the bar; with
// centre >= 0 the text is centred on that x instead.
void DrawStatusString(const std::string& text, int colour, int x, int y, int centre = -1) {
    if (BarPicture() == nullptr)
        return;
    std::shared_ptr<const TextInk> ink = BarTextInk(text);
    if (!ink)
        return;
    // The ink's width is a multiple of 4, so half of it is a whole number: a text 96 wide centred
    // on 155 starts at 107. This has to be done before the ink is moved into the item.
    if (centre >= 0)
        x = centre - ink->width / 2;
    CanvasItem item;
    item.x = x;
    item.y = y;
    item.width = ink->width;
    item.height = ink->height;
    item.text = text;
    item.colour = colour;
    item.ink = std::move(ink);
    AddCanvasItem(item);
}

// The rows of a picture from design row sourceTop on, at most rows of them
// (-1: to its bottom), into the side-bar canvas at (x, y).
void DrawSidePicRows(int chunk, int x, int y, int sourceTop, int rows) {
    if (chunk < 0 || SidePicture() == nullptr)
        return;
    // The side bar itself is the canvas.
    if (chunk == Roles().sideBarChunk) {
        bar.status.SideRedraw = 2;
        return;
    }
    CachePicture(chunk, false);
    const PictureEntry* entry = Picture(chunk);
    if (entry == nullptr)
        return;
    sourceTop = std::max(0, sourceTop);
    // top and bottom are rows of the surface in screen pixels, height is the same span in design
    // units. Both are cut to the picture, so asking for more rows than it has gives those that
    // exist, and an empty span adds no item.
    const int top = std::min(entry->Height, ScaleY(sourceTop));
    int bottom = entry->Height;
    int height = entry->SourceHeight - sourceTop;
    if (rows >= 0) {
        bottom = std::min(bottom, top + ScaleY(rows));
        height = std::min(height, rows);
    }
    if (bottom > top)
        AddTo(bar.sideCanvas,
              PictureItem(chunk, x, y, entry->SourceWidth, height, {0, top, entry->Width, bottom}));
    bar.status.SideRedraw = 2;
}

int SourceWidth(int chunk) {
    const PictureEntry* entry = chunk >= 0 ? Picture(chunk) : nullptr;
    return entry != nullptr ? entry->SourceWidth : 0;
}

int SourceHeight(int chunk) {
    const PictureEntry* entry = chunk >= 0 ? Picture(chunk) : nullptr;
    return entry != nullptr ? entry->SourceHeight : 0;
}

// A cached picture's design size (0 x 0 when it cannot be had).
bool CachedSize(int chunk, int& width, int& height) {
    // On failure width and height keep what the caller put in them. DrawHealthBar depends on this
    // for its fallback width.
    if (chunk < 0 || Picture(chunk) == nullptr)
        return false;
    CachePicture(chunk, false);
    width = SourceWidth(chunk);
    height = SourceHeight(chunk);
    return true;
}

// An 8 x 8 tile of the tile atlas, cut as DrawTile8 cuts it.
void DrawStatusTile8(int tile, int x, int y) {
    const int atlas = Roles().tile8Chunk;
    if (atlas < 0 || BarPicture() == nullptr)
        return;
    CachePicture(atlas, true);
    const PictureEntry* entry = Picture(atlas);
    // Both widths are in screen pixels, and the inner maximum prevents a division by zero. If
    // ScaleX(8) is 16 and the atlas is 256 wide, a row holds 16 tiles, so tile 25 is in column 9
    // of row 1 and its left edge is at 144.
    const int perRow = entry != nullptr ? entry->Width / std::max(1, ScaleX(8)) : 0;
    if (perRow <= 0)
        return;
    const int left = ScaleX(8) * (tile % perRow);
    const int top = ScaleY(8) * (tile / perRow);
    // The size is the difference between two scaled edges rather than ScaleX(8), so a tile ends
    // exactly where its neighbour 8 units on begins, however the scaling rounds.
    AddCanvasItem(PictureItem(
        atlas, x, y, 8, 8,
        {left, top, left + ScaleX(x + 8) - ScaleX(x), top + ScaleY(y + 8) - ScaleY(y)}));
}

int Amount(AmountIndex role) {
    return bar.game != nullptr ? bar.game->Amounts[role] : 0;
}

// Catacomb 3-D: a row of tiles, one per unit of the maximum.
void DrawUnitRow(int tile, int count, int maximum, int y) {
    for (int i = 0; i < maximum; ++i)
        DrawStatusTile8(i < count ? tile : 9, 56 + 8 * i, y);
}

} // namespace

void DrawStatusPic(int chunk, int x, int y) {
    if (chunk < 0 || BarPicture() == nullptr)
        return;
    // The bar's own picture is the ground of the canvas and must not become an item: it would
    // cover the items lying on it and so remove them. It only asks for a whole copy.
    if (chunk != Roles().statusBarChunk) {
        CachePicture(chunk, false);
        const PictureEntry* entry = Picture(chunk);
        if (entry == nullptr)
            return;
        AddCanvasItem(PictureItem(chunk, x, y, entry->SourceWidth, entry->SourceHeight,
                                  {0, 0, entry->Width, entry->Height}));
    } else {
        RedrawWholeBar();
    }
}

// Columns are 8 design units wide, so column 17 is x = 136.
void DrawStatusTile(int column, int y, int chunk) {
    DrawStatusPic(chunk, column * 8, y);
}

// Writes exactly width columns, blanks first, so that the digits shown before are replaced. The
// digit pictures follow pt_num0 in order: 7 in three places from column 21 gives blanks at 21 and
// 22 and picture zero + 7 at 23. A number too long keeps its last digits, 1234 becoming 234.
void LatchNumber(int column, int y, int width, std::int32_t number) {
    const int zero = Role(pt_num0);
    if (zero < 0 || width <= 0)
        return;
    // A negative value (health after a killing blow) shows as 0.
    std::string digits = std::to_string(std::max<std::int32_t>(0, number));
    if (static_cast<int>(digits.size()) > width)
        digits = digits.substr(digits.size() - static_cast<std::size_t>(width));
    const int blanks = width - static_cast<int>(digits.size());
    for (int i = 0; i < blanks; ++i)
        DrawStatusTile(column + i, y, Role(pt_blanknum));
    for (std::size_t i = 0; i < digits.size(); ++i)
        DrawStatusTile(column + blanks + static_cast<int>(i), y, zero + (digits[i] - '0'));
}

void DrawSidePic(int chunk, int x, int y, int sourceTop) {
    DrawSidePicRows(chunk, x, y, sourceTop, -1);
}

// Here x is the right edge, unlike in LatchNumber. For 57 with x = 96 and width 3, left is 72:
// tile 9 goes to 72, tile 30 to 80 and tile 32 to 88, ending at 96. A negative width means neither
// padding nor cutting.
void TileNumber(int x, int y, std::int32_t number, int width) {
    // As the latched numbers, a negative value shows as 0.
    std::string digits = std::to_string(std::max<std::int32_t>(0, number));
    if (width >= 0 && static_cast<int>(digits.size()) > width)
        digits = digits.substr(digits.size() - static_cast<std::size_t>(width));
    const int count = std::max(width, static_cast<int>(digits.size()));
    // The last digit's tile ends at x.
    const int left = x - 8 * count;
    const int blanks = count - static_cast<int>(digits.size());
    for (int i = 0; i < blanks; ++i)
        DrawStatusTile8(9, left + 8 * i, y);
    for (std::size_t i = 0; i < digits.size(); ++i)
        DrawStatusTile8(25 + (digits[i] - '0'), left + 8 * (blanks + static_cast<int>(i)), y);
}

int FacePicture(const GameDefinition& game, const World& world, int faceFrame) {
    const Player& player = world.player;
    if (player.Health <= 0) {
        // Attackers are numbered from 1 and index the actors directly, so 0 means there is none. A
        // class without a DeathFace falls through to the common dead face.
        const int attacker = player.LastAttacker;
        if (attacker >= 1 && attacker <= world.actors.Count()) {
            const int cls = world.actors.Actors[static_cast<std::size_t>(attacker)].Class;
            if (cls >= 0 && cls < static_cast<int>(game.Classes.size()) &&
                game.Classes[static_cast<std::size_t>(cls)].DeathFace >= 0)
                return game.Classes[static_cast<std::size_t>(cls)].DeathFace;
        }
        return game.PictureRoles[pt_deadface];
    }
    // The normal game has three frames for every 16 points of health lost: health 50 gives 50 / 16
    // = 3, so pictures first + 9 to first + 11. The other games have one picture per 25 points,
    // here first + 2.
    const int first = game.PictureRoles[pt_firstface];
    if (game.GameType == gt_normal)
        return first + ((100 - player.Health) / 16) * 3 + faceFrame;
    return first + (100 - player.Health) / 25;
}

void DrawFace(int picture) {
    if (bar.game == nullptr || bar.world == nullptr)
        return;
    if (Role(pt_firstface) < 0) {
        DrawHealthBar();
        return;
    }
    // A negative picture asks for the ordinary face and also ends a pickup face that is still
    // waiting for its sound. A given picture leaves PickupSound alone, which ShowPickupFace needs.
    if (picture < 0) {
        bar.status.PickupSound = -1;
        picture = FacePicture(*bar.game, *bar.world, bar.status.FaceFrame);
    }
    if (GameType() == gt_normal)
        DrawStatusTile(17, 4, picture);
    else
        DrawStatusTile(8, 14, picture);
}

void ShowPickupFace(int picture, int sound) {
    bar.status.PickupSound = sound;
    DrawFace(picture);
    // With no time left, the first UpdateFace after the sound has ended chooses an ordinary face
    // at once.
    bar.status.FaceTime = 0;
}

void UpdateFace(int frameMs) {
    StatusBarState& s = bar.status;
    // While the pickup sound plays, the face is held and its time does not run. Without a world or
    // its services the sound cannot be asked about, so the hold ends immediately.
    if (s.PickupSound >= 0) {
        if (bar.world != nullptr && bar.world->services != nullptr &&
            bar.world->services->SoundNumberPlaying(s.PickupSound))
            return;
        s.PickupSound = -1;
    }
    s.FaceTime -= frameMs;
    if (s.FaceTime > 0)
        return;
    // A byte from 0 to 255 gives 0 to 3, and 3 is turned into 1, so frame 1 comes up twice as
    // often as 0 or 2. The next change follows after 250 to 1525 ms.
    s.FaceFrame = RandomByte() / 64;
    if (s.FaceFrame == 3)
        s.FaceFrame = 1;
    s.FaceTime = RandomByte() * 5 + 250;
    DrawFace();
}

void ResetFaceTime() {
    bar.status.FaceTime = 0;
}

void DrawHealth() {
    if (bar.world == nullptr)
        return;
    if (GameType() == gt_catacomb3d)
        DrawHealthBar();
    else if (GameType() == gt_catacombtrilogy)
        TileNumber(96, 57, bar.world->player.Health, 3);
    else
        LatchNumber(21, 16, 3, bar.world->player.Health);
}

void DrawLives() {
    if (bar.world != nullptr)
        LatchNumber(14, 16, 1, bar.world->player.Lives);
}

void DrawLevel() {
    if (bar.world == nullptr)
        return;
    if (GameType() == gt_catacomb3d) {
        std::string& shown = bar.status.ShownLevelText;
        // The old text is painted over in colour 4 before the new one is drawn. In the reverse
        // order the old digits would cut into the new ones wherever they share cells. On the first
        // call shown is empty and adds nothing.
        DrawStatusString(shown, 4, 5, 4);
        shown = std::to_string(bar.world->player.CurrentMap + 1);
        DrawStatusString(shown, 14, 5, 4);
    } else if (GameType() != gt_catacombtrilogy) {
        LatchNumber(2, 16, 2, bar.world->player.CurrentMap + 1);
    }
}

void DrawAmmo() {
    if (bar.world != nullptr)
        LatchNumber(27, 16, 2, bar.world->player.Ammo);
}

void DrawKeys() {
    if (bar.world == nullptr)
        return;
    if (GameType() == gt_catacomb3d || GameType() == gt_catacombtrilogy) {
        DrawItem(4);
        return;
    }
    // Bit 0 is the upper key and bit 1 the lower. An absent key is drawn too, as pt_nokey, because
    // that picture is what replaces the key shown earlier.
    const std::uint32_t keys = bar.world->player.Keys;
    DrawStatusTile(30, 4, (keys & 1u) != 0 ? Role(pt_key1) : Role(pt_nokey));
    DrawStatusTile(30, 20, (keys & 2u) != 0 ? Role(pt_key2) : Role(pt_nokey));
}

void DrawWeaponPic() {
    if (const WeaponDef* weapon = CurrentWeapon();
        weapon != nullptr && weapon->StatusBarPicture >= 0)
        DrawStatusTile(32, 8, weapon->StatusBarPicture);
}

void DrawScore() {
    WriteDebugLog("DrawScore");
    if (bar.world == nullptr)
        return;
    if (GameType() == gt_catacomb3d)
        TileNumber(256, 40, bar.world->player.Score, -1);
    else if (GameType() != gt_catacombtrilogy)
        LatchNumber(6, 16, 6, bar.world->player.Score);
}

namespace {

void DrawCatacomb3DItem(const Player& player, int item) {
    switch (item) {
    case 4:
        for (int kind = 0; kind < 4; ++kind)
            DrawStatusTile8(player.KeyCounts[kind] > 0 ? 13 + kind : 9, 192 + 8 * kind, 20);
        break;
    case 10:
        DrawUnitRow(10, player.Bolts, Amount(amtMaxBolts), 20);
        break;
    case 11:
        DrawUnitRow(11, player.Nukes, Amount(amtMaxNukes), 30);
        break;
    case 12:
        DrawUnitRow(12, player.Potions, Amount(amtMaxPotions), 40);
        break;
    case 13:
        // One bit per scroll, each with its own tile and place: Scrolls = 5 puts tile 17 at 192
        // and tile 19 at 208, with tile 9 in the other six places.
        for (int n = 0; n < 8; ++n)
            DrawStatusTile8((player.Scrolls & (1u << n)) != 0 ? 17 + n : 9, 192 + 8 * n, 30);
        break;
    default:
        break;
    }
}

void DrawTrilogyItem(const Player& player, int item) {
    switch (item) {
    case 4: {
        struct KeyPlace {
            int kind;
            int x;
            int y;
        };
        // The order of the kinds on screen is 0 and 2 above, 3 and 1 below. Each x is the right
        // edge of a two-digit count, so the first count covers 160 to 176.
        for (const KeyPlace k : {KeyPlace{0, 176, 30}, KeyPlace{2, 200, 30}, KeyPlace{3, 176, 57},
                                 KeyPlace{1, 200, 57}})
            TileNumber(k.x, k.y, player.KeyCounts[static_cast<std::size_t>(k.kind)], 2);
        break;
    }
    case 10:
        TileNumber(152, 18, player.Bolts, 2);
        break;
    case 11:
        TileNumber(152, 36, player.Nukes, 2);
        break;
    case 12:
        TileNumber(152, 54, player.Potions, 2);
        break;
    case 13:
        // Two rows of four: scroll 5 is tile 22 at x = 216, y = 39.
        for (int n = 0; n < 8; ++n)
            if ((player.Scrolls & (1u << n)) != 0)
                DrawStatusTile8(17 + n, 208 + 8 * (n % 4), 31 + 8 * (n / 4));
        break;
    case 18:
        // The background goes first, which drops the gems lying wholly within it. The gems still
        // held are then added on top; drawn afterwards, the background would remove them.
        DrawStatusPic(Role(pt_gemback), 248, 51);
        if (Role(pt_firstgem) >= 0)
            for (int n = 0; n < 5; ++n)
                if ((player.Gems & (1u << n)) != 0)
                    DrawStatusPic(Role(pt_firstgem) + n, 256 + 8 * n, 53);
        break;
    default:
        break;
    }
}

} // namespace

void DrawItem(int item) {
    if (bar.world == nullptr)
        return;
    if (GameType() == gt_catacomb3d)
        DrawCatacomb3DItem(bar.world->player, item);
    else if (GameType() == gt_catacombtrilogy)
        DrawTrilogyItem(bar.world->player, item);
}

void DrawChargeBar() {
    int sideWidth = 0, sideHeight = 0, fullWidth = 0, fullHeight = 0, noWidth = 0, noHeight = 0;
    if (bar.world == nullptr || SidePicture() == nullptr ||
        !CachedSize(Roles().sideBarChunk, sideWidth, sideHeight) ||
        !CachedSize(Role(pt_fullcharge), fullWidth, fullHeight) ||
        !CachedSize(Role(pt_nocharge), noWidth, noHeight))
        return;
    // The margin at the sides is also used at the bottom, so the gauge hangs from the side bar's
    // lower edge. The empty gauge is drawn first to lie beneath the charge.
    const int x = (sideWidth - fullWidth) / 2;
    DrawSidePic(Role(pt_nocharge), x, sideHeight - noHeight - x);
    const Player& player = bar.world->player;
    if (player.ChargeStart == 0)
        return;
    // The gauge is full 2000 clock units after ChargeStart. With fullHeight 100 and 500 units
    // gone, fill is 25: rows 75 to 99 of the full picture are placed 25 above the bottom margin,
    // so the charge grows upwards.
    const int fill = static_cast<int>(std::nearbyint(
        static_cast<double>(fullHeight) * (player.WeaponClock - player.ChargeStart) / 2000.0));
    if (fill > 0)
        DrawSidePicRows(Role(pt_fullcharge), x, sideHeight - x - fill, fullHeight - fill, fill);
}

void DrawHealthBar() {
    int sideWidth = 0, sideHeight = 0, faceWidth = 0, faceHeight = 0, deadWidth = 0, deadHeight = 0;
    if (bar.world == nullptr || bar.game == nullptr || SidePicture() == nullptr ||
        !CachedSize(Roles().sideBarChunk, sideWidth, sideHeight) ||
        !CachedSize(Role(pt_egaface), faceWidth, faceHeight) ||
        !CachedSize(Role(pt_egadeadface), deadWidth, deadHeight))
        return;
    // Placed as the charge bar is, by the full charge's width (the face's
    // when the game has no charge bar).
    int fullWidth = faceWidth;
    int fullHeight = 0;
    // The result is ignored on purpose: when the picture is missing, fullWidth stays at the face's
    // width.
    CachedSize(Role(pt_fullcharge), fullWidth, fullHeight);
    const int x = (sideWidth - fullWidth) / 2;
    DrawSidePic(Role(pt_egadeadface), x, x);
    const int maximum = std::max(1, Amount(amtMaxHealth));
    // The living face is laid over the dead one from the top down. With a face 80 high and health
    // at half the maximum, its upper 40 rows are shown and the dead face remains below. Health
    // above the maximum is cut to the picture's height by DrawSidePicRows.
    const int fill = static_cast<int>(
        std::nearbyint(static_cast<double>(faceHeight) * bar.world->player.Health / maximum));
    if (fill > 0)
        DrawSidePicRows(Role(pt_egaface), x, x, 0, fill);
}

void DrawCompass() {
    const int compass = Role(pt_compass);
    if (bar.world == nullptr || compass < 0)
        return;
    if (GameType() == gt_catacomb3d) {
        // Turns the view angle into one of 16 frames, 0 to 15, counted against the angle. Angle 0
        // gives 101 and frame 4, angle 90 gives 11 and frame 0. The remainder of a negative number
        // is negative in C++, hence the correction.
        int n = (461 - bar.world->player.camera.Angle) % 360;
        if (n < 0)
            n += 360;
        const int frame = n * 16 / 360;
        int barWidth = 0, barHeight = 0, width = 0, height = 0;
        if (!CachedSize(Roles().statusBarChunk, barWidth, barHeight) ||
            !CachedSize(compass + frame, width, height))
            return;
        DrawStatusPic(compass + frame, barWidth - width, 0);
    } else if (GameType() == gt_catacombtrilogy) {
        DrawStatusPic(compass, 248, 11);
    }
}

void ShowAreaName(const std::vector<std::string>& areaNames) {
    if (bar.world == nullptr || bar.game == nullptr)
        return;
    World& world = *bar.world;
    const MapSettings* settings = CurrentMapSettings(world);
    if (settings == nullptr || settings->AreaNames < 0 || world.player.WarpLock)
        return;
    const Camera& camera = world.player.camera;
    // Map values from 181 to 206 select names 0 to 25, so 183 is the third name. Any other value,
    // or a list that is too short, gives an empty name, which takes the shown one off the bar.
    const int index = world.map.Plane0At(camera.TileX, camera.TileY) - 181;
    const std::string name = index >= 0 && index < 26 && index < static_cast<int>(areaNames.size())
                                 ? areaNames[static_cast<std::size_t>(index)]
                                 : std::string();
    std::string& shown = bar.status.ShownAreaName;
    // Repeated calls within one area stop here and so neither add items nor cause a copy.
    if (name == shown)
        return;
    // The middle of the screen, moved left by half the side bar: with one 56 wide, the names are
    // centred on 132.
    int centre = 160;
    if (const PictureEntry* side = SidePicture())
        centre -= side->SourceWidth / 2;
    int erase = 0, draw = 0, y = 0;
    if (GameType() == gt_catacomb3d) {
        erase = 4;
        draw = 14;
        y = 4;
    } else if (GameType() == gt_catacombtrilogy) {
        erase = 8;
        draw = 14;
        y = 1;
    }
    DrawStatusString(shown, erase, 0, y, centre);
    DrawStatusString(name, draw, 0, y, centre);
    shown = name;
}

void ShowMessage(const std::string& text) {
    std::string& shown = bar.status.ShownMessage;
    // An unchanged text costs nothing, so this may be called over and over. An empty text paints
    // over the old message and adds no new one.
    if (text == shown)
        return;
    DrawStatusString(shown, 8, 0, 69, 155);
    DrawStatusString(text, 14, 0, 69, 155);
    shown = text;
}

void ShowTimeStop() {
    if (bar.world == nullptr)
        return;
    const std::int32_t left = bar.world->player.TimeFreeze;
    // Because of the division the text, and with it the bar, changes only once per 500 units: 1700
    // shows 3. When the time has run out, the empty text removes the message.
    ShowMessage(left > 0 ? "Time Stopped: " + std::to_string(left / 500) : std::string());
}

void ShowScroll(int n) {
    const int first = Role(pt_firstscroll);
    if (first < 0)
        return;
    // The viewport is saved first and restored after the key press. ViewCentre320 is called only
    // once the full viewport is set, so that the scroll is centred on that.
    const Viewport saved = CurrentViewport();
    SetViewport(FullViewPort());
    Clear(nullptr, 0);
    int cx = 0, cy = 0;
    ViewCentre320(cx, cy);
    int x = 0;
    int y = 0;
    bool placed = false;
    for (const int chunk : {Role(pt_scrolltop), first + n, Role(pt_scrollbottom)}) {
        int width = 0, height = 0;
        if (!CachedSize(chunk, width, height))
            continue;
        // The first part that can be had decides x for all of them, and each following part is
        // placed under the one before. Missing parts are skipped and leave no gap.
        if (!placed)
            x = cx - width / 2;
        placed = true;
        DrawPicture(chunk, x, y);
        y += height;
    }
    ShowScreen();
    WaitForKey(false);
    SetViewport(saved);
    // The scroll covered both bars.
    RedrawStatusBars();
}

// Only asks for copies. The canvases still hold their items, so what was painted over on the back
// buffer comes back without drawing the values again.
void RedrawStatusBars() {
    if (BarPicture() != nullptr)
        RedrawWholeBar();
    if (SidePicture() != nullptr)
        bar.status.SideRedraw = 2;
}

void DrawAllStatus() {
    // The canvas is not emptied, so items not drawn again below, such as the compass and the gems,
    // stay in it and return with the whole copy.
    RedrawStatusBars();
    DrawFace();
    DrawHealth();
    DrawLives();
    DrawLevel();
    DrawAmmo();
    DrawKeys();
    DrawWeaponPic();
    DrawScore();
    if (bar.world != nullptr && bar.world->egaDataSet)
        for (const int item : {10, 11, 12, 13})
            DrawItem(item);
}

void RedrawStatusItem(StatusItem item) {
    switch (item) {
    case StatusItem::Face:
        DrawFace();
        break;
    case StatusItem::Health:
        DrawHealth();
        break;
    case StatusItem::Lives:
        DrawLives();
        break;
    case StatusItem::Score:
        DrawScore();
        break;
    case StatusItem::Keys:
        DrawKeys();
        break;
    case StatusItem::Weapon:
        DrawWeaponPic();
        break;
    case StatusItem::Ammo:
        DrawAmmo();
        break;
    case StatusItem::Bolts:
        DrawItem(10);
        break;
    case StatusItem::Nukes:
        DrawItem(11);
        break;
    case StatusItem::Potions:
        DrawItem(12);
        break;
    case StatusItem::Scrolls:
        DrawItem(13);
        break;
    case StatusItem::Gems:
        DrawItem(18);
        break;
    case StatusItem::Compass:
        DrawCompass();
        break;
    case StatusItem::TimeStop:
        ShowTimeStop();
        break;
    case StatusItem::Charge:
        DrawChargeBar();
        break;
    case StatusItem::All:
        DrawAllStatus();
        break;
    default:
        break;
    }
}

namespace {

// The bar's picture and items inside the screen rectangle part only: the
// rest of the bar is on the back buffer from an earlier copy.
void CopyCanvasPart(const PictureEntry& picture, const Canvas& canvas, const ScreenRect& part) {
    const ScreenRect& d = picture.DestRect;
    const ScreenRect clip{std::max(d.left, part.left), std::max(d.top, part.top),
                          std::min(d.right, part.right), std::min(d.bottom, part.bottom)};
    if (clip.Width() <= 0 || clip.Height() <= 0)
        return;
    // The source is shifted by as much as clip lies inside the bar's place on screen. Copying the
    // ground wipes the items there, so those reaching into clip have to follow, oldest first.
    const ScreenRect& s = picture.SourceRect;
    if (picture.Surface)
        CopyRects(*picture.Surface,
                  {s.left + clip.left - d.left, s.top + clip.top - d.top,
                   s.left + clip.right - d.left, s.top + clip.bottom - d.top},
                  clip.left, clip.top);
    for (const CanvasItem& item : canvas)
        CopyItem(item, d, clip);
}

// The counter goes down only after a copy was made. While the picture is missing the request stays
// open.
void CopyCanvas(const PictureEntry* picture, const Canvas& canvas, std::int32_t& redraw) {
    if (redraw <= 0 || picture == nullptr)
        return;
    CopyCanvasPart(*picture, canvas, picture->DestRect);
    redraw -= 1;
}

void CopyStatusBar() {
    const PictureEntry* picture = BarPicture();
    std::int32_t& redraw = bar.status.StatusRedraw;
    BarChange& change = bar.change;
    if (redraw <= 0 || picture == nullptr)
        return;
    // A partial copy relies on the rest of the bar still being on the back buffer. It is therefore
    // ruled out before the first whole copy, while whole copies are owed, and when the counter is
    // not as this module left it.
    if (!change.shown || change.wholeCopies > 0 || redraw != change.redraw) {
        CopyCanvas(picture, bar.canvas, redraw);
        change.shown = true;
    } else {
        const ScreenRect& d = picture->DestRect;
        // A picture drawn once is covered by two copies: the first finds its place in fresh, which
        // then moves to copied, and the second finds it there. After that the place is forgotten
        // and the counter, set to 2 by the drawing, has reached 0.
        const ScreenRect r = Union(change.fresh, change.copied);
        CopyCanvasPart(*picture, bar.canvas,
                       {d.left + r.left, d.top + r.top, d.left + r.right, d.top + r.bottom});
        redraw -= 1;
    }
    change.wholeCopies = std::max(0, change.wholeCopies - 1);
    change.copied = change.fresh;
    change.fresh = {};
    // Remembers the counter after the decrement. Without this the module's own count would look
    // like a change from outside at the next copy.
    change.redraw = redraw;
}

} // namespace

void CopyStatusCanvases() {
    CopyStatusBar();
    CopyCanvas(SidePicture(), bar.sideCanvas, bar.status.SideRedraw);
}

// Drawing the same picture twice in one place leaves this count as it was, since the second item
// replaces the first.
int StatusCanvasItemCount() {
    return static_cast<int>(bar.canvas.size());
}

int SideCanvasItemCount() {
    return static_cast<int>(bar.sideCanvas.size());
}

} // namespace velmora
