/*
 * Moves the player and keeps the player's health, score, items and lives. Each pass PlayerThink
 * leads to PlayerControl, which handles use, weapons and then movement, where ControlMovement
 * turns input into calls of Turn and ClipMove. The camera position is the state they share:
 * ClipMove writes a trial position, and TryMove either refuses it or accepts it, refreshes the
 * camera and applies what lies in the new cell. The remaining functions change amounts within
 * their limits, ask for the status to be redrawn, and reset the player for a new game or after a
 * death.
 */
#include "world/modPlayer.h"

#include "core/modGlobal.h"
#include "world/Definitions.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr float kPi = 3.14159f;
constexpr float kTwoPi = 6.28318f;
// Cosine of 45 degrees, the border between two facings in FacingCell.
constexpr float kDiagonal = 0.70710677f;
constexpr float kMsPerTic = 14.285714f;
// About 0.669, the length SetCamera gives the view plane against a direction of length 1.
const float kPlaneScale = static_cast<float>(std::cos(48.0 * 3.14159 / 180.0));

int Floor(float v) {
    return static_cast<int>(std::floor(v));
}

// Brings an angle into 0 to 359: -30 becomes 330 and 360 becomes 0.
int NormaliseAngle(int angle) {
    while (angle < 0)
        angle += 360;
    while (angle >= 360)
        angle -= 360;
    return angle;
}

int PlayerCell(const World& world) {
    return world.map.Cell(world.player.camera.TileX, world.player.camera.TileY);
}

float Limit(float v, float limit) {
    return std::clamp(v, -limit, limit);
}

} // namespace

WorldServices& World::NullServices() {
    // One shared object, created on first use, which lives until the program ends.
    static WorldServices none;
    return none;
}

// Position and Angle are the source and the other camera values are derived from them, so this
// must follow a change to either.
void SetCamera(World& world) {
    Player& player = world.player;
    Camera& c = player.camera;
    c.TileX = Floor(c.PosX);
    c.TileY = Floor(c.PosY);
    const float radians = static_cast<float>(c.Angle) * kPi / 180.0f;
    c.DirX = std::cos(radians);
    // Map rows count downwards while angles grow counterclockwise, hence the minus sign: angle 90
    // gives DirY -1, towards row 0.
    c.DirY = std::sin(-radians);
    c.PlaneX = c.DirY * kPlaneScale;
    c.PlaneY = -c.DirX * kPlaneScale;
    player.LookX = c.PosX + c.DirX * kLookDistance;
    player.LookY = c.PosY + c.DirY * kLookDistance;
    world.services->RedrawStatus(StatusItem::Compass);
}

void SpawnPlayer(World& world, int x, int y, int direction) {
    Player& player = world.player;
    Camera& c = player.camera;
    c.PosX = static_cast<float>(x) + 0.5f;
    c.PosY = static_cast<float>(y) + 0.5f;
    c.TileX = x;
    c.TileY = y;
    const int code = world.map.Plane0At(x, y);
    // On a cell without an area code the earlier PlayerArea stays.
    if (code > kAmbushCode)
        player.PlayerArea = code - kFirstAreaCode;
    player.PlayerState = kPlayerNormal;
    // Directions 0, 1, 2 and 3 become 90, 0, 270 and 180 degrees: north, east, south and west.
    c.Angle = 90 - 90 * direction;
    if (c.Angle < 0)
        c.Angle += 360;
    // -1 tells VictorySpin that its target has not been chosen yet.
    player.VictoryTargetY = -1;
    // Must be cleared before the turn by 0, or a fraction left from earlier could shift the start
    // angle.
    player.TurnCarry = 0.0f;
    Turn(world, 0.0f);
    // Has to come after PlayerArea is set, since it marks that area as the one the player can
    // hear.
    InitAreas(world);
}

void PlayerThink(World& world, int frameMs) {
    Player& player = world.player;
    player.WeaponClock += frameMs;
    if (player.PlayerState == kPlayerNormal)
        PlayerControl(world, frameMs);
    else if (player.PlayerState == kPlayerAttacking)
        world.services->PlayerAttack(world, frameMs);
    // The death cam runs on its own.
    if (player.TimeFreeze > 0) {
        player.TimeFreeze -= frameMs;
        if (player.TimeFreeze <= 0)
            player.TimeFreeze = 0;
        world.services->RedrawStatus(StatusItem::TimeStop);
    }
}

void PlayerControl(World& world, int frameMs) {
    if (world.counters.VictoryActive) {
        VictorySpin(world, frameMs);
        return;
    }
    world.services->RedrawStatus(StatusItem::Face);
    if (world.input.Use)
        UseAction(world);
    // Selection by number keys and the weapon buttons.
    world.services->WeaponControl(world);
    ControlMovement(world, frameMs);
}

void ControlMovement(World& world, int frameMs) {
    // Returning here leaves the mouse movement in place for the next pass that has some length.
    if (frameMs == 0)
        return;
    Player& player = world.player;
    PlayerInput& in = world.input;
    player.LastSpeed = 0.0f;
    const float s = static_cast<float>(frameMs * (in.Run ? 4 : 2));
    // References to the mouse fields: keys add to the mouse movement, and the zeros written at the
    // end use it up.
    float& move = in.MouseMoveY;
    float& turn = in.MouseMoveX;
    float strafe = 0.0f;
    if (in.Forward)
        move -= s;
    if (in.Backward)
        move += s;
    if (in.Left)
        turn -= s;
    if (in.Right)
        turn += s;
    if (in.StrafeLeft)
        strafe -= s;
    if (in.StrafeRight)
        strafe += s;
    // In a pass of 10 ms a walking key gives 20 and a running key 40; together with a mouse
    // movement of 50 the run would make 90 and is cut to 70.
    const float limit = static_cast<float>(frameMs * 7);
    move = Limit(move, limit);
    turn = Limit(turn, limit);
    strafe = Limit(strafe, limit);

    const Camera& c = player.camera;
    auto sideStep = [&](float v) {
        // (-DirY, DirX) points to the player's right: facing east, (1, 0), it is (0, 1), south. A
        // step to the left reverses the vector, so the speed passed on stays positive.
        if (v > 0.0f)
            ClipMove(world, -c.DirY, c.DirX, v * kStepFactor);
        else if (v < 0.0f)
            ClipMove(world, c.DirY, -c.DirX, -v * kStepFactor);
    };
    sideStep(strafe);
    if (turn != 0.0f) {
        if (in.Strafe)
            sideStep(turn);
        else
            Turn(world, -turn * kTurnFactor);
    }
    // Negative values mean forward. The camera is read through a reference, so this step already
    // follows the turn made above.
    if (move < 0.0f)
        ClipMove(world, c.DirX, c.DirY, -move * kStepFactor);
    else if (move > 0.0f)
        ClipMove(world, -c.DirX, -c.DirY, move * kBackStepFactor);
    move = 0.0f;
    turn = 0.0f;
}

void Turn(World& world, float delta) {
    Player& player = world.player;
    Camera& c = player.camera;
    // The view keeps whole degrees; what a pass turns beyond them is carried
    // to the next turn, so that a short pass still turns and the speed does
    // not follow the frame rate. With nothing carried this is RoundEven.
    const double exact = static_cast<double>(c.Angle) + player.TurnCarry + delta;
    // From 90 degrees, a turn of 0.4 shows 90 and carries 0.4; the next one makes 90.8, shows 91
    // and carries -0.2.
    const double whole = std::nearbyint(exact);
    player.TurnCarry = static_cast<float>(exact - whole);
    c.Angle = NormaliseAngle(static_cast<int>(whole));
    SetCamera(world);
}

// Tries the whole step, then only its x part, then only its y part, which lets the player slide
// along a wall instead of stopping at it.
void ClipMove(World& world, float dx, float dy, float speed) {
    Player& player = world.player;
    Camera& c = player.camera;
    const float oldX = c.PosX;
    const float oldY = c.PosY;
    player.LastSpeed = speed;
    c.PosX = oldX + dx * speed;
    c.PosY = oldY + dy * speed;
    if (TryMove(world))
        return;
    const LevelMap& map = world.map;
    // Without clipping the refused position is kept if it is more than one cell inside the map
    // edge. CheckTile is skipped on this path, so nothing in the cell is picked up.
    if (player.NoClip && c.PosX > 1.0f && c.PosX < static_cast<float>(map.MapWidth - 1) &&
        c.PosY > 1.0f && c.PosY < static_cast<float>(map.MapHeight - 1)) {
        SetCamera(world);
        return;
    }
    // Waits for silence, as otherwise the sound would restart on each pass while the player leans
    // on a wall.
    if (!world.services->AnySoundPlaying())
        world.services->PlaySound(st_hitwall);
    c.PosX = oldX + dx * speed;
    c.PosY = oldY;
    if (TryMove(world))
        return;
    c.PosX = oldX;
    c.PosY = oldY + dy * speed;
    if (TryMove(world))
        return;
    // Restoring the position is enough, because a refused TryMove returns before its SetCamera
    // call and the tile was not recomputed there.
    c.PosX = oldX;
    c.PosY = oldY;
}

bool TryMove(World& world) {
    LevelMap& map = world.map;
    const Camera& c = world.player.camera;
    // The box is narrower than a cell and so covers at most two cells each way: at 5.5 only cell
    // 5, at 5.8 cells 5 and 6.
    const int xl = Floor(c.PosX - kHalfSize);
    const int xh = Floor(c.PosX + kHalfSize);
    const int yl = Floor(c.PosY - kHalfSize);
    const int yh = Floor(c.PosY + kHalfSize);
    for (int y = yl; y <= yh; ++y) {
        for (int x = xl; x <= xh; ++x) {
            // Outside the map nothing can stand (only reachable without clipping).
            if (!map.InMap(x, y))
                return false;
            const int cell = map.Cell(x, y);
            // Actors have negative values and pass here; the distance test further down deals with
            // them.
            if (map.Blocker[cell] < 1)
                continue;
            // A solid cell may hold an object that can be picked up. It is offered on touch, and
            // this attempt is refused whether or not the object was taken.
            if (map.Blocker[cell] == kSolidBlocker) {
                bool offered = false;
                StaticTable& statics = world.statics;
                for (int s = 0; s < statics.StaticCount; ++s) {
                    const StaticObject& object = statics.Objects[s];
                    if (object.Sprite == -1 || (object.Flags & kStaticPickup) == 0)
                        continue;
                    if (Floor(object.X) != x || Floor(object.Y) != y)
                        continue;
                    world.services->GetBonus(world, s);
                    offered = true;
                }
                if (offered)
                    return false;
            }
            if (world.gameType == 3 && world.services->GateTest(world, cell)) {
                world.playState = kCompleted;
                world.player.ExitTile = cell;
            }
            world.services->RemoveSpecialWall(world, cell, 5, 0);
            // Blocker is read again because the call above may have cleared the cell.
            if (map.Blocker[cell] >= 1)
                return false;
        }
    }
    // The search reaches one cell beyond the box because an actor less than a cell away may be
    // registered in a cell the box does not touch. The limits keep it inside the map.
    const int wxl = std::max(xl - 1, 0);
    const int wxh = std::min(xh + 1, map.MapWidth - 1);
    const int wyl = std::max(yl - 1, 0);
    const int wyh = std::min(yh + 1, map.MapHeight - 1);
    for (int y = wyl; y <= wyh; ++y) {
        for (int x = wxl; x <= wxh; ++x) {
            const int blocker = map.Blocker[map.Cell(x, y)];
            if (blocker >= 0 || !world.services->ActorShootable(-blocker))
                continue;
            float ax = 0.0f;
            float ay = 0.0f;
            // Both axes must be within 1.0: an actor 0.9 away in x and 0.5 in y stops the player,
            // while one 1.1 away in x does not.
            if (world.services->ActorPosition(-blocker, ax, ay) && std::fabs(c.PosX - ax) <= 1.0f &&
                std::fabs(c.PosY - ay) <= 1.0f)
                return false;
        }
    }
    // Must come before CheckTile, which works with the tile computed here.
    SetCamera(world);
    CheckTile(world);
    world.services->ShowAreaName();
    return true;
}

void CheckTile(World& world) {
    Player& player = world.player;
    const LevelMap& map = world.map;
    const int cell = PlayerCell(world);
    if (AreasUsed(world)) {
        const int code = map.PlaneValue(0, cell);
        // Cells with lower codes leave PlayerArea at the last area entered. Doorways normally
        // count, since AddDoor gave them a neighbour's code.
        if (code > kAmbushCode)
            player.PlayerArea = code - kFirstAreaCode;
    }
    if (map.PlaneValue(1, cell) == kVictoryCell) {
        if (HasVictoryRun(world))
            world.services->SpawnVictoryRun(world);
        world.counters.VictoryActive = true;
        // The victory cell ends the check here, so objects in it are not picked up.
        return;
    }
    // Cleared before the loop so that a gate under the player can set it again; if none does, the
    // player has stepped off and WarpLock is released at the end.
    world.onWarpGate = false;
    StaticTable& statics = world.statics;
    for (int s = 0; s < statics.StaticCount; ++s) {
        const StaticObject& object = statics.Objects[s];
        if (object.Sprite == -1 || (object.Flags & kStaticPickup) == 0)
            continue;
        // The camera is read anew for each slot, as a warp gate may move the player in the middle
        // of the loop.
        if (Floor(object.X) == player.camera.TileX && Floor(object.Y) == player.camera.TileY)
            world.services->GetBonus(world, s);
    }
    if (player.WarpLock && !world.onWarpGate)
        player.WarpLock = false;
}

void FacingCell(const Camera& camera, int& x, int& y, int& facing) {
    x = camera.TileX;
    y = camera.TileY;
    // Picks one of the four neighbours, never a diagonal one. At 80 degrees DirX is about 0.17 and
    // DirY about -0.98, so the cell to the north is chosen with facing 0.
    if (camera.DirX >= kDiagonal) {
        x += 1;
        facing = 1;
    } else if (camera.DirY <= -kDiagonal) {
        y -= 1;
        facing = 0;
    } else if (camera.DirX <= -kDiagonal) {
        x -= 1;
        facing = 3;
    } else {
        y += 1;
        facing = 2;
    }
}

void UseAction(World& world) {
    LevelMap& map = world.map;
    PlayerInput& in = world.input;
    int x = 0;
    int y = 0;
    int facing = 0;
    FacingCell(world.player.camera, x, y, facing);
    if (!map.InMap(x, y))
        return;
    const int cell = map.Cell(x, y);
    const bool newlyPressed = in.Use && !in.UseBefore;
    // Comes before the tests for a new press, so a push wall also reacts while the key is held.
    if (map.PlaneValue(1, cell) == kPushWallMarker) {
        PushWall(world, x, y, facing, 2);
        return;
    }
    const bool eastOrWest = facing == 1 || facing == 3;
    // TileKind must be plain because TileCode holds door numbers too, and door 21 would otherwise
    // pass for the switch. It works only from its east or west side.
    if (newlyPressed && map.TileKind[cell] == kTilePlain && map.TileCode[cell] == kElevatorSwitch &&
        eastOrWest) {
        map.TileCode[cell] = kElevatorSwitch + 1;
        // Marks the press as used, so that holding the key does not count as another one.
        in.UseBefore = true;
        world.playState =
            map.PlaneValue(0, PlayerCell(world)) == kFirstAreaCode ? kSecretExit : kCompleted;
        world.services->PlaySound(st_leveldone);
        world.services->WaitSoundDone();
        return;
    }
    if (newlyPressed && map.TileKind[cell] == kTileDoor) {
        in.UseBefore = true;
        OperateDoor(world, map.TileCode[cell]);
        return;
    }
    if (!world.services->IsSoundPlaying(st_donothing))
        world.services->PlaySound(st_donothing);
}

void TakeDamage(World& world, int points, int attacker) {
    Player& player = world.player;
    if (player.GodMode)
        return;
    // Recorded even when the damage is dropped below; PlayerDied turns the view towards this
    // actor.
    player.LastAttacker = attacker;
    if (world.counters.VictoryActive)
        return;
    if (player.Difficulty == 0 && (world.gameType == 0 || world.gameType == 1))
        points /= 4;
    player.Health -= points;
    if (player.Health <= 0) {
        player.Health = 0;
        world.playState = kDied;
    }
    world.services->StartDamageFlash(points);
    world.services->RedrawStatus(StatusItem::Face);
    world.services->RedrawStatus(StatusItem::Health);
}

void HealSelf(World& world, int points) {
    Player& player = world.player;
    player.Health = std::min(player.Health + points, Amount(world, amtMaxHealth));
    world.services->RedrawStatus(StatusItem::Face);
    world.services->RedrawStatus(StatusItem::Health);
}

void GivePoints(World& world, int points) {
    Player& player = world.player;
    player.Score = std::max(player.Score + points, 0);
    const int extra = Amount(world, amtExtraPoints);
    // With 0 or less the threshold would not rise and the loop would not end.
    if (extra > 0) {
        // One award can pass several thresholds: with 20000 points a life, a score going from
        // 19000 to 64000 gives three lives and moves the next threshold to 80000.
        while (player.Score >= player.NextExtraLife) {
            player.NextExtraLife += extra;
            GiveExtraLife(world);
        }
    }
    world.services->RedrawStatus(StatusItem::Score);
}

void GiveExtraLife(World& world) {
    Player& player = world.player;
    // At the limit no life is added, yet the redraw and the sound still follow.
    if (player.Lives < Amount(world, amtMaxLives))
        player.Lives += 1;
    world.services->RedrawStatus(StatusItem::Lives);
    world.services->PlaySound(st_1up);
}

void GiveKey(World& world, int n) {
    // Pick-ups pass their amount less 1, so amount 0 arrives as -1; shifting by that would be
    // undefined.
    if (n < 0 || n > 7)
        return;
    world.player.Keys |= 1u << n;
    world.player.KeyCounts[n] += 1;
    world.services->RedrawStatus(StatusItem::Keys);
}

void GiveGem(World& world, int n) {
    if (n < 0 || n > 31)
        return;
    world.player.Gems |= 1u << n;
    world.services->RedrawStatus(StatusItem::Gems);
}

void GiveScroll(World& world, int n) {
    if (n < 0 || n > 7)
        return;
    world.player.Scrolls = static_cast<std::uint8_t>(world.player.Scrolls | (1u << n));
    world.services->RedrawStatus(StatusItem::Scrolls);
    world.services->ShowScroll(n);
}

void GiveBolts(World& world, int n) {
    world.player.Bolts = std::min(world.player.Bolts + n, Amount(world, amtMaxBolts));
    world.services->RedrawStatus(StatusItem::Bolts);
}

void GiveNukes(World& world, int n) {
    world.player.Nukes = std::min(world.player.Nukes + n, Amount(world, amtMaxNukes));
    world.services->RedrawStatus(StatusItem::Nukes);
}

void GivePotions(World& world, int n) {
    world.player.Potions = std::min(world.player.Potions + n, Amount(world, amtMaxPotions));
    world.services->RedrawStatus(StatusItem::Potions);
}

// Sets health, ammunition, weapons and items back to their start. Score, lives and the current map
// are left alone because PlayerDied uses this too.
void ResetPlayer(World& world) {
    Player& player = world.player;
    player.CurrentWeapon = -1;
    player.BestWeapon = -1;
    player.Health = Amount(world, amtStartHealth);
    // Each start weapon is added to OwnedWeapons, and the last in the list ends up in hand. With
    // an empty list the weapon stays -1, none.
    for (const int weapon : StartWeapons(world)) {
        player.CurrentWeapon = weapon;
        player.BestWeapon = weapon;
        player.ChosenWeapon = weapon;
        if (weapon >= 0 && weapon < 32)
            player.OwnedWeapons |= 1u << weapon;
    }
    player.Ammo = Amount(world, amtStartAmmo);
    player.Keys = 0;
    player.KeyCounts.fill(0);
    player.AttackFrame = 0;
    player.AttackTime = 0;
    player.WeaponFrame = 0;
    player.Bolts = 0;
    player.Nukes = 0;
    player.Potions = 0;
    player.Gems = 0;
    player.TimeFreeze = 0;
}

void NewGame(World& world) {
    ResetPlayer(world);
    Player& player = world.player;
    player.Score = 0;
    world.oldScore = 0;
    player.Lives = Amount(world, amtStartLives);
    // CurrentEpisode must be chosen before this is called.
    player.CurrentMap = EpisodeStartMap(world, player.CurrentEpisode);
    player.NextExtraLife = Amount(world, amtExtraPoints);
    world.services->RedrawStatus(StatusItem::Face);
}

bool PlayerDied(World& world) {
    Player& player = world.player;
    Camera& c = player.camera;
    player.CurrentWeapon = -1;
    world.services->PlaySound(st_playerdeath);
    float kx = 0.0f;
    float ky = 0.0f;
    if (player.LastAttacker >= 0 && world.services->ActorPosition(player.LastAttacker, kx, ky)) {
        float a = VectorAngle(c.PosY - ky, kx - c.PosX);
        if (a < 0.0f)
            a += kTwoPi;
        const int target = static_cast<int>(std::nearbyint(a / kTwoPi * 360.0f));
        const int current = c.Angle;
        // The two ways round are compared: from 350 to 20 it is 30 degrees counterclockwise and
        // 330 clockwise, so the view turns counterclockwise.
        const int ccwDistance = target - current + (target < current ? 360 : 0);
        const int cwDistance = current - target + (target > current ? 360 : 0);
        const bool counterClockwise = ccwDistance < cwDistance;
        float f = static_cast<float>(current);
        // Moves the start by a full turn so that f runs to the target without a jump: 350 becomes
        // -10 and climbs to 20.
        if (counterClockwise && f > static_cast<float>(target))
            f -= 360.0f;
        if (!counterClockwise && f < static_cast<float>(target))
            f += 360.0f;
        // A clock that never moves would turn forever; the bound is far
        // beyond any real turn.
        for (int step = 0; step < 100000; ++step) {
            const float turn = static_cast<float>(world.services->NextFrame()) * 0.14f;
            // Clamping makes the last step land exactly on the target, which the test that ends
            // the loop depends on.
            f = counterClockwise ? std::min(f + turn, static_cast<float>(target))
                                 : std::max(f - turn, static_cast<float>(target));
            c.Angle = NormaliseAngle(Floor(f));
            SetCamera(world);
            world.services->DrawFrame(world);
            if (Floor(f) == target)
                break;
        }
    }
    world.services->ClearFlashes();
    world.services->ClearKeys();
    world.services->WaitTics(100);
    world.services->WaitSoundDone();
    player.Lives -= 1;
    // Zero lives still allows another try; dying with none left gives -1 and ends the game.
    if (player.Lives < 0) {
        world.services->ShowDeathScreen(world);
        return false;
    }
    ResetPlayer(world);
    for (const StatusItem item : {StatusItem::Keys, StatusItem::Weapon, StatusItem::Ammo,
                                  StatusItem::Face, StatusItem::Health, StatusItem::Lives})
        world.services->RedrawStatus(item);
    return true;
}

void VictorySpin(World& world, int frameMs) {
    Player& player = world.player;
    Camera& c = player.camera;
    if (!HasVictoryRun(world)) {
        world.playState = kVictorious;
        return;
    }
    // Chosen once, about five rows north of the player: from row 30 the result is 24.8125, rounded
    // to 25.
    if (player.VictoryTargetY == -1) {
        player.VictoryTargetY =
            static_cast<int>(std::nearbyint(static_cast<float>(c.TileY) - 5.0f - 0.1875f));
        player.SpinCarry = 0.0f;
    }
    // Whole degrees a pass, the rest carried: passes under 4.77 ms turn too.
    const float turned = player.SpinCarry + static_cast<float>(frameMs) * 3.0f / kMsPerTic;
    const int step = Floor(turned);
    player.SpinCarry = turned - static_cast<float>(step);
    // The view goes to 270, south, without crossing 0, so from 10 degrees it turns up through 260
    // degrees.
    if (c.Angle < 270)
        c.Angle = std::min(c.Angle + step, 270);
    else if (c.Angle > 270)
        c.Angle = std::max(c.Angle - step, 270);
    const float target = static_cast<float>(player.VictoryTargetY);
    // Moves 1/16 of a cell a tic, so from 30.5 to 25 takes 88 tics, about 1.26 seconds. The
    // position is written directly, without TryMove, and walls do not stop it.
    if (c.PosY > target)
        c.PosY =
            std::max(c.PosY - static_cast<float>(frameMs) * 4096.0f / 65536.0f / kMsPerTic, target);
    SetCamera(world);
}

} // namespace velmora
