// Class blocks: actor, projectile and the player's victory run (bjrun).
#include "script/ZPKReader.h"

namespace velmora {

namespace {

float TicsToMilliseconds(int tics) { return static_cast<float>(tics) * MillisecondsPerTic; }

} // namespace

// Fills a local ActorClass and appends it to game_.Classes only after the whole block has parsed
// and passed the checks at the end, so a block that fails adds no class. The spawn, death cam and
// throw flags note what those checks need, since the states they depend on may come on later
// lines.
bool ZPKReader::ParseActor(int& i) {
    ActorClass actor;
    bool standSpawn = false;
    bool patrolSpawn = false;
    bool deathCam = false;
    bool throws = false;

    // Used for the opening line and for a further "actor" line inside the block, which renames the
    // class. A duplicate name only warns, and the class is still added.
    auto readName = [&](int line) {
        const std::vector<std::string> p = SplitArgs(Line(line), 2);
        if (p[1].empty()) {
            ReportScriptError("The guard class must have a name.", line);
            return false;
        }
        if (!ResolveToken(p[1], line, actor.Name)) return false;
        if (FindClass(game_, actor.Name) >= 0) ReportWarning("Duplicate class name.", line);
        return true;
    };
    if (!readName(i)) return false;

    // Stays -1 when the file runs out before an "end" line. ReadBlockLines returns true in that
    // case too, so the checks below still run and report against -1, meaning no line.
    int endLine = -1;
    const bool ok = ReadBlockLines(i, endLine, [&](int line, const std::string& word) {
        if (word == "actor") return readName(line);
        const bool threeParts = word == "spawnstand" || word == "spawnpatrol" || word == "addsound";
        // The count includes the command word: addstate is the word and five arguments, read as
        // p[1] to p[5]. A command that gains an argument needs its count raised here as well.
        const int partCount = word == "hitpoints" ? 5 : word == "addstate" ? 6 : threeParts ? 3 : 2;
        const std::vector<std::string> p = SplitArgs(Line(line), partCount);
        int value = 0;
        int level = 0;

        if (word == "spawnstand" || word == "spawnpatrol") {
            // level indexes the spawn arrays below, so its range has to be checked before it is
            // used.
            if (!ReadNumber(p[1], line, 0, DifficultyCount - 1, level)) return false;
            if (!ReadNumber(p[2], line, 1, 65535, value)) return false;
            // The comma keeps both assignments under the one condition; a semicolon in its place
            // would cut the else off from its if.
            if (word == "spawnstand") actor.SpawnStand[level] = value, standSpawn = true;
            else actor.SpawnPatrol[level] = value, patrolSpawn = true;
            return true;
        }
        if (word == "spawndead") return ReadNumber(p[1], line, 1, 65535, actor.SpawnDead);
        if (word == "hitpoints") {
            for (int d = 0; d < DifficultyCount; ++d)
                if (!ReadNumber(p[d + 1], line, 1, 99999, actor.HitPoints[d])) return false;
            return true;
        }
        if (word == "reactiontime") return ReadNumber(p[1], line, 0, 255, actor.ReactionTime);
        if (word == "patrolspeed") return ReadNumber(p[1], line, 100, 10000, actor.Speed);
        if (word == "chasespeed") return ReadNumber(p[1], line, 100, 10000, actor.ChaseSpeed);
        if (word == "points") return ReadNumber(p[1], line, -100, 100000, actor.Points);
        if (word == "startdir") return ReadNumber(p[1], line, 0, 7, actor.StartDir);
        if (word == "dropitem" || word == "dropweapon") {
            // The upper bound comes from the object types in game_ when this line is read, so
            // types added later cannot be named here. ReadIndex holds the range even with a single
            // type, where 0 is the one valid number.
            const int last = static_cast<int>(game_.ObjectTypes.size()) - 1;
            if (!ReadIndex(p[1], line, 0, last, value)) return false;
            (word == "dropitem" ? actor.DropItem : actor.DropWeapon) = value;
            return true;
        }
        // Each line appends, so several sounds can share one slot.
        if (word == "addsound") {
            if (!ReadNumber(p[1], line, as_sight, as_death, level)) return false;
            if (!ReadNumber(p[2], line, soundRange_, value)) return false;
            actor.Sounds[level].push_back(value);
            return true;
        }
        // The class must already be in game_.Classes, so its block has to come before this one.
        // Naming a class that is not a projectile only warns, and its index is stored all the
        // same.
        if (word == "projectileclass") {
            int found = -1;
            if (!ResolveClass(p[1], line, found)) return false;
            if (found < 0) {
                ReportScriptError("Unknown class.", line);
                return false;
            }
            if (!game_.Classes[found].IsProjectile) ReportWarning("Class is not a projectile.", line);
            actor.ProjectileClass = found;
            return true;
        }
        if (word == "morphactor") {
            std::string name;
            if (!p[1].empty() && !ResolveToken(p[1], line, name)) return false;
            // FindClass goes first, so an earlier class with the same name wins over the actor
            // being read. Otherwise, with three classes stored at 0 to 2, an actor naming itself
            // gets 3, the place push_back gives it below.
            int found = name.empty() ? -1 : FindClass(game_, name);
            // A class may morph into itself: the index it gets at its end.
            if (found < 0 && !name.empty() && LowerText(name) == LowerText(actor.Name))
                found = static_cast<int>(game_.Classes.size());
            if (found < 0) {
                ReportScriptError("Unknown actor class.", line);
                return false;
            }
            actor.MorphClass = found;
            return true;
        }
        // These commands take no argument and only switch a flag on. A null pointer means the word
        // is none of them and falls through to the commands below.
        bool* flag = word == "goodshot"            ? &actor.GoodShot
                     : word == "hides"             ? &actor.Hides
                     : word == "boss"              ? &actor.Boss
                     : word == "ghost"             ? &actor.Ghost
                     : word == "bouncer"           ? &actor.Bouncer
                     : word == "finishdeathscream" ? &actor.FinishDeathScream
                                                   : nullptr;
        if (flag) {
            *flag = true;
            return true;
        }
        if (word == "cannotopendoors") {
            actor.CanOpenDoors = false;
            return true;
        }
        if (word == "deathcam") {
            // Reads the flag as it stands now, so the boss line must come earlier in the block.
            // The state itself is built after the block, when all stand states are known.
            if (!actor.Boss) {
                ReportScriptError("Cannot use DeathCam command without first using Boss command.", line);
                return false;
            }
            deathCam = true;
            return true;
        }
        if (word == "addstate") {
            int slot = 0, rotate = 0, tics = 0, routine = 0;
            ActorState state;
            if (!ReadNumber(p[1], line, s_stand, s_dead, slot)) return false;
            if (!ReadSprite(p[2], line, state.Sprite)) return false;
            // Rotation is written as -1 for true and 0 for false; the value is turned into a bool
            // below.
            if (!ReadNumber(p[3], line, -1, 0, rotate)) return false;
            if (!ReadNumber(p[4], line, 0, 700, tics)) return false;
            // The routine may be left out, in which case it stays 0.
            if (!p[5].empty() && !ReadNumber(p[5], line, T_Stand, A_Bite, routine)) return false;
            state.Rotate = rotate != 0;
            state.Duration = TicsToMilliseconds(tics);
            // One routine number is split over two fields. T_Stand to T_Chase set Think alone, and
            // A_Step sets both, so the actor keeps chasing while it steps. Any other routine
            // except r_none goes to Action and leaves Think at its default.
            if (routine >= T_Stand && routine <= T_Chase) {
                state.Think = routine;
            } else if (routine == A_Step) {
                state.Think = T_Chase;
                state.Action = A_Step;
            } else if (routine != r_none) {
                state.Action = routine;
            }
            // The attack flags follow from the routines used, so no command sets them. throws is
            // only noted here, because the projectileclass line may still follow.
            if (routine == A_Shoot || routine == A_Throw || routine == A_UShoot) actor.HasShootAttack = true;
            if (routine == A_Bite) actor.HasBiteAttack = true;
            if (routine == A_Throw) throws = true;
            // States keep the order of their lines within a slot, so the first s_stand line
            // becomes the front state that the death cam copies.
            actor.States[slot].push_back(state);
            return true;
        }
        ReportScriptError("Unknown command", line);
        return false;
    });
    if (!ok) return false;

    // Runs before the general checks, so a ghost with a death cam needs a stand state too,
    // although the checks below skip ghosts.
    if (deathCam) {
        // The death cam shows the boss's first stand picture.
        if (actor.States[s_stand].empty()) {
            ReportScriptError("Actor class needs a stand state.", endLine);
            return false;
        }
        const ActorState& stand = actor.States[s_stand].front();
        ActorState cam;
        cam.Sprite = stand.Sprite;
        cam.Rotate = stand.Rotate;
        cam.Duration = TicsToMilliseconds(10);
        // Replaces whatever the slot held with this single state; Think and Action keep their
        // defaults.
        actor.States[s_deathcam] = {cam};
    }

    // Only the first failure is reported. The projectile check covers every actor, ghosts
    // included, and a ghost skips the rest. A bouncer needs just the states its spawn lines call
    // for: with spawnpatrol alone it needs s_path but no attack, chase or dying state. For the
    // others, either s_shoot or s_bite counts as an attack.
    const char* failure = nullptr;
    if (throws && actor.ProjectileClass == -1) failure = "Actor class needs a projectile class.";
    else if (!actor.Ghost) {
        if (standSpawn && actor.States[s_stand].empty()) failure = "Actor class needs a stand state.";
        else if (patrolSpawn && actor.States[s_path].empty()) failure = "Actor class needs a patrol state.";
        else if (!actor.Bouncer) {
            if (actor.States[s_shoot].empty() && actor.States[s_bite].empty()) failure = "Actor class needs an attack state.";
            else if (actor.States[s_chase].empty()) failure = "Actor class needs a chase state.";
            else if (actor.States[s_die].empty()) failure = "Actor class needs a dying state.";
            else if (actor.States[s_dead].empty()) failure = "Actor class needs a dead state.";
        }
    }
    if (failure) {
        ReportScriptError(failure, endLine);
        return false;
    }
    // The class's index is the list size before this call, which a self-morph relies on; nothing
    // may be appended between that line and this one.
    game_.Classes.push_back(std::move(actor));
    return true;
}

// Sets the projectile's defaults first, so each block line only overrides them, then appends the
// class once the block has parsed. Unlike an actor, it gets no check for missing states at the
// end.
bool ZPKReader::ParseProjectile(int& i) {
    // A projectile has 0 or false in every field its block does not set.
    ActorClass projectile;
    projectile.HitPoints.fill(0);
    projectile.StartDir = 0;
    projectile.ProjectileClass = 0;
    projectile.MorphClass = 0;
    projectile.CanOpenDoors = false;
    projectile.DropItem = 0;
    projectile.DropWeapon = 0;
    projectile.Points = 0;
    projectile.ChaseSpeed = 0;
    projectile.IsProjectile = true;
    // Stays in force when the block has no speed line; the speed command accepts 100 to 10000.
    projectile.Speed = 8192;
    projectile.DamageRandom = 31;
    projectile.DamageBase = 0;
    projectile.DeathFace = -1;

    // The name is taken from the opening line alone; a second "projectile" line inside the block
    // is an unknown command.
    const std::vector<std::string> first = SplitArgs(Line(i), 2);
    if (first[1].empty()) {
        ReportScriptError("The projectile must have a name.", i);
        return false;
    }
    if (!ResolveToken(first[1], i, projectile.Name)) return false;
    if (FindClass(game_, projectile.Name) >= 0) ReportWarning("Duplicate class name.", i);

    int endLine = -1;
    const bool ok = ReadBlockLines(i, endLine, [&](int line, const std::string& word) {
        const int partCount = word == "addstate" ? 5 : (word == "addsound" || word == "setdamage") ? 3 : 2;
        const std::vector<std::string> p = SplitArgs(Line(line), partCount);
        int value = 0;
        int slot = 0;
        if (word == "addsound") {
            if (!ReadNumber(p[1], line, ps_fire, ps_boom, slot)) return false;
            if (!ReadNumber(p[2], line, soundRange_, value)) return false;
            projectile.Sounds[slot].push_back(value);
            return true;
        }
        if (word == "setdamage") {
            if (!ReadNumber(p[1], line, 0, 255, projectile.DamageRandom)) return false;
            // The second argument is optional. A first setdamage line giving just 63 sets
            // DamageRandom to 63 and leaves DamageBase at 0.
            return p[2].empty() || ReadNumber(p[2], line, 0, 100, projectile.DamageBase);
        }
        if (word == "rocketrotate") {
            projectile.RocketRotate = true;
            return true;
        }
        if (word == "deathface") return ReadNumber(p[1], line, pictureRange_, projectile.DeathFace);
        if (word == "speed") return ReadNumber(p[1], line, 100, 10000, projectile.Speed);
        if (word == "addstate") {
            int rotate = 0, tics = 0;
            ActorState state;
            if (!ReadNumber(p[1], line, s_projectile, s_boom, slot)) return false;
            if (!ReadSprite(p[2], line, state.Sprite)) return false;
            if (!ReadNumber(p[3], line, -1, 0, rotate)) return false;
            if (!ReadNumber(p[4], line, 0, 700, tics)) return false;
            state.Rotate = rotate != 0;
            state.Duration = TicsToMilliseconds(tics);
            // There is no routine argument here: the slot decides. Flight states get both the
            // flight and the smoke routine, while states in other slots keep the default Think and
            // Action.
            if (slot == s_projectile) {
                state.Think = T_ProjectileFlight;
                state.Action = A_ProjectileSmoke;
            }
            projectile.States[slot].push_back(state);
            return true;
        }
        ReportScriptError("Unknown command", line);
        return false;
    });
    if (!ok) return false;
    game_.Classes.push_back(std::move(projectile));
    return true;
}

// Edits the class already stored at BJRunClass instead of appending one, so that entry must exist
// beforehand. Both slots are cleared first, so the block replaces the earlier states rather than
// adding to them; a block that fails leaves them cleared or partly filled.
bool ZPKReader::ParseBJRun(int& i) {
    // The reference holds only while nothing is appended to game_.Classes, which could move its
    // elements.
    ActorClass& run = game_.Classes[BJRunClass];
    run.States[s_bjrun].clear();
    run.States[s_bjjump].clear();
    int endLine = -1;
    const bool ok = ReadBlockLines(i, endLine, [&](int line, const std::string& word) {
        if (word != "addstate") {
            ReportScriptError("Unknown command", line);
            return false;
        }
        // These states have no rotate argument, so the tics are the third argument here, not the
        // fourth as in an actor's addstate.
        const std::vector<std::string> p = SplitArgs(Line(line), 5);
        int slot = 0, tics = 0, routine = 0;
        ActorState state;
        if (!ReadNumber(p[1], line, s_bjrun, s_bjjump, slot)) return false;
        if (!ReadSprite(p[2], line, state.Sprite)) return false;
        if (!ReadNumber(p[3], line, 0, 700, tics)) return false;
        if (!p[4].empty() && !ReadNumber(p[4], line, T_BJRun, A_BJDone, routine)) return false;
        state.Duration = TicsToMilliseconds(tics);
        // A yell is paired with the jump's Think so that the jump goes on during it, while
        // A_BJDone sets no Think. Other values in the range, or an omitted routine, leave both
        // fields at their defaults.
        switch (routine) {
        case T_BJRun: state.Think = T_BJRun; break;
        case T_BJJump: state.Think = T_BJJump; break;
        case A_BJYell: state.Think = T_BJJump, state.Action = A_BJYell; break;
        case A_BJDone: state.Action = A_BJDone; break;
        default: break;
        }
        run.States[slot].push_back(state);
        return true;
    });
    if (!ok) return false;
    if (run.States[s_bjrun].empty()) {
        ReportScriptError("BJRun needs a run state.", endLine);
        return false;
    }
    // Has to come before the back() call below, which is undefined on an empty vector.
    if (run.States[s_bjjump].empty()) {
        ReportScriptError("BJRun needs a jump state.", endLine);
        return false;
    }
    // The last jump state ends the run whatever its line said: if it was given A_BJYell, that
    // Action is overwritten but its Think stays T_BJJump.
    run.States[s_bjjump].back().Action = A_BJDone;
    return true;
}

} // namespace velmora
