#include "app/modGameScreens.h"

#include "app/frmGame.h"
#include "app/modDataClasses.h"
#include "data/modDataPath.h"
#include "frontend/ScreenDevices.h"
#include "frontend/modHighScores.h"
#include "frontend/modLevelCompleted.h"

namespace velmora {

void InstallGameScreens() {
    GameHooks& hooks = Hooks();
    hooks.LevelCompleted = [] {
        GameIntermissionDevice device(CurrentGame());
        LevelCompleted(device, GameWorld(), CurrentGame());
    };
    hooks.Victory = [] {
        SetInGame(false);
        GameIntermissionDevice device(CurrentGame());
        Victory(device, GameWorld(), CurrentGame());
    };
    hooks.DeathCamBanner = [] {
        GameIntermissionDevice device(CurrentGame());
        DeathCamBanner(device, CurrentGame());
    };
    hooks.NewGame = [] { ClearLevelStats(); };
    hooks.CheckHighScore = [] {
        CheckHighScore(GameWorld(), CurrentGame(), !GameWindowOptions().scriptedInput);
    };
    hooks.SaveHighScores = [] {
        if (!HighScorePath().empty())
            SaveHighScores(HighScorePath());
    };
}

DataLoadHooks ScreenDataLoadHooks() {
    DataLoadHooks hooks;
    hooks.createLevelResults = [](int mapCount) {
        CreateLevelStats(mapCount);
        SetArticleGame(&CurrentGame(), DataPath().EgaDataSet);
    };
    hooks.loadHighScores = [](const std::string& path) { LoadHighScores(path); };
    return hooks;
}

} // namespace velmora
