#include "render/modStatusBar.h"

#include "core/modGlobal.h"
#include "platform/modSurfaces.h"
#include "render/modScreen.h"

#include <algorithm>
#include <map>
#include <string>

namespace velmora {

namespace {

struct ScaledPicture {
    std::vector<std::uint8_t> pixels; // RowStrideFor(width) apart
    int width = 0;
    int height = 0;
};

struct CanvasState {
    std::vector<std::uint8_t> pixels; // width x height, packed
    int width = 0;
    int height = 0;
    int chunk = -1;
    bool uploadPending = false;
};

struct BarState {
    const GameDefinition* game = nullptr;
    World* world = nullptr;
    StatusBarState status;
    CanvasState canvas;
    // The item pictures at the current screen size, by chunk.
    std::map<int, ScaledPicture> pictures;
    int picturesWidth = 0;
    int picturesHeight = 0;
};

BarState bar;

int Role(PictureRole role) { return bar.game != nullptr ? bar.game->PictureRoles[role] : -1; }

const ScaledPicture* ScaledItem(int chunk) {
    if (bar.picturesWidth != ScreenWidth() || bar.picturesHeight != ScreenHeight()) {
        bar.pictures.clear();
        bar.picturesWidth = ScreenWidth();
        bar.picturesHeight = ScreenHeight();
    }
    if (const auto it = bar.pictures.find(chunk); it != bar.pictures.end())
        return &it->second;
    GraphicsSource* source = ScreenSource();
    IndexedImage image;
    if (source == nullptr || !source->LoadPicture(chunk, image) ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height)
        QuitWithMessage("Error caching VGAGRAPH: " + std::to_string(chunk));
    ScaledPicture& scaled = bar.pictures[chunk];
    scaled.width = ScaleX(image.width);
    scaled.height = ScaleY(image.height);
    scaled.pixels = ScalePixels(image.pixels, image.width, image.height, scaled.width,
                                scaled.height);
    return &scaled;
}

// The canvas of the placed status-bar picture, built from the picture on
// first use at this size.
CanvasState* Canvas() {
    const int chunk = Roles().statusBarChunk;
    const PictureEntry* entry = Picture(chunk);
    if (chunk < 0 || entry == nullptr || entry->Width <= 0 || entry->Height <= 0)
        return nullptr;
    CanvasState& canvas = bar.canvas;
    if (canvas.chunk != chunk || canvas.width != entry->Width || canvas.height != entry->Height) {
        const ScaledPicture* picture = ScaledItem(chunk);
        canvas.chunk = chunk;
        canvas.width = entry->Width;
        canvas.height = entry->Height;
        canvas.pixels.assign(static_cast<std::size_t>(canvas.width) * canvas.height, 0);
        const int stride = RowStrideFor(picture->width);
        const int w = std::min(canvas.width, picture->width);
        for (int y = 0; y < std::min(canvas.height, picture->height); ++y)
            std::copy_n(picture->pixels.begin() + static_cast<std::ptrdiff_t>(y) * stride, w,
                        canvas.pixels.begin() + static_cast<std::ptrdiff_t>(y) * canvas.width);
        canvas.uploadPending = true;
    }
    return &canvas;
}

void Paste(CanvasState& canvas, const ScaledPicture& picture, int left, int top) {
    const int stride = RowStrideFor(picture.width);
    for (int y = 0; y < picture.height; ++y) {
        const int row = top + y;
        if (row < 0 || row >= canvas.height)
            continue;
        for (int x = 0; x < picture.width; ++x) {
            const int column = left + x;
            if (column >= 0 && column < canvas.width)
                canvas.pixels[static_cast<std::size_t>(row) * canvas.width + column] =
                    picture.pixels[static_cast<std::size_t>(y) * stride + x];
        }
    }
}

// Puts the canvas on the device as the status-bar picture's surface, in
// the place the picture had.
void UploadCanvas(CanvasState& canvas) {
    PictureEntry* entry = Picture(canvas.chunk);
    if (entry == nullptr)
        return;
    const ScreenRect source = entry->SourceRect;
    const ScreenRect dest = entry->DestRect;
    entry->Surface = CreateImageSurface(
        canvas.width, canvas.height,
        IndexedToBgra(canvas.pixels, canvas.width, canvas.height, canvas.width,
                      CurrentPaletteColours(), 0));
    entry->SourceRect = source;
    entry->DestRect = dest;
    canvas.uploadPending = false;
}

const WeaponDef* CurrentWeapon() {
    if (bar.game == nullptr || bar.world == nullptr)
        return nullptr;
    const int weapon = bar.world->player.CurrentWeapon;
    if (weapon < 0 || weapon >= static_cast<int>(bar.game->Weapons.size()))
        return nullptr;
    return &bar.game->Weapons[static_cast<std::size_t>(weapon)];
}

int GameType() { return bar.game != nullptr ? bar.game->GameType : gt_normal; }

} // namespace

void SetStatusBarGame(const GameDefinition* game, World* world) {
    bar.game = game;
    bar.world = world;
    bar.canvas = {};
    bar.pictures.clear();
    bar.status = {};
}

StatusBarState& StatusBar() { return bar.status; }

void DrawStatusPic(int chunk, int x, int y) {
    if (chunk < 0)
        return;
    CanvasState* canvas = Canvas();
    if (canvas == nullptr)
        return;
    if (chunk != canvas->chunk) {
        Paste(*canvas, *ScaledItem(chunk), ScaleX(x), ScaleY(y));
        canvas->uploadPending = true;
    }
    bar.status.StatusRedraw = 2;
}

void DrawStatusTile(int column, int y, int chunk) { DrawStatusPic(chunk, column * 8, y); }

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

void ResetFaceTime() { bar.status.FaceTime = 0; }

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
    const std::uint32_t keys = bar.world->player.Keys;
    DrawStatusTile(30, 4, (keys & 1u) != 0 ? Role(pt_key1) : Role(pt_nokey));
    DrawStatusTile(30, 20, (keys & 2u) != 0 ? Role(pt_key2) : Role(pt_nokey));
}

void DrawWeaponPic() {
    if (const WeaponDef* weapon = CurrentWeapon(); weapon != nullptr && weapon->StatusBarPicture >= 0)
        DrawStatusTile(32, 8, weapon->StatusBarPicture);
}

void DrawScore() {
    WriteDebugLog("DrawScore");
    if (bar.world != nullptr)
        LatchNumber(6, 16, 6, bar.world->player.Score);
}

void DrawAllStatus() {
    if (Canvas() != nullptr)
        bar.status.StatusRedraw = 2;
    DrawFace();
    DrawHealth();
    DrawLives();
    DrawLevel();
    DrawAmmo();
    DrawKeys();
    DrawWeaponPic();
    DrawScore();
}

void RedrawStatusItem(StatusItem item) {
    switch (item) {
    case StatusItem::Face: DrawFace(); break;
    case StatusItem::Health: DrawHealth(); break;
    case StatusItem::Lives: DrawLives(); break;
    case StatusItem::Score: DrawScore(); break;
    case StatusItem::Keys: DrawKeys(); break;
    case StatusItem::Weapon: DrawWeaponPic(); break;
    case StatusItem::Ammo: DrawAmmo(); break;
    case StatusItem::All: DrawAllStatus(); break;
    default: break;
    }
}

void CopyStatusCanvases() {
    if (bar.status.StatusRedraw <= 0)
        return;
    CanvasState* canvas = Canvas();
    if (canvas == nullptr)
        return;
    if (canvas->uploadPending)
        UploadCanvas(*canvas);
    if (const PictureEntry* entry = Picture(canvas->chunk))
        CopyPicture(*entry);
    bar.status.StatusRedraw -= 1;
}

const std::vector<std::uint8_t>& StatusCanvasPixels() { return bar.canvas.pixels; }

} // namespace velmora
