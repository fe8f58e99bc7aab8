/*
 * Opens a real data set, reads a game script for it and sets up one of its levels, so tests can
 * run the world code on true maps. Open must go in order: data files, then the limits taken from
 * them, then the script checked against those limits, then the world that points to the parsed
 * game. RunPasses then moves that world forward in time.
 */
#include "tests/world/RealLevel.h"

#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"
#include "script/ScriptDataLimits.h"
#include "script/modZPKScript.h"

#include <filesystem>

namespace velmora::test {

namespace {

// Writes just enough script for a data set that has no script file. The tile8 number is the first
// picture chunk plus the picture count, the chunk right after the last picture.
std::string MinimalScript(const ScriptDataLimits& limits) {
    const std::string picture = std::to_string(limits.firstPictureChunk);
    const std::string lines[] = {"gameinfo",
                                 "nointermission",
                                 "setpicture pt_statusbar " + picture,
                                 "setpicture pt_tile8 " +
                                     std::to_string(limits.firstPictureChunk + limits.pictureCount),
                                 "end",
                                 "episode 0 \"Episode One\"",
                                 "end"};
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace

bool RealLevelServices::LoadMap(int mapNumber, LevelMap& map) {
    return LoadLevelMap(mapNumber, map);
}

bool RealLevel::Open(const std::string& folder, const std::string& scriptName, int map,
                     std::string& error) {
    // The tests stop at the first failure, and EgaDataSet is read only after LoadDataPath has
    // succeeded. EGA sets skip the page file.
    if (!LoadDataPath(folder, "") || !InitializeAUDIOT() || !InitializeGAMEMAPS() ||
        !InitializeVGAGRAPH() || (!DataPath().EgaDataSet && !InitializeVSWAP())) {
        error = "data set did not open";
        return false;
    }
    const ScriptDataLimits limits = LoadedScriptDataLimits();
    const std::filesystem::path shipped =
        std::filesystem::path(VELMORA_SOURCE_DIR) / "scripts" / scriptName;
    std::vector<ScriptMessage> messages;
    bool parsed = false;
    if (std::filesystem::exists(shipped)) {
        scriptUsed = shipped.string();
        parsed = ParseZPK(shipped.string(), limits, game, &messages);
    } else {
        scriptUsed = "minimal";
        parsed = ParseZPKText(MinimalScript(limits), limits, game, &messages);
    }
    if (!parsed) {
        error = "script " + scriptUsed + " failed";
        for (const ScriptMessage& m : messages)
            error += ": " + std::to_string(m.lineIndex + 1) + " " + m.text;
        return false;
    }
    world.definition = &game;
    world.gameType = game.GameType;
    world.egaDataSet = limits.egaDataSet;
    world.services = &services;
    world.player.CurrentEpisode = 0;
    world.player.CurrentMap = map;
    world.player.Difficulty = 2;
    NewGame(world);
    // Set again so that the asked level is loaded whatever NewGame left here.
    world.player.CurrentMap = map;
    if (!SetupGameLevel(world)) {
        error = "SetupGameLevel failed";
        return false;
    }
    return true;
}

// Also runs after an Open that failed partway.
RealLevel::~RealLevel() {
    ReleaseAudioT();
    ReleaseGameMaps();
    ReleaseVGAGRAPH();
    ReleasePageFile();
}

void RunPasses(World& world, int passes, int ms) {
    for (int i = 0; i < passes; ++i) {
        MoveDoors(world, ms);
        MovePushWall(world, ms);
        PlayerThink(world, ms);
        // Done last, so a held use key counts as a new press in one pass only.
        world.input.UseBefore = world.input.Use;
    }
}

} // namespace velmora::test
