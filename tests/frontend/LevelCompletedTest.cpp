// The level-completed and victory screens on a recording device: what each
// frame shows, read back from the picture font's cells, the sounds and the
// points given.
#include "frontend/modLevelCompleted.h"
#include "script/GameDefinition.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace velmora {
namespace {

// Runs the level-completed, victory and end screens on a RecordingScreen, which keeps what was
// drawn, played and logged and whose clock moves only when the screen code sleeps. ScreensGame
// gives the font roles picture numbers, and Row and Digit turn the numbers kept in cells back into
// characters. The level and totals tests fill a World and the shared stats table first, run one
// screen to its end, then compare the recording, and for a level also the score and its row in the
// table. The last tests check text placement and the par and ratio arithmetic directly.
constexpr int kDigits = 100;  // pt_inum0: chunks 100..109
constexpr int kLetters = 200; // pt_a: chunks 200..225
constexpr int kPercent = 300;
constexpr int kColon = 301;

class RecordingScreen final : public IntermissionDevice {
public:
    // ClearScreen removes nothing from it, so after a run it shows the last picture ever drawn at
    // each place, even from an earlier screen.
    std::map<std::pair<int, int>, int> cells; // (x, y) -> last picture drawn there
    std::vector<std::string> bonusFrames;     // the bonus row, each time it changed
    std::vector<int> sounds;
    std::vector<std::string> log;
    std::vector<int> articles;
    std::vector<std::string> events; // fades, waits and end screens
    // SleepAndPump alone moves this on, by one. A loop that waits for time to pass must call it,
    // or the test never ends.
    int now = 0;
    int keyAt = -1; // tick from which a key is down; -1 never
    int soundUntil = 0;

    // The text on a row of the 8-pixel grid between two columns.
    std::string Row(int row, int first, int end) const {
        // Places without a picture are skipped, so word gaps and the unused column beside a
        // 16-unit character vanish: "secret floor" reads SECRETFLOOR. Pictures that are neither
        // digit, letter nor percent sign, such as 302 for the exclamation mark, add nothing
        // either.
        std::string text;
        for (int c = first; c < end; ++c) {
            const auto it = cells.find({8 * c, 8 * row});
            if (it == cells.end())
                continue;
            const int p = it->second;
            if (p >= kDigits && p < kDigits + 10)
                text += static_cast<char>('0' + p - kDigits);
            else if (p >= kLetters && p < kLetters + 26)
                text += static_cast<char>('A' + p - kLetters);
            else if (p == kPercent)
                text += '%';
        }
        return text;
    }
    std::string Digit(int x, int y) const {
        const auto it = cells.find({x, y});
        // A missing picture gives "?", which matches no expected time. Whatever is there is taken
        // for a digit without a check: 103 gives "3".
        return it == cells.end() ? "?" : std::string(1, static_cast<char>('0' + it->second - kDigits));
    }
    bool Logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    int Count(int sound) const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound)); }

    void SetupScreen(bool) override {}
    void ClearScreen() override {}
    void DrawPicture(int chunk, int x, int y) override { cells[{x, y}] = chunk; }
    bool PictureSize(int, int& width, int& height) override {
        width = 64;
        height = 32;
        return true;
    }
    void ShowFrame() override {
        // Comparing with the last entry keeps out frames that leave the bonus alone, so while the
        // bonus counts up, entry j is its j-th value.
        const std::string bonus = Row(7, 24, 36);
        if (bonusFrames.empty() || bonusFrames.back() != bonus)
            bonusFrames.push_back(bonus);
    }
    void PlaySound(int role) override {
        sounds.push_back(role);
        // A sound started at tick 10 is heard at 10, 11 and 12, so code that waits for it has to
        // sleep three times.
        soundUntil = now + 3;
    }
    bool SoundPlaying() override { return now < soundUntil; }
    void StopAllSounds() override { soundUntil = now; }
    void PlaySong(int) override {}
    // Once keyAt is reached the key stays down for the rest of the run; it is not a single tap.
    bool KeyPressed() override { return keyAt >= 0 && now >= keyAt; }
    std::int32_t TickCount() override { return now; }
    void SleepAndPump() override { ++now; }
    void FadeIn() override { events.push_back("fade in"); }
    void FadeOutBlack() override { events.push_back("fade out"); }
    void FadeOut(int, int, int, int) override {}
    void WaitForKey(const std::function<void()>& eachPass) override {
        events.push_back("key");
        // Runs one pass and returns with the clock unmoved, so a screen that ends on a key also
        // ends in the cases where no key is ever down.
        if (eachPass)
            eachPass();
    }
    void WaitForKeyTics(int tics) override { events.push_back("key " + std::to_string(tics)); }
    void UpdateStatusBar() override {}
    void ShowArticle(int chunk) override { articles.push_back(chunk); }
    void SetFont(int) override {}
    void DrawFullScreenPicture(int chunk, int palette) override {
        events.push_back("picture " + std::to_string(chunk) + " " + std::to_string(palette));
    }
    void DrawCentredLines(const std::string& text, int colour, int y) override {
        events.push_back(text + " " + std::to_string(colour) + " " + std::to_string(y));
    }
    void Log(const std::string& line) override { log.push_back(line); }
};

GameDefinition ScreensGame() {
    GameDefinition game;
    // Starting from -1 leaves only the roles set below with a picture number.
    game.PictureRoles.fill(-1);
    game.PictureRoles[pt_inum0] = kDigits;
    game.PictureRoles[pt_a] = kLetters;
    game.PictureRoles[pt_percent] = kPercent;
    game.PictureRoles[pt_colon] = kColon;
    game.PictureRoles[pt_expoint] = 302;
    game.PictureRoles[pt_apostrophe] = 303;
    game.PictureRoles[pt_breath1] = 310;
    game.PictureRoles[pt_breath2] = 311;
    game.PictureRoles[pt_bjwins] = 320;
    EpisodeDef episode;
    // The stats table counts from the first map of the game, not of the episode: map 1 of this
    // episode has row 2 + 1 = 3, and map 0 has row 2.
    episode.FirstMap = 2;
    episode.Maps.resize(3);
    game.Episodes = {episode};
    return game;
}

struct LevelCase {
    const char* name;
    int levelMs;
    const char* par;
    int kills, killTotal, secrets, secretTotal, treasure, treasureTotal;
    int keyAt;
    const char* time;        // "MMSS" as the digit pictures show it
    // The starting 0 is one of these values: 30 seconds under par at 500 points each run 0, 500
    // and so on to 15000, which makes 31.
    int timeBonusFrames;     // bonus values counted up before the ratios
    const char* ratios;      // the three final ratio rows
    int bonus;               // points given and the final bonus row
    int bonus0Sounds;        // st_bonus0 after a ratio of 0
    bool counted;            // the treasure ratio was reached (no key skip)
};

TEST(LevelCompleted, CountsTimesRatiosAndBonuses) {
    // The ratio rows are joined without a gap, so "100075" is 100, 0 and 75. Each ratio of 100 is
    // worth 10000 points. The 6001 seconds of the second case are held at 5940, shown as 9900, and
    // lie far over the par, so they earn nothing.
    const LevelCase cases[] = {
        {"90 s, no par", 90'400, "??:??", 0, 0, 0, 0, 0, 0, -1, "0130", 0, "000", 0, 3, true},
        {"past 99 minutes", 6'001'000, "1:30", 1, 3, 0, 0, 0, 0, -1, "9900", 0, "3300", 0, 2,
         true},
        {"30 s under par", 60'999, "1:30", 0, 0, 0, 0, 0, 0, -1, "0100", 31, "000", 15000, 3,
         true},
        {"at par", 90'000, "1:30", 0, 0, 0, 0, 0, 0, -1, "0130", 0, "000", 0, 3, true},
        {"100 % kills", 30'000, "??:??", 5, 5, 0, 0, 3, 4, -1, "0030", 0, "100075", 10000,
         1, true},
        {"key during the kill count", 10'000, "??:??", 10, 10, 2, 2, 4, 4, 5, "0010", 0,
         "100100100", 30000, 0, false},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameDefinition game = ScreensGame();
        game.Episodes[0].Maps[1].ParTime = c.par;
        World world;
        world.definition = &game;
        world.player.CurrentMap = 1;
        world.counters.LevelTime = c.levelMs;
        world.counters.KillCount = c.kills;
        world.counters.KillTotal = c.killTotal;
        world.counters.SecretsFound = c.secrets;
        world.counters.SecretTotal = c.secretTotal;
        world.counters.TreasureFound = c.treasure;
        world.counters.TreasureTotal = c.treasureTotal;
        // The table is shared between tests and must have row 3 before the screen writes there.
        CreateLevelStats(6);
        RecordingScreen screen;
        // In the last case the key goes down at tick 5, with no time bonus to count first, so it
        // falls into the count up to 100 % kills.
        screen.keyAt = c.keyAt;
        LevelCompleted(screen, world, game);

        EXPECT_EQ(screen.Digit(208, 80) + screen.Digit(224, 80) + screen.Digit(248, 80) +
                      screen.Digit(264, 80),
                  c.time);
        EXPECT_EQ(screen.Row(2, 26, 28), "2"); // the floor number
        if (c.timeBonusFrames > 0) {
            // Has to stop the test on failure, as the loop below indexes that many entries.
            ASSERT_GE(screen.bonusFrames.size(), static_cast<std::size_t>(c.timeBonusFrames));
            for (int j = 0; j < c.timeBonusFrames; ++j)
                EXPECT_EQ(screen.bonusFrames[static_cast<std::size_t>(j)], std::to_string(j * 500));
        }
        EXPECT_EQ(screen.Logged("Doing time ratio"), c.timeBonusFrames > 0);
        // A skip leaves out the treasure count but not its result: the last case still shows three
        // ratios of 100 and gives 30000 points.
        EXPECT_EQ(screen.Logged("Doing treasure ratio"), c.counted);
        const std::string ratios =
            screen.Row(14, 29, 37) + screen.Row(16, 29, 37) + screen.Row(18, 29, 37);
        EXPECT_EQ(ratios, c.ratios);
        EXPECT_EQ(screen.Row(7, 24, 36), std::to_string(c.bonus));
        EXPECT_EQ(world.player.Score, c.bonus);
        EXPECT_EQ(screen.Count(st_bonus0), c.bonus0Sounds);
        const LevelStats& stats = LevelStatsTable()[3];
        EXPECT_TRUE(stats.Done);
        // Whole seconds are kept and the rest dropped, so 60'999 ms count as 60 and stand 30 under
        // a par of 1:30.
        EXPECT_EQ(stats.Time, std::min(c.levelMs / 1000, 5940));
        EXPECT_EQ(stats.KillRatio, c.killTotal > 0 ? c.kills * 100 / c.killTotal : 0);
    }
}

TEST(LevelCompleted, SecretFloorGivesItsTextAndFixedBonus) {
    GameDefinition game = ScreensGame();
    // The string holds a backslash and an n, not a line feed, and the screen has to split the text
    // there. The space after it belongs to the second line and moves its first letter one
    // character to the right.
    game.Episodes[0].Maps[0].CompletedText = "secret floor\\n completed!";
    game.Episodes[0].Maps[0].DoneText = 42;
    World world;
    world.definition = &game;
    world.counters.LevelTime = 20'000;
    CreateLevelStats(6);
    RecordingScreen screen;
    LevelCompleted(screen, world, game);
    // The longest line has 12 characters: the text starts at column 14.
    EXPECT_EQ(screen.Row(4, 14, 40), "SECRETFLOOR");
    EXPECT_EQ(screen.Row(6, 14, 40), "COMPLETED");
    EXPECT_EQ(screen.Row(16, 10, 40), "15000BONUS");
    EXPECT_EQ(world.player.Score, 15000);
    EXPECT_FALSE(screen.Logged("Drawing text"));
    // The secret floor leaves its row not done, so Victory does not take it into the averages.
    EXPECT_FALSE(LevelStatsTable()[2].Done);
    EXPECT_EQ(screen.articles, std::vector<int>{42});
}

struct VictoryCase {
    const char* name;
    std::vector<LevelStats> stats;
    const char* time; // "MMSS"
    const char* averages;
};

TEST(Victory, AveragesTheCompletedLevels) {
    // The fourth value of a row is its time in seconds. In the first case 70 + 80 + 30 = 180 gives
    // 0300, and (90 + 45 + 0) / 3 gives the last 45; the fourth row is not done and counts
    // nowhere. In the last, 6000 seconds are 100 minutes, which show as 9999, unlike the 9900 of a
    // single level.
    const VictoryCase cases[] = {
        {"three levels",
         {{100, 0, 90, 70, true}, {50, 100, 45, 80, true}, {0, 50, 0, 30, true}, {100, 100, 100, 999, false}},
         "0300", "505045"},
        {"none completed", {}, "0000", "000"},
        {"past 99 minutes", {{10, 20, 30, 5000, true}, {30, 40, 50, 1000, true}}, "9999", "203040"},
    };
    for (const VictoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameDefinition game = ScreensGame();
        World world;
        world.definition = &game;
        CreateLevelStats(6);
        // The empty case copies nothing and so relies on the new table having no row marked done.
        std::copy(c.stats.begin(), c.stats.end(), LevelStatsTable().begin());
        RecordingScreen screen;
        Victory(screen, world, game);
        EXPECT_EQ(screen.Digit(113, 64) + screen.Digit(129, 64) + screen.Digit(153, 64) +
                      screen.Digit(169, 64),
                  c.time);
        EXPECT_EQ(screen.Row(14, 22, 30) + screen.Row(16, 22, 30) + screen.Row(18, 22, 30),
                  c.averages);
        EXPECT_EQ(screen.Row(2, 18, 40), "YOUWIN");
    }
}

TEST(Victory, PicturesCentredEachForItsTime) {
    GameDefinition game = ScreensGame();
    game.NoIntermission = true;
    game.Episodes[0].VictoryScreens = {{70, 35}, {71, 70}};
    World world;
    world.definition = &game;
    RecordingScreen screen;
    Victory(screen, world, game);
    // 64 x 32 pictures centred on the 320 x 200 screen; 35 and 70 tics are
    // 500 and 1000 ms; only the first fades in; no totals without the
    // intermission.
    EXPECT_EQ(screen.cells.at({128, 84}), 71);
    EXPECT_GE(screen.now, 1500);
    // The spare 100 ticks allow for sleeps beyond the two display times but would not hide a third
    // picture.
    EXPECT_LT(screen.now, 1600);
    EXPECT_EQ(screen.events, std::vector<std::string>{"fade in"});
    EXPECT_EQ(screen.Row(2, 18, 40), "");
}

TEST(ShowEndScreens, FadesOnlyBetweenDifferentPictures) {
    GameDefinition game = ScreensGame();
    // The same picture twice gives no fade between the two, while the change from 50 to 60 fades
    // out and in. The screen without text waits for a key without limit; those with text wait at
    // most 700 tics, ten seconds at 70 a second.
    game.Episodes[0].EndScreens = {{50, -1, ""}, {50, -1, "the end"}, {60, 7, "really"}};
    RecordingScreen screen;
    ShowEndScreens(screen, game, 0);
    const std::vector<std::string> expected = {
        "picture 50 -1", "fade in", "key",
        "picture 50 -1", "the end 208 180", "key 700", "fade out",
        "picture 60 7", "fade in", "really 208 180", "key 700", "fade out"};
    EXPECT_EQ(screen.events, expected);
}

TEST(DrawBigText, PlacesEveryKindOfCharacterOnItsGrid) {
    const GameDefinition game = ScreensGame();
    RecordingScreen screen;
    // A letter, digit, space or percent sign takes 16 units, the exclamation mark and colon 8. A
    // line feed returns to column 2 and goes 16 units down, and the # draws nothing.
    DrawBigText(screen, game, 2, 3, "a1 %!'\n:z#");
    const std::map<std::pair<int, int>, int> expected = {
        {{16, 24}, kLetters},      {{32, 24}, kDigits + 1}, {{64, 24}, kPercent},
        {{80, 24}, 302},           {{88, 24}, 303},         {{16, 40}, kColon},
        {{24, 40}, kLetters + 25},
    };
    EXPECT_EQ(screen.cells, expected);
}

TEST(LevelStats, ParAndRatioRules) {
    EXPECT_EQ(ParSeconds("1:30"), 90);
    EXPECT_EQ(ParSeconds("??:??"), 0);
    EXPECT_EQ(ParSeconds("12:05"), 725);
    // The division drops the remainder, 200 / 3 = 66, and a total of 0 gives 0 instead of dividing
    // by it.
    EXPECT_EQ(Ratio(2, 3), 66);
    EXPECT_EQ(Ratio(5, 0), 0);
}

} // namespace
} // namespace velmora
