// World blocks: objects, walls, weapon, and the validation at the end of a
// script that adds the default walls and doors.
#include "script/ZPKReader.h"

#include <cmath>

namespace velmora {

// Turns the world blocks of a script into object, wall, door and weapon definitions in the shared
// game_ lists, then checks and completes the whole definition. Entries refer to each other by
// index or code, so script order counts: a type must exist before an object uses it, a wall or
// object before it is animated, and a weapon before a type hands it out. ValidateGameDefinition
// has to run last, since it fills empty wall and door lists with defaults and depends on flags set
// by the game-wide blocks.
bool ZPKReader::ParseObjects(int& i) {
    int endLine = -1;
    return ReadBlockLines(i, endLine, [&](int line, const std::string& word) {
        const std::vector<std::string> p = SplitArgs(Line(line), word == "addtype" || word == "addobject" ? 4 : 3);
        if (word == "addtype") {
            // The name is taken as written (or unquoted), not looked up:
            // a name that is taken must be refused, not replaced by its value.
            std::string name = p[1];
            if (!name.empty() && name[0] == '"' && !ResolveToken(name, line, name)) return false;
            // The variable holds the index this type is about to get: with three types stored it
            // is "3", and the push_back below puts the type there. Adding to ObjectTypes in
            // between would make the name point at the wrong type.
            if (!DefineVariable(name, std::to_string(game_.ObjectTypes.size()), line)) return false;
            ObjectType type;
            if (!ReadNumber(p[2], line, 0, ObjectClassLimit, type.Class)) return false;
            // A class either takes no amount or an amount 1..maxAmount; a
            // maximum of 0 (amtMaxAmmo set to 0) refuses every amount.
            bool hasAmount = true;
            int maxAmount = 0;
            // The limits are those in force at this line, so setamount and the weapon blocks must
            // come before the types that depend on them. With no weapon defined the limit is 0 and
            // a weapon type cannot be added.
            switch (type.Class) {
            case oc_lowhealth:
            case oc_health: maxAmount = game_.Amounts[amtMaxHealth]; break;
            case oc_key: maxAmount = 8; break;
            case oc_treasure: maxAmount = 100000; break;
            case oc_ammo: maxAmount = game_.Amounts[amtMaxAmmo]; break;
            case oc_weapon: maxAmount = static_cast<int>(game_.Weapons.size()); break;
            case oc_warp: maxAmount = limits_.mapCount; break;
            case oc_scroll:
            case oc_warpgate: maxAmount = 8; break;
            case oc_gem: maxAmount = 5; break;
            case ObjectClassLimit: maxAmount = 100000; break;
            // For these classes p[3] is not read and type.Amount keeps its initial value.
            default: hasAmount = false; break;
            }
            if (hasAmount) {
                // A weapon amount names a weapon (number + 1): always checked.
                const bool ok = type.Class == oc_weapon ? ReadIndex(p[3], line, 1, maxAmount, type.Amount)
                                                        : ReadNumber(p[3], line, 1, maxAmount, type.Amount);
                if (!ok) return false;
            }
            game_.ObjectTypes.push_back(type);
            return true;
        }
        if (word == "addobject") {
            ObjectDef object;
            if (!ReadNumber(p[1], line, 1, 65535, object.MapCode)) return false;
            if (!ReadSprite(p[2], line, object.Sprite)) return false;
            if (!ReadIndex(p[3], line, 0, static_cast<int>(game_.ObjectTypes.size()) - 1, object.Type)) return false;
            game_.ObjectDefs.push_back(object);
            return true;
        }
        if (word == "setsound" || word == "animate" || word == "setface") {
            int code = 0;
            if (!ReadNumber(p[1], line, 0, 0, code)) return false;
            // The code counts only if addobject has defined it, so this lookup is the real check
            // on the number.
            const int index = FindObjectDef(game_, code);
            if (index < 0) {
                ReportScriptError("Undefined object code.", line);
                return false;
            }
            ObjectDef& object = game_.ObjectDefs[static_cast<std::size_t>(index)];
            if (word == "setsound") return ReadNumber(p[2], line, soundRange_, object.PickupSound);
            if (word == "animate") {
                // animate takes one argument more than setsound and setface, so the line is split
                // again into four parts.
                const std::vector<std::string> q = SplitArgs(Line(line), 4);
                return ReadNumber(q[2], line, 1, 16, object.FrameCount) &&
                       ReadNumber(q[3], line, 1, 4, object.AnimationSpeed);
            }
            int face = 0;
            if (!ReadNumber(p[2], line, pictureRange_, face)) return false;
            // -1 means no pickup sound is set. The face is stored all the same; placing setsound
            // before setface avoids the warning.
            if (object.PickupSound == -1)
                ReportWarning("Cannot set the pickup face for an object with no pick up sound.", line);
            object.PickupFace = face;
            return true;
        }
        ReportScriptError("Unknown command", line);
        return false;
    });
}

// Each wall has a north-south and an east-west frame list, which grow together and so stay equal
// in length. addwall and explosion build a wall in a local and append it when complete, while
// animate changes a stored wall in place.
bool ZPKReader::ParseWalls(int& i) {
    int endLine = -1;
    return ReadBlockLines(i, endLine, [&](int line, const std::string& word) {
        // Appends texture pairs from parts[first] on.
        auto readFrames = [&](const std::vector<std::string>& parts, std::size_t first, WallDef& wall) {
            // Both numbers are read before either is stored, so a bad second number cannot leave
            // the lists uneven. With seven parts and first at 3, k takes 3 and 5 and adds two
            // pairs.
            for (std::size_t k = first; k + 1 < parts.size(); k += 2) {
                int northSouth = 0, eastWest = 0;
                if (!ReadNumber(parts[k], line, wallTextureRange_, northSouth)) return false;
                if (!ReadNumber(parts[k + 1], line, wallTextureRange_, eastWest)) return false;
                wall.NorthSouthFrames.push_back(northSouth);
                wall.EastWestFrames.push_back(eastWest);
            }
            return true;
        };

        if (word == "addwall") {
            const std::vector<std::string> p = SplitArgs(Line(line), 6);
            WallDef wall;
            int texture = 0;
            if (!ReadNumber(p[1], line, 1, kMaxWallCode, wall.Code)) return false;
            if (!ReadNumber(p[2], line, wallTextureRange_, texture)) return false;
            wall.NorthSouthFrames.push_back(texture);
            // Without a second texture the east-west side takes the next number, so 10 gives 10
            // and 11. Flags and key follow the second texture on the line and are read only when
            // it is given.
            if (p[3].empty()) {
                wall.EastWestFrames.push_back(texture + 1);
            } else {
                if (!ReadNumber(p[3], line, wallTextureRange_, texture)) return false;
                wall.EastWestFrames.push_back(texture);
                if (!p[4].empty() && !ReadNumber(p[4], line, 0, 7, wall.Flags)) return false;
                if (wall.Flags == wf_key && !p[5].empty() && !ReadNumber(p[5], line, 1, 8, wall.Key)) return false;
            }
            game_.WallDefs.push_back(wall);
            return true;
        }
        if (word == "animate") {
            const std::vector<std::string> p = SplitArgs(Line(line), -1);
            if (p.size() < 5) {
                ReportScriptError("Missing values for command.", line);
                return false;
            }
            // Command, code and time take three parts, so complete pairs make the total odd: 5, 7,
            // 9.
            if (p.size() % 2 == 0) {
                ReportScriptError("Need a wall description for each side.", line);
                return false;
            }
            int code = 0;
            if (!ReadNumber(p[1], line, 0, 0, code)) return false;
            const int index = FindWallDef(game_, code);
            if (index < 0) {
                ReportScriptError("Undefined wall code.", line);
                return false;
            }
            WallDef& wall = game_.WallDefs[static_cast<std::size_t>(index)];
            if (!ReadNumber(p[2], line, 100, 1000, wall.FrameTime)) return false;
            // The pairs are added behind the one addwall stored, so two pairs here give the wall
            // three frames.
            return readFrames(p, 3, wall);
        }
        if (word == "explosion") {
            const std::vector<std::string> p = SplitArgs(Line(line), -1);
            if (p.size() < 4) {
                ReportScriptError("Missing values for command.", line);
                return false;
            }
            // An explosion has no code argument, so only two parts precede the pairs and the total
            // must be even.
            if (p.size() % 2 == 1) {
                ReportScriptError("Need a wall description for each side.", line);
                return false;
            }
            WallDef wall;
            wall.Code = ExplosionWallCode;
            if (!ReadNumber(p[1], line, 100, 1000, wall.FrameTime)) return false;
            if (!readFrames(p, 2, wall)) return false;
            game_.WallDefs.push_back(wall);
            // A further explosion line appends another wall and moves this index to it. The entry
            // also makes WallDefs non-empty, so validation then adds no default walls.
            game_.ExplosionWall = static_cast<int>(game_.WallDefs.size()) - 1;
            return true;
        }
        if (word == "adddoor") {
            const std::vector<std::string> p = SplitArgs(Line(line), 9);
            int code = 0, horizontal = 0, vertical = 0, sideNorthSouth = 0, sideEastWest = 0, kind = dr_normal;
            if (!ReadNumber(p[1], line, 1, 65535, code) || !ReadNumber(p[2], line, wallTextureRange_, horizontal) ||
                !ReadNumber(p[3], line, wallTextureRange_, vertical) ||
                !ReadNumber(p[4], line, wallTextureRange_, sideNorthSouth) ||
                !ReadNumber(p[5], line, wallTextureRange_, sideEastWest))
                return false;
            if (!p[6].empty() && !ReadNumber(p[6], line, dr_normal, dr_seonly, kind)) return false;
            // The door is stored with its ordinary textures first; for the two one-sided kinds the
            // last two arguments then replace one horizontal and one vertical texture in it.
            AddDoorDef(game_, code, horizontal, vertical, sideNorthSouth, sideEastWest, kind);
            if (kind == dr_nwonly || kind == dr_seonly) {
                int first = 0, second = 0;
                if (!ReadNumber(p[7], line, wallTextureRange_, first) || !ReadNumber(p[8], line, wallTextureRange_, second)) {
                    // The door is already in the list, so it is taken out again and no door stays
                    // behind without its special side.
                    game_.DoorDefs.pop_back();
                    return false;
                }
                DoorDef& door = game_.DoorDefs.back();
                if (kind == dr_nwonly) door.HorizontalNorth = first, door.VerticalEast = second;
                else door.HorizontalSouth = first, door.VerticalWest = second;
            }
            return true;
        }
        ReportScriptError("Unknown command", line);
        return false;
    });
}

// Collects the block in a local weapon and appends it only when it has a name, an initial frame
// and at least one attack step. Its place in game_.Weapons follows the order of the weapon blocks,
// and object types refer to it by that place plus one.
bool ZPKReader::ParseWeapon(int& i) {
    WeaponDef weapon;
    const std::vector<std::string> first = SplitArgs(Line(i), 2);
    if (first[1].empty()) {
        ReportScriptError("The weapon must have a name.", i);
        return false;
    }
    if (!ResolveToken(first[1], i, weapon.Name)) return false;

    int endLine = -1;
    const bool ok = ReadBlockLines(i, endLine, [&](int line, const std::string& word) {
        const std::vector<std::string> p = SplitArgs(Line(line), word == "attackinfo" ? 4 : 2);
        if (word == "statusbarpic") return ReadNumber(p[1], line, pictureRange_, weapon.StatusBarPicture);
        if (word == "initialframe") return ReadSprite(p[1], line, weapon.InitialFrame);
        if (word == "projectileclass" || word == "fullprojectileclass") {
            int found = -1;
            if (!ResolveClass(p[1], line, found)) return false;
            // ResolveClass can succeed without finding a class, so a negative result needs its own
            // error before it is used as an index.
            if (found < 0) {
                ReportScriptError("Unknown class.", line);
                return false;
            }
            if (!game_.Classes[static_cast<std::size_t>(found)].IsProjectile)
                ReportWarning("Class is not a projectile.", line);
            (word == "projectileclass" ? weapon.ProjectileClass : weapon.FullProjectileClass) = found;
            return true;
        }
        if (word == "setsound") return ReadNumber(p[1], line, digitisedSoundRange_, weapon.Sound);
        if (word == "startweapon") {
            weapon.StartWeapon = true;
            return true;
        }
        if (word == "attackinfo") {
            AttackInfo attack;
            int tics = 0;
            if (!ReadNumber(p[1], line, 0, 20, attack.Frame)) return false;
            if (!ReadNumber(p[2], line, 0, 20, tics)) return false;
            if (!p[3].empty() && !ReadNumber(p[3], line, at_none, at_magicthrow, attack.Kind)) return false;
            // The script gives tics and the definition keeps milliseconds. nearbyint goes to the
            // nearest whole number, where a bare cast would cut the fraction off and shorten the
            // step.
            attack.Time = static_cast<int>(std::nearbyint(static_cast<float>(tics) * MillisecondsPerTic));
            weapon.Attack.push_back(attack);
            return true;
        }
        ReportScriptError("Unknown command", line);
        return false;
    });
    if (!ok) return false;
    // Lines may come in any order, so what is missing shows only after the block, and both errors
    // carry its end line.
    if (weapon.InitialFrame == -1) {
        ReportScriptError("Weapon needs an initial frame.", endLine);
        return false;
    }
    if (weapon.Attack.empty()) {
        ReportScriptError("Weapon has no attackinfo.", endLine);
        return false;
    }
    game_.Weapons.push_back(std::move(weapon));
    return true;
}

// Fills in what has a default and refuses the definition when something required is still at -1,
// the mark for an unset role. Errors are reported at line -1, as a missing setting belongs to no
// script line.
bool ZPKReader::ValidateGameDefinition() {
    auto roleName = [](const char* prefix, int index) {
        std::string name;
        int seen = 0;
        // Counts the entries that begin with the prefix and takes the one at index, so index 2
        // with "pt_" gives the third such name. The message is right only while the table lists
        // these names in the order of their role numbers; with too few matches the name stays
        // empty.
        for (const BuiltInName& entry : BuiltInNames()) {
            if (std::string(entry.name).rfind(prefix, 0) != 0) continue;
            if (seen++ == index) name = LowerText(entry.name);
        }
        return name;
    };

    for (int role = 0; role < PictureRoleCount; ++role) {
        // A missing apostrophe borrows the colon picture, before the test below looks at the role.
        // If the colon is unset too, it stays at -1.
        if (role == pt_apostrophe && game_.PictureRoles[role] == -1) game_.PictureRoles[role] = game_.PictureRoles[pt_colon];
        // Both ranges go by enumerator order, so a role inserted between their ends becomes
        // required as well. EndArtUsed may be raised by any gameinfo or episode block, which is
        // why this cannot be decided while parsing.
        const bool required = (role >= pt_colon && role <= pt_expoint && !game_.NoIntermission) ||
                              role == pt_statusbar || role == pt_tile8 ||
                              (role >= pt_topwindowpic && role <= pt_bottominfopic && game_.EndArtUsed);
        if (required && game_.PictureRoles[role] == -1) {
            ReportScriptError("Not all required picture types are defined: " + roleName("pt_", role), -1);
            return false;
        }
    }
    // Color and font roles are required without exception, whatever nointermission or the end art
    // say.
    for (const int color : game_.ColorRoles) {
        if (color == -1) {
            ReportScriptError("Not all required color types are defined.", -1);
            return false;
        }
    }
    for (int role = 0; role < FontRoleCount; ++role) {
        if (game_.FontRoles[role] == -1) {
            ReportScriptError("Not all required font types are defined: " + roleName("ft_", role), -1);
            return false;
        }
    }
    if (game_.WallDefs.empty()) {
        for (int n = 1; n <= 63; ++n) {
            WallDef wall;
            // Code n takes the texture pair starting at 2 * (n - 1): code 1 gets 0 and 1, code 63
            // gets 124 and 125.
            wall.Code = n;
            wall.NorthSouthFrames = {2 * (n - 1)};
            wall.EastWestFrames = {2 * (n - 1) + 1};
            wall.FrameTime = 500;
            game_.WallDefs.push_back(wall);
        }
    }
    // A single door from the script turns off the whole default set, and the EGA data set gets no
    // default doors.
    if (!limits_.egaDataSet && game_.DoorDefs.empty()) {
        // The default doors use the last eight wall pages, so w must be at least 8. With 106
        // pages, code 90 takes 98 and 99, code 100 takes 102 and 103, the four locked codes share
        // 104 and 105, and all of them use 100 and 101 for the sides.
        const int w = limits_.wallPageCount;
        AddDoorDef(game_, 90, w - 8, w - 7, w - 6, w - 5, dr_normal);
        AddDoorDef(game_, 92, w - 2, w - 1, w - 6, w - 5, dr_lock1);
        AddDoorDef(game_, 94, w - 2, w - 1, w - 6, w - 5, dr_lock2);
        AddDoorDef(game_, 96, w - 2, w - 1, w - 6, w - 5, dr_lock3);
        AddDoorDef(game_, 98, w - 2, w - 1, w - 6, w - 5, dr_lock4);
        AddDoorDef(game_, 100, w - 4, w - 3, w - 6, w - 5, dr_normal);
    }
    return true;
}

} // namespace velmora
