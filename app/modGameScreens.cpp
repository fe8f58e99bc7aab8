#include "app/modGameScreens.h"

#include "app/frmGame.h"
#include "app/modDataClasses.h"
#include "data/modDataPath.h"
#include "frontend/ScreenDevices.h"
#include "frontend/modHighScores.h"
#include "frontend/modLevelCompleted.h"
#include "frontend/modMenus.h"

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
    // The title sequence and the menus show the table and the articles.
    ScreenHooks& screens = Screens();
    screens.DrawHighScores = [] { DrawHighScores(CurrentGame()); };
    screens.ShowArticle = [](int chunk) { ShowArticle(chunk, true); };
    hooks.CheckHighScore = [] { CheckHighScore(GameWorld(), CurrentGame()); };
    // A replayed file neither reads nor changes the player's table: its run
    // must play the same everywhere. An unchanged table is not rewritten.
    hooks.SaveHighScores = [] {
        if (!HighScorePath().empty() && HighScoresChanged() && !GameWindowOptions().scriptedInput)
            SaveHighScores(HighScorePath());
    };
}

DataLoadHooks ScreenDataLoadHooks() {
    DataLoadHooks hooks;
    hooks.createLevelResults = [](int mapCount) {
        CreateLevelStats(mapCount);
        SetArticleGame(&CurrentGame(), DataPath().EgaDataSet);
    };
    hooks.loadHighScores = [](const std::string& path) {
        if (GameWindowOptions().scriptedInput)
            HighScoreTable() = HighScores{};
        else
            LoadHighScores(path);
    };
    return hooks;
}

} // namespace velmora
