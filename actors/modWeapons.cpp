/*
 * Turns the player's key presses into attacks and carries them out. A new press of fire puts the
 * player in the attacking state; from then on each pass counts down the current frame's time,
 * performs that frame's attack when it runs out and steps on, until the last frame returns the
 * player to normal. Shots and stabs pick an actor near the middle of the view and damage it
 * directly, while charged throws, bolts and nukes put projectile actors into the world.
 * AttackFrame, AttackTime and ChargeStart in the player record carry the attack from one pass to
 * the next.
 */
#include "actors/modWeapons.h"

#include "actors/modActorStates.h"
#include "actors/modActors.h"
#include "core/modGlobal.h"
#include "world/Definitions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmora {

namespace {

constexpr float kSpeedScale = 65536.0f;
constexpr float kKnifeReach = 2.25f; // squared: a cell and a half
constexpr float kKnifeSearch = 100.0f;
constexpr float kGunSearch = 2147483648.0f;
constexpr int kBoltBurst = 8;
constexpr int kBoltInterval = 100;
constexpr int kNukeProjectiles = 16;

// Gives nullptr for a weapon number out of range as well as for a world without a definition, so
// callers must test the result.
const WeaponDef* CurrentWeaponDef(const World& world) {
    const int w = world.player.CurrentWeapon;
    if (!world.definition || w < 0 || w >= static_cast<int>(world.definition->Weapons.size()))
        return nullptr;
    return &world.definition->Weapons[w];
}

bool NewlyPressed(bool now, bool before) {
    return now && !before;
}

void PlayWeaponSound(World& world) {
    const WeaponDef* weapon = CurrentWeaponDef(world);
    if (weapon && weapon->Sound >= 0)
        world.services->PlayDigitisedSound(weapon->Sound);
}

// Moves the start forward so that the charge never exceeds kFullCharge. A charge held too long
// then measures exactly kFullCharge, which FireCharged still counts as full.
void ClampCharge(Player& player) {
    if (player.WeaponClock - player.ChargeStart > kFullCharge)
        player.ChargeStart = player.WeaponClock - kFullCharge;
}

void Charge(World& world) {
    Player& player = world.player;
    // A ChargeStart of 0 means no charge is running. Later calls keep the first start, so the
    // charge grows over repeated frames.
    if (player.ChargeStart == 0)
        player.ChargeStart = player.WeaponClock;
    ClampCharge(player);
    world.services->RedrawStatus(StatusItem::Charge);
}

void ChargeThrow(World& world) {
    ClampCharge(world.player);
    // FireCharged resets ChargeStart, so the redraw has to follow it to show the spent charge.
    FireCharged(world);
    world.services->RedrawStatus(StatusItem::Charge);
}

void FireShot(World& world, int e) {
    Player& player = world.player;
    if (player.Ammo > 0) {
        GunAttack(world);
        player.Ammo -= 1;
        world.services->RedrawStatus(StatusItem::Ammo);
    } else {
        // PlayerAttack adds one more after this, so an empty gun at frame 1 goes on at frame 3, or
        // ends the attack if there is no such frame.
        player.AttackFrame = e + 1;
    }
}

// A repeat frame goes two back so that the step after it replays the frame
// before; never before the first frame.
int RepeatFrame(int e) {
    return std::max(e - 2, -1);
}

// The attack kind of frame e; the frame the animation goes on from may
// change (repeats, a released recharge).
void RunAttackKind(World& world, const WeaponDef& weapon, int e) {
    Player& player = world.player;
    const PlayerInput& in = world.input;
    switch (weapon.Attack[e].Kind) {
    case at_knife:
        KnifeAttack(world);
        break;
    case at_fireshot:
        FireShot(world, e);
        break;
    case at_machinegunrepeat:
        // This kind fires nothing itself; it only sends the animation back to the frame before,
        // whose own attack runs again. Without ammunition or with the button released, the
        // animation runs out.
        if (in.Fire && player.Ammo > 0)
            player.AttackFrame = RepeatFrame(e);
        break;
    case at_chaingunrepeat:
        // With no ammunition the shot is left out and the frame is not repeated, so FireShot below
        // is reached only when it can fire.
        if (player.Ammo <= 0)
            break;
        if (in.Fire) {
            player.AttackFrame = RepeatFrame(e);
            e = player.AttackFrame;
        }
        FireShot(world, e);
        break;
    case at_charge:
        Charge(world);
        break;
    case at_recharge:
        Charge(world);
        if (in.Fire) {
            player.AttackFrame = RepeatFrame(e);
            world.services->RedrawStatus(StatusItem::Charge);
        } else {
            // The last index makes PlayerAttack end the attack right after this call: with 5
            // frames it is set to 4, and 4 + 1 reaches the count. The throw is therefore made
            // here, not left to a later frame.
            player.AttackFrame = static_cast<int>(weapon.Attack.size()) - 1;
            ChargeThrow(world);
        }
        break;
    case at_chargethrow:
        ChargeThrow(world);
        break;
    case at_magicthrow:
        SpawnPlayerProjectile(world, -1, 0);
        break;
    default:
        break;
    }
}

void EndAttack(World& world) {
    Player& player = world.player;
    player.PlayerState = kPlayerNormal;
    // ChosenWeapon survives running dry: weapon 0 takes over below when ammunition is gone, and
    // the chosen one returns at the end of the first attack that finishes with ammunition again.
    if (player.Ammo > 0 && player.ChosenWeapon != player.CurrentWeapon) {
        player.CurrentWeapon = player.ChosenWeapon;
        world.services->RedrawStatus(StatusItem::Weapon);
    }
    if (player.Ammo == 0) {
        player.CurrentWeapon = 0;
        world.services->RedrawStatus(StatusItem::Weapon);
    }
    player.AttackFrame = 0;
    player.WeaponFrame = 0;
}

} // namespace

void WeaponControl(World& world) {
    SelectWeapon(world);
    Player& player = world.player;
    PlayerInput& in = world.input;
    // Fire is ignored while a bolt burst is still running.
    if (NewlyPressed(in.Fire, in.FireBefore) && player.BoltBurst == 0)
        StartAttack(world);
    if (NewlyPressed(in.Bolt, in.BoltBefore))
        UseBolt(world);
    // One projectile at most leaves per pass. UseBolt sets the time to 0, so the first need not
    // wait; one fired at clock 1000 lets the next go once the clock is past 1100.
    if (player.BoltBurst > 0 && player.WeaponClock > player.BoltBurstTime) {
        SpawnPlayerProjectile(world, -1, 0);
        player.BoltBurst -= 1;
        player.BoltBurstTime = player.WeaponClock + kBoltInterval;
    }
    if (NewlyPressed(in.Nuke, in.NukeBefore))
        UseNuke(world);
    if (NewlyPressed(in.Potion, in.PotionBefore))
        UsePotion(world);
}

void SelectWeapon(World& world) {
    Player& player = world.player;
    // EGA data sets read the scrolls the player has on these keys.
    if (world.egaDataSet) {
        for (int i = 0; i < 8; ++i) {
            if (world.input.NumberKeys[static_cast<std::size_t>(i)] &&
                (player.Scrolls & (1u << i)) != 0) {
                world.services->ShowScroll(i);
                return;
            }
        }
        return;
    }
    if (player.Ammo <= 0)
        return;
    const int weapons = world.definition ? static_cast<int>(world.definition->Weapons.size()) : 0;
    // Without a definition this is -1 and no key selects anything. If several keys are down, the
    // lowest number wins.
    const int last = std::min({player.BestWeapon, weapons - 1, 7});
    for (int i = 0; i <= last; ++i) {
        if (!world.input.NumberKeys[static_cast<std::size_t>(i)])
            continue;
        player.CurrentWeapon = i;
        player.ChosenWeapon = i;
        world.services->RedrawStatus(StatusItem::Weapon);
        return;
    }
}

void StartAttack(World& world) {
    const WeaponDef* weapon = CurrentWeaponDef(world);
    if (!weapon || weapon->Attack.empty())
        return;
    Player& player = world.player;
    // Marks the press as used, so that PlayerAttack does not take it for a new one and clear Fire,
    // which the repeating attacks read.
    world.input.FireBefore = true;
    player.PlayerState = kPlayerAttacking;
    player.AttackFrame = 0;
    player.AttackTime = weapon->Attack[0].Time;
    player.WeaponFrame = weapon->Attack[0].Frame;
}

void PlayerAttack(World& world, int frameMs) {
    if (world.counters.VictoryActive) {
        VictorySpin(world, frameMs);
        return;
    }
    world.services->RedrawStatus(StatusItem::Face);
    PlayerInput& in = world.input;
    if (NewlyPressed(in.Use, in.UseBefore))
        in.Use = false;
    // A press that begins during an attack is dropped. RunAttackKind therefore sees Fire only when
    // the button was already down before.
    if (NewlyPressed(in.Fire, in.FireBefore))
        in.Fire = false;
    ControlMovement(world, frameMs);
    // Movement can start the victory run, and the attack must not go on after that.
    if (world.counters.VictoryActive)
        return;
    Player& player = world.player;
    const WeaponDef* weapon = CurrentWeaponDef(world);
    if (!weapon || weapon->Attack.empty()) {
        EndAttack(world);
        return;
    }
    const int frames = static_cast<int>(weapon->Attack.size());
    player.AttackTime -= frameMs;
    // A long pass may finish several frames: with 20 ms left, frames of 20 ms and a pass of 50 ms,
    // the time goes -30, -10, 10 and two attacks are carried out.
    while (player.AttackTime < 1) {
        const int e = std::clamp(player.AttackFrame, 0, frames - 1);
        const int duration = weapon->Attack[e].Time;
        RunAttackKind(world, *weapon, e);
        // Tested after the attack, which may have moved AttackFrame. It also keeps the index below
        // within the list; a repeat from -1 lands on frame 0.
        if (player.AttackFrame + 1 >= frames) {
            EndAttack(world);
            return;
        }
        // Frames of no time would never let the pass end.
        player.AttackTime += std::max(duration, 1);
        player.AttackFrame += 1;
        player.WeaponFrame = weapon->Attack[player.AttackFrame].Frame;
    }
}

// Returns the nearest actor in the aiming window that is closer than best, or 0 for none. At equal
// distance the lower slot is kept.
int AimedActor(const World& world, float best) {
    const Player& player = world.player;
    const Camera& c = player.camera;
    int found = 0;
    for (int slot = 1; slot <= world.actors.Count(); ++slot) {
        const Actor& actor = world.actors.Actors[slot];
        const int needed = kActorVisible | kActorShootable;
        if (actor.Active == -1 || (actor.Flags & needed) != needed)
            continue;
        const float a = actor.X - player.LookX;
        const float b = actor.Y - player.LookY;
        float depth = c.DirX * a + c.DirY * b;
        // Avoids a division by zero for an actor exactly abreast of the view point.
        if (depth == 0.0f)
            depth = 0.00001f;
        const float side = -c.DirY * a + c.DirX * b;
        // Projects the actor to a screen column and accepts it within 31 columns of the centre,
        // 159. At depth 4, half a cell aside gives 27 columns and is accepted; a whole cell gives
        // 55 and is not.
        if (std::abs(RoundEven(side * 218.75f / depth + 159.0f) - 159) >= 32)
            continue;
        if (actor.ViewDistance < best) {
            best = actor.ViewDistance;
            found = slot;
        }
    }
    return found;
}

void GunAttack(World& world) {
    PlayWeaponSound(world);
    // Set before the search, so a miss is heard as well.
    world.player.MadeNoise = true;
    const int slot = AimedActor(world, kGunSearch);
    // A blocked line is a miss: nothing nearer lies in the window.
    if (slot == 0 || !CheckLine(world, slot))
        return;
    const Actor& actor = world.actors.Actors[slot];
    const Camera& c = world.player.camera;
    // Distance is the larger of the two tile differences, so a diagonal neighbour counts as 1.
    const int d = std::max(std::abs(actor.TileX - c.TileX), std::abs(actor.TileY - c.TileY));
    const float r = static_cast<float>(RandomByte());
    int damage = 0;
    if (d <= 1) {
        damage = RoundEven(r / 4.0f);
    } else if (d <= 3) {
        damage = RoundEven(r / 6.0f);
    } else {
        // Beyond 3 cells the same roll decides both hit and damage: at 10 cells it takes 120 or
        // more, so a hit there does at least 20 points.
        if (r / 12.0f < static_cast<float>(d))
            return;
        damage = RoundEven(r / 6.0f);
    }
    DamageActor(world, slot, damage);
}

void KnifeAttack(World& world) {
    PlayWeaponSound(world);
    const int slot = AimedActor(world, kKnifeSearch);
    // ViewDistance is a squared distance, so it is compared with the squared reach. Unlike the
    // gun, the knife does not set MadeNoise.
    if (slot == 0 || world.actors.Actors[slot].ViewDistance > kKnifeReach)
        return;
    DamageActor(world, slot, RoundEven(static_cast<float>(RandomByte()) / 16.0f));
}

int SpawnPlayerProjectile(World& world, int projectileClass, int angleOffset) {
    const WeaponDef* weapon = CurrentWeaponDef(world);
    // A negative class means the current weapon's own. Class 0 or one out of range returns 0
    // before sound, noise or a new record.
    const int cls = projectileClass < 0 ? (weapon ? weapon->ProjectileClass : 0) : projectileClass;
    if (!world.definition || cls <= 0 || cls >= static_cast<int>(world.definition->Classes.size()))
        return 0;
    PlayWeaponSound(world);
    world.player.MadeNoise = true;
    const int slot = NewActor(world);
    world.actors.Actors[slot].Class = cls;
    SetState(world, slot, s_projectile);
    Actor& p = world.actors.Actors[slot];
    const Camera& c = world.player.camera;
    p.TicCount = 1;
    // Starts half a cell ahead of the player, along the view.
    p.X = c.PosX + c.DirX / 2.0f;
    p.Y = c.PosY + c.DirY / 2.0f;
    p.TileX = static_cast<int>(std::floor(p.X));
    p.TileY = static_cast<int>(std::floor(p.Y));
    p.Dir = kDirNone;
    int angle = c.Angle + angleOffset;
    if (angle > 360)
        angle -= 360;
    if (angle < 0)
        angle += 360;
    p.Angle = angle;
    p.Speed = static_cast<float>(world.definition->Classes[cls].Speed) / kSpeedScale;
    p.Flags = kActorNeverMark;
    p.Active = 1;
    p.NoClip = 0;
    // Any value but 0 makes ProjectileFlight test for actors instead of the player.
    p.PlayerOwned = -1;
    return slot;
}

void FireCharged(World& world) {
    Player& player = world.player;
    const WeaponDef* weapon = CurrentWeaponDef(world);
    if (weapon) {
        const bool full = player.WeaponClock - player.ChargeStart >= kFullCharge;
        // A negative FullProjectileClass falls back to the weapon's ordinary projectile inside
        // SpawnPlayerProjectile.
        SpawnPlayerProjectile(world, full ? weapon->FullProjectileClass : weapon->ProjectileClass,
                              0);
    }
    player.ChargeStart = 0;
}

void UseBolt(World& world) {
    Player& player = world.player;
    if (player.Bolts <= 0)
        return;
    world.input.BoltBefore = true;
    player.BoltBurst = kBoltBurst;
    player.BoltBurstTime = 0;
    player.Bolts -= 1;
    world.services->RedrawStatus(StatusItem::Bolts);
}

void UseNuke(World& world) {
    Player& player = world.player;
    if (player.Nukes <= 0)
        return;
    world.input.NukeBefore = true;
    // Multiplying before dividing spreads the rounding over the circle: the last offset is 15 *
    // 360 / 16 = 337, where steps of a rounded 22 would stop at 330.
    for (int i = 0; i < kNukeProjectiles; ++i)
        SpawnPlayerProjectile(world, -1, i * 360 / kNukeProjectiles);
    player.Nukes -= 1;
    world.services->RedrawStatus(StatusItem::Nukes);
}

void UsePotion(World& world) {
    Player& player = world.player;
    const int maxHealth = Amount(world, amtMaxHealth);
    // At full health the potion is kept. Otherwise it heals exactly what is missing.
    if (player.Potions <= 0 || player.Health >= maxHealth)
        return;
    world.input.PotionBefore = true;
    HealSelf(world, maxHealth - player.Health);
    player.Potions -= 1;
    world.services->RedrawStatus(StatusItem::Potions);
}

} // namespace velmora
