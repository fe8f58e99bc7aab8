// The load and save menus on the shareware set, steered as a player would,
// during a game on the first map.
#include "app/GameStateJson.h"
#include "app/frmGame.h"
#include "app/modGameSaves.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "frontend/modMenus.h"
#include "frontend/modSavedGames.h"
#include "frontend/modSavedGamesMenu.h"
#include "render/modScreen.h"
#include "tests/frontend/MenuDriver.h"
#include "tests/support/EngineHarness.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr int kEsc = 1;
constexpr int kBackspace = 14;
constexpr int kY = 21;
constexpr int kN = 49;
constexpr int kA = 30;
constexpr int kB = 48;
constexpr int kC = 46;
constexpr int kX = 45;
constexpr int kReturn = 28;
constexpr int kUp = 200;
constexpr int kDown = 208;
constexpr int kF8 = 66;
constexpr int kF9 = 67;

const MenuView kSlots = Shown(mnLoadSave);

class SavedGamesMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string folder = test::GameDataFolder("wolf3d-shareware-1.4");
        const std::string script = test::ScriptPath("WL1.zpk");
        if (folder.empty() || script.empty())
            GTEST_SKIP() << "shareware data or WL1.zpk not found";
        h_ = std::make_unique<test::EngineHarness>(folder, script);
        SetSaveGameFolder(saves_.Path().string(), DataPath().DataFileExtension,
                          GameMaps().MapCount);
        ScanSaveSlots();
        InstallSavedGames();
        SetFont(CurrentGame().FontRoles[ft_menu]);
        BuildMenus();
        MenuAt(mnLoadSave).Selected = 0;
        h_->RunPasses(5);
    }

    int Run(bool saving, std::vector<Step> steps) {
        MenuDriver driver(*h_, std::move(steps));
        const int answer = LoadSaveMenu(GameWorld(), saving);
        EXPECT_TRUE(driver.Finished()) << driver.StepsDone() << " steps taken";
        return answer;
    }

    std::string Slot(int slot) const {
        const std::string path = SaveGameFileName(slot);
        return std::filesystem::exists(path) ? test::ReadFile(path) : std::string();
    }

    std::string State() const {
        nlohmann::ordered_json state = GameStateJson(GameWorld());
        state.erase("passes");
        return state.dump();
    }

    test::TempDir saves_;
    std::unique_ptr<test::EngineHarness> h_;
};

TEST_F(SavedGamesMenuTest, SavingAsksBeforeOverwritingAndEscKeepsTheOldName) {
    // A name typed into the second slot, which was empty.
    EXPECT_EQ(
        Run(true,
            {{kSlots, kDown}, {kSlots, kReturn}, {kSlots, kA}, {kSlots, kB}, {kSlots, kReturn}}),
        miFirstSlot + 1);
    const std::string first = Slot(1);
    EXPECT_EQ(first.substr(0, 32), "ab" + std::string(30, ' '));
    EXPECT_EQ(SaveSlots()[1].Name, "ab");
    EXPECT_EQ(MenuAt(mnLoadSave).Selected, 1);

    h_->RunPasses(20);
    // Answering N leaves the file as it was and the menu open.
    EXPECT_EQ(Run(true, {{kSlots, kReturn}, {kConfirm, kN}, {kSlots, kEsc}}), 0);
    EXPECT_TRUE(Slot(1) == first);

    // Esc during the name entry saves nothing and shows the old name again.
    EXPECT_EQ(
        Run(true,
            {{kSlots, kDown}, {kSlots, kReturn}, {kSlots, kX}, {kSlots, kEsc}, {kSlots, kEsc}}),
        0);
    EXPECT_EQ(Slot(2), "");
    EXPECT_FALSE(SaveSlots()[2].Exists);
    EXPECT_EQ(MenuAt(mnLoadSave).Items[2].Text, kEmptySlotName);
    EXPECT_EQ(MenuAt(mnLoadSave).Items[1].Text, "ab");

    // Y saves over it, starting from the old name.
    EXPECT_EQ(Run(true, {{kSlots, kUp},
                         {kSlots, kReturn},
                         {kConfirm, kY},
                         {kSlots, kBackspace},
                         {kSlots, kC},
                         {kSlots, kReturn}}),
              miFirstSlot + 1);
    EXPECT_EQ(SaveSlots()[1].Name, "ac");
    EXPECT_EQ(Slot(1).substr(0, 32), "ac" + std::string(30, ' '));
    EXPECT_TRUE(Slot(1) != first);
}

TEST_F(SavedGamesMenuTest, LoadingIgnoresEmptySlotsAndLoadsTheChosenOne) {
    ASSERT_EQ(Run(true, {{kSlots, kReturn}, {kSlots, kA}, {kSlots, kReturn}}), miFirstSlot);
    const std::string saved = State();
    h_->Press(200); // Up: walk away
    h_->RunPasses(60);
    h_->Release(200);
    ASSERT_TRUE(State() != saved);
    // The third slot is empty: choosing it does nothing.
    EXPECT_EQ(Run(false, {{kSlots, kDown},
                          {kSlots, kDown},
                          {kSlots, kReturn},
                          {kSlots, kDown},
                          {kSlots, kDown},
                          {kSlots, kDown},
                          {kSlots, kDown},
                          {kSlots, kDown},
                          {kSlots, kDown},
                          {kSlots, kDown},
                          {kSlots, kDown},
                          {kSlots, kReturn}}),
              miFirstSlot);
    EXPECT_TRUE(State() == saved);
    EXPECT_TRUE(GameWorld().loadedGame);
}

TEST_F(SavedGamesMenuTest, QuickSaveAndQuickLoadKeepToTheSlotChosenInTheMenu) {
    // What the quick save saved, taken as it saves.
    std::string atSave;
    const auto save = SavedGames().SaveGame;
    SavedGames().SaveGame = [&atSave, save, this](int item) {
        const bool saved = save(item);
        atSave = State();
        return saved;
    };
    auto walk = [this](int passes) {
        h_->Press(kUp);
        h_->RunPasses(passes);
        h_->Release(kUp);
        h_->RunPasses(1);
    };
    // The first F8 has no slot yet: the save menu chooses it.
    h_->Tap(kF8);
    {
        MenuDriver driver(
            *h_,
            {{kSlots, kDown}, {kSlots, kDown}, {kSlots, kReturn}, {kSlots, kB}, {kSlots, kReturn}});
        h_->RunPasses(1);
        EXPECT_TRUE(driver.Finished());
    }
    EXPECT_TRUE(QuickSaveChosen());
    EXPECT_EQ(SaveSlots()[2].Name, "b");
    walk(30);
    // The next one saves there without a menu.
    h_->Tap(kF8);
    h_->RunPasses(1);
    ASSERT_FALSE(atSave.empty());
    walk(60);
    ASSERT_TRUE(State() != atSave);
    // F9 asks, then loads that slot and leaves the play loop for it.
    h_->Tap(kF9);
    MenuDriver confirm(*h_, {{kConfirm, kY}});
    h_->RunPasses(1);
    EXPECT_TRUE(confirm.Finished());
    EXPECT_EQ(GameWorld().playState, kAborted);
    EXPECT_TRUE(GameWorld().loadedGame);
    EXPECT_TRUE(State() == atSave);
}

TEST_F(SavedGamesMenuTest, MainMenuLoadsAndTheGameGoesOnWithTheLoadedLevel) {
    ASSERT_TRUE(SaveGame(GameWorld(), 0));
    const std::string saved = State();
    h_->Press(kUp);
    h_->RunPasses(60);
    h_->Release(kUp);
    ASSERT_TRUE(State() != saved);
    MenuDriver driver(*h_, {{Shown(mnMain), kDown},
                            {Shown(mnMain), kDown},
                            {Shown(mnMain), kDown},
                            {Shown(mnMain), kReturn},
                            {kSlots, kReturn}});
    EXPECT_TRUE(RunMenus());
    EXPECT_TRUE(driver.Finished());
    EXPECT_TRUE(GameWorld().loadedGame);
    // The level start keeps the loaded level instead of setting it up.
    StartLevel();
    EXPECT_FALSE(GameWorld().loadedGame);
    EXPECT_TRUE(State() == saved);
}

} // namespace
} // namespace velmora
