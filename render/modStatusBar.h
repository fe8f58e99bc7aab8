// The status bar of the game: score, lives, level, health and face, ammo,
// keys and the weapon picture, each drawn into the status-bar canvas when it
// changes; for the Catacomb games also the side bar (health and charge
// bars) in its own canvas, the item tiles, compass, area name and message
// line. A canvas is its bar's picture with the items (pictures cached and
// scaled as the 2D toolkit caches them, texts as their ink) over it at their
// scaled design positions, each position holding its latest item; copying
// the canvas copies the bar and its items on the device. The 3D view copies
// it to the screen while its redraw counter is above 0: the device keeps the
// back buffer between frames and the view clears only its own viewport, so
// two copies after a change are enough, and of the status bar only the
// places of the pictures drawn since (the face is drawn again every pass).
#pragma once

#include "script/GameDefinition.h"
#include "world/World.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct StatusBarState {
    std::int32_t StatusRedraw = 0;
    std::int32_t FaceFrame = 0; // 0..2
    std::int32_t FaceTime = 0;  // milliseconds
    std::int32_t PickupSound = -1;
    std::int32_t SideRedraw = 0;
    // The texts the bar shows now, drawn again in the erase colour before
    // they change.
    std::string ShownLevelText;
    std::string ShownAreaName;
    std::string ShownMessage;
};

// The game the bar shows; both must outlive the bar's use of them. The
// canvas starts empty.
void SetStatusBarGame(const GameDefinition* game, World* world);
StatusBarState& StatusBar();

void DrawStatusPic(int chunk, int x, int y);
void DrawStatusTile(int column, int y, int chunk);
void LatchNumber(int column, int y, int width, std::int32_t number);
// Into the side-bar canvas; with sourceTop > 0 only the picture's rows from
// that design row down.
void DrawSidePic(int chunk, int x, int y, int sourceTop = 0);
// Digits as 8 x 8 tiles (25 + digit), the last one ending at design x, blank
// tiles on the left up to width digits; a negative width keeps every digit
// and adds no blanks.
void TileNumber(int x, int y, std::int32_t number, int width);

void DrawAllStatus();
// Both bars copied whole for the next two frames (after something drew over
// them).
void RedrawStatusBars();
// A pick-up face (picture chunk), or -1 to recompute it from the health.
void DrawFace(int picture = -1);
// The idle animation, every pass of the play loop.
void UpdateFace(int frameMs);
// A pick-up's face: shown at once and kept while its pick-up sound plays,
// then the face follows health again.
void ShowPickupFace(int picture, int sound);
void ResetFaceTime();
void DrawHealth();
void DrawLives();
void DrawLevel();
void DrawAmmo();
void DrawKeys();
void DrawWeaponPic();
void DrawScore();
// The Catacomb games' items: 4 keys, 10 bolts, 11 nukes, 12 potions,
// 13 scrolls, 18 gems (the trilogy's).
void DrawItem(int item);
// The side bar's charge (growing from the bottom while the weapon charges)
// and health (the face over the dead face, as tall as the health).
void DrawChargeBar();
void DrawHealthBar();
// After every view change.
void DrawCompass();
// The name of the player's area (from the map's area names), centred over
// the 3D view; redrawn only when it changes.
void ShowAreaName(const std::vector<std::string>& areaNames);
// The message line; an unchanged text is not drawn again.
void ShowMessage(const std::string& text);
// The time stop's line: the half seconds left, or nothing.
void ShowTimeStop();
// Scroll n full screen, centred on the 3D view, until a key is pressed.
void ShowScroll(int n);
// The item the world asks for (the Catacomb items are drawn by their own
// bars).
void RedrawStatusItem(StatusItem item);

// The face picture for the player's health, its frame and its killer.
int FacePicture(const GameDefinition& game, const World& world, int faceFrame);

// The 3D view's per-frame step: copies the canvas onto the back buffer
// while the counter is above 0 and lowers it.
void CopyStatusCanvases();
// The pictures the canvas holds over the bar picture.
int StatusCanvasItemCount();
int SideCanvasItemCount();

} // namespace velmora
