// modPlayer: the player. Position and view, amounts, keys, movement with
// collision against walls, objects and actors, the use action, the checks
// after each step, damage, death and a new life.
#pragma once

#include <array>
#include <cstdint>

namespace velmora {

struct World;

// The view kept with the player; SetCamera derives everything but the
// position and the whole-degree angle.
struct Camera {
    float PosX = 0.0f;
    float PosY = 0.0f;
    std::int32_t Angle = 0; // whole degrees 0..359, 0 east, 90 north
    std::int32_t TileX = 0;
    std::int32_t TileY = 0;
    float DirX = 1.0f;
    float DirY = 0.0f;
    float PlaneX = 0.0f;
    float PlaneY = -0.66913f;
};

enum PlayerStateValue : std::int32_t {
    kPlayerNormal = 0,
    kPlayerAttacking = 1,
    kPlayerDeathCam = 2
};

// The main loop's exit reason.
enum PlayStateValue : std::int32_t {
    kPlaying = 0,
    kCompleted = 1,
    kDied = 2,
    kWarped = 3,
    kVictorious = 4,
    kAborted = 5,
    kSecretExit = 6,
};

struct Player {
    Camera camera;
    float LookX = 0.0f;
    float LookY = 0.0f;
    std::int32_t PlayerArea = 0;
    std::int32_t PlayerState = kPlayerNormal;
    std::int32_t Difficulty = 0;
    std::int32_t CurrentEpisode = 0;
    std::int32_t CurrentMap = 0;
    std::int32_t TimeFreeze = 0;
    std::int32_t ExitTile = 0;
    std::int32_t Score = 0;
    std::int32_t NextExtraLife = 0;
    std::int32_t Lives = 0;
    std::int32_t Health = 0;
    std::int32_t Ammo = 0;
    std::uint32_t Keys = 0;
    std::array<std::int32_t, 8> KeyCounts{};
    std::uint32_t Gems = 0;
    std::uint8_t Scrolls = 0;
    std::int32_t Bolts = 0;
    std::int32_t Nukes = 0;
    std::int32_t Potions = 0;
    std::int32_t LastAttacker = -1;
    bool GodMode = false;
    bool NoClip = false;
    float LastSpeed = 0.0f;
    // The player fired a weapon (or hurt an actor) in this pass: actors in
    // linked areas notice it.
    bool MadeNoise = false;
    std::int32_t VictoryTargetY = -1;
    // Degrees turned that the whole-degree Angle does not show yet, carried
    // to the next turn (-0.5..0.5), and the victory turn's part of a degree
    // (0..1). Neither is part of saved games.
    float TurnCarry = 0.0f;
    float SpinCarry = 0.0f;
    // Weapon fields the player record carries; the weapons themselves run
    // elsewhere.
    std::int32_t CurrentWeapon = -1;
    std::int32_t BestWeapon = -1;
    std::int32_t ChosenWeapon = -1;
    std::uint32_t OwnedWeapons = 0;
    std::int32_t AttackFrame = 0;
    std::int32_t AttackTime = 0;
    std::int32_t WeaponFrame = 0;
    // Tick count (ms of play, WeaponClock) when a charge began; 0 = none.
    std::int32_t ChargeStart = 0;
    std::int32_t BoltBurst = 0;
    std::int32_t BoltBurstTime = 0;
    // Milliseconds of play, the clock of charges and bolt bursts.
    std::int32_t WeaponClock = 0;
    bool WarpLock = false;
};

// What one poll of the input devices gives the player: the action buttons
// after the poll and before it, and the mouse movement gathered since the
// last pass (consumed here).
struct PlayerInput {
    bool Forward = false;
    bool Backward = false;
    bool Left = false;
    bool Right = false;
    bool Run = false;
    bool Use = false;
    bool UseBefore = false;
    bool Strafe = false;
    bool StrafeLeft = false;
    bool StrafeRight = false;
    // The weapon buttons after the poll and before it; marking one handled
    // sets its state before to down.
    bool Fire = false;
    bool FireBefore = false;
    bool Bolt = false;
    bool BoltBefore = false;
    bool Nuke = false;
    bool NukeBefore = false;
    bool Potion = false;
    bool PotionBefore = false;
    // Number keys 1..8 held.
    std::array<bool, 8> NumberKeys{};
    float MouseMoveX = 0.0f;
    float MouseMoveY = 0.0f;
};

constexpr float kStepFactor = 150.0f / 65536.0f;     // forward and sideways, cells per speed unit
constexpr float kBackStepFactor = 100.0f / 65536.0f; // backward
constexpr float kTurnFactor = 0.05f;                 // degrees per speed unit
constexpr float kLookDistance = 0.33984375f;

// Recomputes the camera from PosX, PosY and Angle.
void SetCamera(World& world);
void SpawnPlayer(World& world, int x, int y, int direction);
void PlayerThink(World& world, int frameMs);
void PlayerControl(World& world, int frameMs);
void ControlMovement(World& world, int frameMs);
void ClipMove(World& world, float dx, float dy, float speed);
bool TryMove(World& world);
void Turn(World& world, float delta);
void UseAction(World& world);
void CheckTile(World& world);
// The cell in front of the player and the facing (0 north, 1 east, 2 south,
// 3 west) that the use action examines.
void FacingCell(const Camera& camera, int& x, int& y, int& facing);

void TakeDamage(World& world, int points, int attacker);
void HealSelf(World& world, int points);
void GivePoints(World& world, int points);
void GiveExtraLife(World& world);
void GiveKey(World& world, int n);
void GiveGem(World& world, int n);
void GiveScroll(World& world, int n);
void GiveBolts(World& world, int n);
void GiveNukes(World& world, int n);
void GivePotions(World& world, int n);
void ResetPlayer(World& world);
void NewGame(World& world);
// The death sequence: turn toward the killer, then lose a life. Returns
// false when no life is left (the game is over).
bool PlayerDied(World& world);
void VictorySpin(World& world, int frameMs);

} // namespace velmora
