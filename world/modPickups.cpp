/*
 * Decides what happens when the player touches a static object. GetBonus finds the object's type
 * and lets ApplyClass carry out the effect; only if that reports the object as taken do the sound,
 * the flash and the removal follow. Effects go through the Give functions, which cap amounts and
 * redraw the status, or set playState to end the level. Warp gates stay in place and rely on
 * WarpLock and onWarpGate, shared with CheckTile, to keep the player from being sent straight
 * back.
 */
#include "world/modPickups.h"

#include "core/modGlobal.h"
#include "world/Definitions.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Follows two indices, from the object to its definition and from there to its type. Null means
// that either is out of range or no definition is loaded, and callers must test for it.
const ObjectType* TypeOf(const World& world, const StaticObject& object) {
    if (!world.definition)
        return nullptr;
    const auto& defs = world.definition->ObjectDefs;
    if (object.ObjectIndex < 0 || object.ObjectIndex >= static_cast<int>(defs.size()))
        return nullptr;
    const auto& types = world.definition->ObjectTypes;
    const int t = defs[object.ObjectIndex].Type;
    if (t < 0 || t >= static_cast<int>(types.size()))
        return nullptr;
    return &types[t];
}

// The first other warp gate of the same amount, or -1.
int PartnerGate(const World& world, int slot, int amount) {
    const StaticTable& statics = world.statics;
    // The lowest matching slot wins, so gates should share an amount only in pairs: with gates in
    // slots 2, 5 and 9, 2 leads to 5, but 5 and 9 both lead to 2.
    for (int s = 0; s < statics.StaticCount; ++s) {
        if (s == slot || statics.Objects[s].Sprite == -1)
            continue;
        const ObjectType* type = TypeOf(world, statics.Objects[s]);
        if (type && type->Class == oc_warpgate && type->Amount == amount)
            return s;
    }
    return -1;
}

void UseWarpGate(World& world, int slot, int amount) {
    // Set before the lock is tested, so that CheckTile sees a player still standing on a gate and
    // keeps WarpLock.
    world.onWarpGate = true;
    Player& player = world.player;
    if (player.WarpLock)
        return;
    // Locked before the move because CheckTile compares later slots with the player's new cell: a
    // partner gate in a higher slot is met in the same loop and would send the player back.
    player.WarpLock = true;
    world.services->FadeOutBlack();
    const int partner = PartnerGate(world, slot, amount);
    // Without a partner the screen stays dark until the next fade-in: the
    // player has stepped on a gate that leads nowhere.
    if (partner < 0)
        return;
    const StaticObject& gate = world.statics.Objects[partner];
    player.camera.PosX = static_cast<float>(gate.CellX) + 0.5f;
    player.camera.PosY = static_cast<float>(gate.CellY) + 0.5f;
    SetCamera(world);
    world.services->RedrawStatus(StatusItem::All);
    world.services->FadeInDefault();
}

// The class's effect; false when the object stays (refused, or a class whose
// object is never taken).
bool ApplyClass(World& world, int slot, const ObjectType& type) {
    Player& player = world.player;
    const StaticObject& object = world.statics.Objects[slot];
    switch (type.Class) {
    case oc_normal:
    case oc_solid:
        return true;
    case oc_lowhealth:
        // Taken only at or below the limit: with a limit of 10, a player with 11 health leaves it.
        if (player.Health > Amount(world, amtGibLimit))
            return false;
        HealSelf(world, type.Amount);
        return true;
    case oc_health:
        if (player.Health == Amount(world, amtMaxHealth))
            return false;
        HealSelf(world, type.Amount);
        return true;
    case oc_key:
        // Amounts count from 1 and keys from 0, so amount 1 gives key 0. Weapons, maps, scrolls
        // and gems are shifted in the same way.
        GiveKey(world, type.Amount - 1);
        return true;
    case oc_treasure:
        GivePoints(world, type.Amount);
        world.counters.TreasureFound += 1;
        return true;
    case oc_ammo:
        if (player.Ammo == Amount(world, amtMaxAmmo))
            return false;
        GiveAmmo(world, type.Amount);
        return true;
    case oc_weapon:
        // Taken even by a player who has this weapon and full ammunition.
        GiveWeapon(world, type.Amount - 1);
        return true;
    case oc_warp:
        world.playState = kWarped;
        player.CurrentMap = type.Amount - 1;
        return true;
    case oc_life:
        HealSelf(world, 99);
        GiveAmmo(world, 25);
        GiveExtraLife(world);
        world.counters.TreasureFound += 1;
        return true;
    case oc_bolts:
        if (player.Bolts == Amount(world, amtMaxBolts))
            return false;
        GiveBolts(world, 1);
        return true;
    case oc_nukes:
        if (player.Nukes == Amount(world, amtMaxNukes))
            return false;
        GiveNukes(world, 1);
        return true;
    case oc_potion:
        if (player.Potions == Amount(world, amtMaxPotions))
            return false;
        GivePotions(world, 1);
        return true;
    case oc_scroll:
        GiveScroll(world, type.Amount - 1);
        return true;
    case oc_endgame:
        world.playState = kVictorious;
        // The level ends through playState, and false leaves the object in place without sound or
        // flash.
        return false;
    case oc_exitgate:
        world.playState = kCompleted;
        player.ExitTile = world.map.Cell(object.CellX, object.CellY);
        return false;
    case oc_warpgate:
        UseWarpGate(world, slot, type.Amount);
        return false;
    case oc_chest:
        // Each item has its own draw, rounded down: a fraction of 0.5 gives 4, and one below 0.125
        // gives none. The chest is taken even if the player can carry no more.
        GiveBolts(world, static_cast<int>(std::floor(8.0 * RandomFraction())));
        GiveNukes(world, static_cast<int>(std::floor(8.0 * RandomFraction())));
        GivePotions(world, static_cast<int>(std::floor(8.0 * RandomFraction())));
        return true;
    case oc_gem:
        GiveGem(world, type.Amount - 1);
        return true;
    case ObjectClassLimit:
        // Replaces the time left instead of adding to it. PlayerThink counts it down by frameMs,
        // so the amount is in milliseconds.
        player.TimeFreeze = type.Amount;
        return true;
    default:
        return false;
    }
}

} // namespace

// The slot is not checked here; the caller must pass one that exists.
void GetBonus(World& world, int slot) {
    StaticObject& object = world.statics.Objects[slot];
    const ObjectType* type = TypeOf(world, object);
    if (!type || !ApplyClass(world, slot, *type))
        return;
    // No further checks are needed, as a type was found only through a loaded definition and a
    // valid ObjectIndex.
    const ObjectDef& def = world.definition->ObjectDefs[object.ObjectIndex];
    if (def.PickupSound >= 0) {
        world.services->PlaySoundNumber(def.PickupSound);
        if (def.PickupFace >= 0)
            world.services->ShowPickupFace(def.PickupFace, def.PickupSound);
    }
    world.services->StartBonusFlash();
    // Sprite -1 marks the slot as empty for the loops over objects. The slot itself stays, so
    // other slot numbers do not shift.
    object.Sprite = -1;
}

void GiveAmmo(World& world, int n) {
    Player& player = world.player;
    // Must be tested before the rounds are added, since afterwards Ammo would no longer be 0.
    if (player.Ammo == 0 && player.AttackFrame == 0) {
        player.CurrentWeapon = player.ChosenWeapon;
        world.services->RedrawStatus(StatusItem::Weapon);
    }
    player.Ammo = std::min(player.Ammo + n, Amount(world, amtMaxAmmo));
    world.services->RedrawStatus(StatusItem::Ammo);
}

void GiveWeapon(World& world, int n) {
    GiveAmmo(world, 6);
    Player& player = world.player;
    // Weapon numbers serve as ranks; an equal or lower one gives only the six rounds and leaves
    // the weapon in hand alone.
    if (n > player.BestWeapon) {
        player.BestWeapon = n;
        player.CurrentWeapon = n;
        player.ChosenWeapon = n;
        world.services->RedrawStatus(StatusItem::Weapon);
    }
}

} // namespace velmora
