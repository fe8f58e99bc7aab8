#include "render/modStatusBar.h"

#include "core/modGlobal.h"
#include "platform/modSurfaces.h"
#include "render/modScreen.h"

#include <algorithm>
#include <string>

namespace velmora {

namespace {

// One picture in the canvas, at its design position within the bar.
struct CanvasItem {
    int chunk = -1;
    int x = 0;
    int y = 0;
    int width = 0; // design units
    int height = 0;
    ScreenRect source; // of the picture's surface, in screen pixels
};

struct BarState {
    const GameDefinition* game = nullptr;
    World* world = nullptr;
    StatusBarState status;
    // What the canvas shows over the bar picture, oldest first; an item
    // hidden whole by a later one is dropped.
    std::vector<CanvasItem> canvas;
};

BarState bar;

int Role(PictureRole role) {
    return bar.game != nullptr ? bar.game->PictureRoles[role] : -1;
}

const PictureEntry* BarPicture() {
    const int chunk = Roles().statusBarChunk;
    const PictureEntry* entry = chunk >= 0 ? Picture(chunk) : nullptr;
    return entry != nullptr && entry->Surface && entry->Width > 0 ? entry : nullptr;
}

bool Covers(const CanvasItem& top, const CanvasItem& under) {
    return top.x <= under.x && top.y <= under.y && top.x + top.width >= under.x + under.width &&
           top.y + top.height >= under.y + under.height;
}

// Copies one item onto the back buffer inside the bar's rectangle.
void CopyItem(const CanvasItem& item, const ScreenRect& barRect) {
    const PictureEntry* entry = Picture(item.chunk);
    if (entry == nullptr || !entry->Surface)
        return;
    const int left = barRect.left + ScaleX(item.x);
    const int top = barRect.top + ScaleY(item.y);
    const int right = std::min(barRect.right, left + item.source.right - item.source.left);
    const int bottom = std::min(barRect.bottom, top + item.source.bottom - item.source.top);
    if (right <= left || bottom <= top)
        return;
    CopyRects(*entry->Surface,
              {item.source.left, item.source.top, item.source.left + right - left,
               item.source.top + bottom - top},
              left, top);
}

const WeaponDef* CurrentWeapon() {
    if (bar.game == nullptr || bar.world == nullptr)
        return nullptr;
    const int weapon = bar.world->player.CurrentWeapon;
    if (weapon < 0 || weapon >= static_cast<int>(bar.game->Weapons.size()))
        return nullptr;
    return &bar.game->Weapons[static_cast<std::size_t>(weapon)];
}

int GameType() {
    return bar.game != nullptr ? bar.game->GameType : gt_normal;
}

} // namespace

void SetStatusBarGame(const GameDefinition* game, World* world) {
    bar.game = game;
    bar.world = world;
    bar.canvas.clear();
    bar.status = {};
}

StatusBarState& StatusBar() {
    return bar.status;
}

namespace {

void AddCanvasItem(const CanvasItem& item) {
    std::erase_if(bar.canvas, [&](const CanvasItem& under) { return Covers(item, under); });
    bar.canvas.push_back(item);
    bar.status.StatusRedraw = 2;
}

// An 8 x 8 tile of the tile atlas, cut as DrawTile8 cuts it.
void DrawStatusTile8(int tile, int x, int y) {
    const int atlas = Roles().tile8Chunk;
    if (atlas < 0 || BarPicture() == nullptr)
        return;
    CachePicture(atlas, true);
    const PictureEntry* entry = Picture(atlas);
    const int perRow = entry != nullptr ? entry->Width / std::max(1, ScaleX(8)) : 0;
    if (perRow <= 0)
        return;
    const int left = ScaleX(8) * (tile % perRow);
    const int top = ScaleY(8) * (tile / perRow);
    AddCanvasItem({atlas,
                   x,
                   y,
                   8,
                   8,
                   {left, top, left + ScaleX(x + 8) - ScaleX(x), top + ScaleY(y + 8) - ScaleY(y)}});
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
    if (chunk != Roles().statusBarChunk) {
        CachePicture(chunk, false);
        const PictureEntry* entry = Picture(chunk);
        if (entry == nullptr)
            return;
        AddCanvasItem({chunk,
                       x,
                       y,
                       entry->SourceWidth,
                       entry->SourceHeight,
                       {0, 0, entry->Width, entry->Height}});
    }
    bar.status.StatusRedraw = 2;
}

void DrawStatusTile(int column, int y, int chunk) {
    DrawStatusPic(chunk, column * 8, y);
}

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

int FacePicture(const GameDefinition& game, const World& world, int faceFrame) {
    const Player& player = world.player;
    if (player.Health <= 0) {
        const int attacker = player.LastAttacker;
        if (attacker >= 1 && attacker <= world.actors.Count()) {
            const int cls = world.actors.Actors[static_cast<std::size_t>(attacker)].Class;
            if (cls >= 0 && cls < static_cast<int>(game.Classes.size()) &&
                game.Classes[static_cast<std::size_t>(cls)].DeathFace >= 0)
                return game.Classes[static_cast<std::size_t>(cls)].DeathFace;
        }
        return game.PictureRoles[pt_deadface];
    }
    const int first = game.PictureRoles[pt_firstface];
    if (game.GameType == gt_normal)
        return first + ((100 - player.Health) / 16) * 3 + faceFrame;
    return first + (100 - player.Health) / 25;
}

void DrawFace(int picture) {
    if (bar.game == nullptr || bar.world == nullptr || Role(pt_firstface) < 0)
        return;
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
    bar.status.FaceTime = 0;
}

void UpdateFace(int frameMs) {
    StatusBarState& s = bar.status;
    if (s.PickupSound >= 0) {
        if (bar.world != nullptr && bar.world->services != nullptr &&
            bar.world->services->SoundNumberPlaying(s.PickupSound))
            return;
        s.PickupSound = -1;
    }
    s.FaceTime -= frameMs;
    if (s.FaceTime > 0)
        return;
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
    if (bar.world != nullptr)
        LatchNumber(21, 16, 3, bar.world->player.Health);
}

void DrawLives() {
    if (bar.world != nullptr)
        LatchNumber(14, 16, 1, bar.world->player.Lives);
}

void DrawLevel() {
    if (bar.world != nullptr)
        LatchNumber(2, 16, 2, bar.world->player.CurrentMap + 1);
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
    if (bar.world != nullptr)
        LatchNumber(6, 16, 6, bar.world->player.Score);
}

void DrawItem(int item) {
    if (bar.world == nullptr || GameType() != gt_catacomb3d)
        return;
    const Player& player = bar.world->player;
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
        for (int n = 0; n < 8; ++n)
            DrawStatusTile8((player.Scrolls & (1u << n)) != 0 ? 17 + n : 9, 192 + 8 * n, 30);
        break;
    default:
        break;
    }
}

void DrawAllStatus() {
    if (BarPicture() != nullptr)
        bar.status.StatusRedraw = 2;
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
    case StatusItem::All:
        DrawAllStatus();
        break;
    default:
        break;
    }
}

void CopyStatusCanvases() {
    if (bar.status.StatusRedraw <= 0)
        return;
    const PictureEntry* barPicture = BarPicture();
    if (barPicture == nullptr)
        return;
    CopyPicture(*barPicture);
    for (const CanvasItem& item : bar.canvas)
        CopyItem(item, barPicture->DestRect);
    bar.status.StatusRedraw -= 1;
}

int StatusCanvasItemCount() {
    return static_cast<int>(bar.canvas.size());
}

} // namespace velmora
