/*
 * Runs the screens after a level and at the end of an episode, with drawing, sound, time and keys
 * all going through an IntermissionDevice. LevelCompleted shows either a secret floor's text or
 * the counted results, gives the points and, for counted results, fills the map's LevelStats
 * record; Victory later averages the records marked Done. CreateLevelStats must have sized that
 * table beforehand, or a result finds no record and is dropped. The table and the breathing state
 * live in one shared State().
 */
#include "frontend/modLevelCompleted.h"

#include "script/GameDefinition.h"
#include "world/Definitions.h"
#include "world/World.h"
#include "world/modPlayer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace velmora {

namespace {

// The longest a level's time counts: 99 minutes.
constexpr int kMaxLevelSeconds = 5940;
// The amount also stands as text in ShowSecretFloorText, so the two must change together.
constexpr int kSecretFloorBonus = 15000;
constexpr int kPerfectRatioBonus = 10000;
// Paid for each second under par.
constexpr int kBonusPerSecond = 500;

struct IntermissionState {
    std::vector<LevelStats> stats;
    // Not owned: the definition must outlive its use by BreatheFrame, or be replaced through
    // SetBreathGame.
    const GameDefinition* breathGame = nullptr;
    int breath = 0;                  // 0 pt_breath1, 1 pt_breath2
    // Kept from one screen to the next, so the first frame of a later screen swaps the picture at
    // once if more than 500 ms have passed.
    std::int32_t lastBreathChange = 0;
};

IntermissionState& State() {
    static IntermissionState state;
    return state;
}

int PictureOf(const GameDefinition& game, int role) {
    return game.PictureRoles[static_cast<std::size_t>(role)];
}

// The game definition keeps "\n" of a script text as its two characters.
std::string WithLineBreaks(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end, or before another letter, is copied unchanged.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Right-aligned so that its last digit ends before column endColumn.
void DrawNumber(IntermissionDevice& device, const GameDefinition& game, int value,
                int endColumn, int row) {
    // A digit is two columns wide: 100 ending at column 37 starts at column 31, and 5 starts at
    // 35. Old digits are not erased, which works because the counted values only grow.
    const std::string digits = std::to_string(value);
    DrawBigText(device, game, endColumn - 2 * static_cast<int>(digits.size()), row, digits);
}

// Column 37 is where the percent sign stands in all three ratio labels, for example 9 + 2 * 14 for
// the kill ratio.
void DrawRatio(IntermissionDevice& device, const GameDefinition& game, int value, int row) {
    DrawNumber(device, game, value, 37, row);
}

// Ends at column 36, so the last digit covers the 0 drawn with the "bonus     0" label.
void DrawBonus(IntermissionDevice& device, const GameDefinition& game, int value) {
    DrawNumber(device, game, value, 36, 7);
}

// Sets the pace of the counting: after a frame that starts a sound, the count waits here until the
// sound ends.
void BreatheWhileSoundPlays(IntermissionDevice& device) {
    while (device.SoundPlaying())
        BreatheFrame(device);
}

// Counts a ratio up on its row with a tick every ten; true when a key cut it
// short. A full ratio adds its bonus to the one shown.
bool CountRatio(IntermissionDevice& device, const GameDefinition& game, int percent, int row,
                int& bonus) {
    // Includes both ends, so a ratio of 0 is still drawn once and the last value drawn is percent
    // itself.
    for (int i = 0; i <= percent; ++i) {
        DrawRatio(device, game, i, row);
        if (i % 10 == 0)
            device.PlaySound(st_bonustic);
        device.ShowFrame();
        BreatheWhileSoundPlays(device);
        // Leaves before the closing sound and any bonus; ShowLevelResults draws the final values
        // and works out the bonus afresh.
        if (device.KeyPressed())
            return true;
    }
    if (percent == 100) {
        WaitMs(device, 429);
        device.StopAllSounds();
        // This running sum is only for display; the points given are computed separately at the
        // end.
        bonus += kPerfectRatioBonus;
        DrawBonus(device, game, bonus);
        device.PlaySound(st_bonus100);
    } else if (percent == 0) {
        WaitMs(device, 429);
        device.StopAllSounds();
        device.PlaySound(st_bonus0);
    } else {
        device.PlaySound(st_bonusother);
    }
    device.ShowFrame();
    BreatheWhileSoundPlays(device);
    return false;
}

// Two digits as pictures at the given x positions, y in pixels.
void DrawDigitPair(IntermissionDevice& device, const GameDefinition& game, int value, int xTens,
                   int xOnes, int y) {
    // Relies on the ten digit pictures following one another from pt_inum0. Higher places are cut
    // off, so 105 would show as 05.
    const int zero = PictureOf(game, pt_inum0);
    device.DrawPicture(zero + value / 10 % 10, xTens, y);
    device.DrawPicture(zero + value % 10, xOnes, y);
}

// CurrentMap counts within the episode, so the episode's FirstMap is added: map 2 of an episode
// starting at 10 uses record 12. The pointer is valid only until CreateLevelStats assigns the
// table anew.
LevelStats* StatsOfCurrentMap(const World& world, const GameDefinition& game) {
    const Player& player = world.player;
    int map = player.CurrentMap;
    if (player.CurrentEpisode >= 0 && player.CurrentEpisode < static_cast<int>(game.Episodes.size()))
        map += game.Episodes[static_cast<std::size_t>(player.CurrentEpisode)].FirstMap;
    std::vector<LevelStats>& stats = State().stats;
    if (map < 0 || map >= static_cast<int>(stats.size()))
        return nullptr;
    return &stats[static_cast<std::size_t>(map)];
}

void ShowSecretFloorText(IntermissionDevice& device, World& world, const GameDefinition& game,
                         const std::string& completedText) {
    const std::string text = WithLineBreaks(completedText);
    // Up to twelve characters the text starts at column 14; each further one moves it a column to
    // the left. A line of 14 starts at column 12 and ends at column 40, the right edge of a screen
    // 320 pixels wide.
    int widest = 12;
    std::size_t start = 0;
    // With <= an empty last line is measured too, and the loop still ends because start then
    // becomes text.size() + 1.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        widest = std::max(widest, static_cast<int>(end - start));
        start = end + 1;
    }
    DrawBigText(device, game, 26 - widest, 4, text);
    DrawBigText(device, game, 10, 16, "15000 bonus!");
    device.ShowFrame();
    device.FadeIn();
    GivePoints(world, kSecretFloorBonus);
}

// Draws the fixed labels first, then counts up the time bonus and the three ratios, and finally
// redraws everything from computed values, so that skipping changes only what is seen on the way,
// not the points or the record.
void ShowLevelResults(IntermissionDevice& device, World& world, const GameDefinition& game,
                      const std::string& parText) {
    device.Log("Drawing text");
    DrawBigText(device, game, 14, 2, "floor\ncompleted");
    DrawBigText(device, game, 14, 7, "bonus     0");
    DrawBigText(device, game, 16, 10, "time");
    DrawBigText(device, game, 16, 12, " par");
    DrawBigText(device, game, 9, 14, "kill ratio    %");
    DrawBigText(device, game, 5, 16, "secret ratio    %");
    DrawBigText(device, game, 1, 18, "treasure ratio    %");
    DrawBigText(device, game, 26, 2, std::to_string(world.player.CurrentMap + 1));
    DrawBigText(device, game, 26, 12, parText);

    const int par = ParSeconds(parText);
    device.Log("ParTime: " + std::to_string(par));
    const LevelCounters& counters = world.counters;
    // LevelTime is in milliseconds. The cap of 99:00 keeps the minutes within the two digits drawn
    // below.
    const int time = std::min(counters.LevelTime / 1000, kMaxLevelSeconds);
    // Seconds under par: with a par of 1:30 and a time of 75 seconds there are 15 steps, worth
    // 7500. An unreadable par counts as 0 and so gives no bonus.
    const int steps = time < par ? par - time : 0;
    const int minutes = time / 60;
    const int seconds = time % 60;
    device.Log("Min/Sec: " + std::to_string(minutes) + ":" + std::to_string(seconds));
    // x 208 and y 80 are column 26 and row 10, which puts the time directly above a par written
    // with two-digit minutes.
    DrawDigitPair(device, game, minutes, 208, 224, 80);
    DrawBigText(device, game, 30, 10, ":");
    DrawDigitPair(device, game, seconds, 248, 264, 80);
    device.ShowFrame();
    device.FadeIn();

    // A level without enemies, secrets or treasure gets 0 for that ratio, not 100, and so no
    // perfect bonus for it.
    const int kill = Ratio(counters.KillCount, counters.KillTotal);
    const int secret = Ratio(counters.SecretsFound, counters.SecretTotal);
    const int treasure = Ratio(counters.TreasureFound, counters.TreasureTotal);
    device.Log("kr: " + std::to_string(kill));
    device.Log("sr: " + std::to_string(secret));
    device.Log("tr: " + std::to_string(treasure));

    int bonus = steps * kBonusPerSecond;
    bool skipped = false;
    if (bonus > 0) {
        device.Log("Doing time ratio");
        // Step j shows j * 500, so the last step lands exactly on the full time bonus; the tick
        // sounds once every 50 steps.
        for (int j = 0; j <= steps && !skipped; ++j) {
            DrawBonus(device, game, j * kBonusPerSecond);
            if (j % 50 == 0)
                device.PlaySound(st_bonustic);
            device.ShowFrame();
            BreatheWhileSoundPlays(device);
            skipped = device.KeyPressed();
        }
        if (!skipped) {
            device.ShowFrame();
            device.PlaySound(st_bonusother);
            BreatheWhileSoundPlays(device);
        }
    }
    // One key press skips all the counts that remain, not just the current one.
    if (!skipped) {
        device.Log("Doing kill ratio");
        skipped = CountRatio(device, game, kill, 14, bonus);
    }
    if (!skipped) {
        device.Log("Doing secret ratio");
        skipped = CountRatio(device, game, secret, 16, bonus);
    }
    if (!skipped) {
        device.Log("Doing treasure ratio");
        CountRatio(device, game, treasure, 18, bonus);
    }

    // Whether counted or skipped, the screen ends on the final values.
    DrawRatio(device, game, kill, 14);
    DrawRatio(device, game, secret, 16);
    DrawRatio(device, game, treasure, 18);
    // Computed anew because a skipped count never added its bonus. With 15 steps and two full
    // ratios this gives 7500 + 20000 = 27500.
    bonus = steps * kBonusPerSecond;
    for (const int ratio : {kill, secret, treasure})
        if (ratio == 100)
            bonus += kPerfectRatioBonus;
    GivePoints(world, bonus);
    DrawBonus(device, game, bonus);
    // The time stored is the capped one. Done makes the record count in Victory; a secret floor
    // never gets here, so it stays out of the averages.
    if (LevelStats* record = StatsOfCurrentMap(world, game))
        *record = {kill, secret, treasure, minutes * 60 + seconds, true};
}

} // namespace

// Discards earlier records; a negative count gives an empty table.
void CreateLevelStats(int mapCount) {
    State().stats.assign(static_cast<std::size_t>(std::max(mapCount, 0)), LevelStats{});
}

// Keeps the table's size, so records can be filled again without calling CreateLevelStats.
void ClearLevelStats() {
    std::fill(State().stats.begin(), State().stats.end(), LevelStats{});
}

std::vector<LevelStats>& LevelStatsTable() { return State().stats; }

void SetBreathGame(const GameDefinition* game) { State().breathGame = game; }

// Column and row are cells of 8 pixels. Letters, digits, spaces and the percent sign advance 16
// pixels, the three punctuation marks 8, so "1:15" is 56 wide. A character without a picture, such
// as "?", is skipped without moving x.
void DrawBigText(IntermissionDevice& device, const GameDefinition& game, int column, int row,
                 const std::string& text) {
    int x = 8 * column;
    int y = 8 * row;
    for (const char raw : text) {
        // The cast is required because toupper is undefined for negative char values. Lower case
        // thus shares the capital letters' pictures.
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
        if (c == '\n') {
            x = 8 * column;
            y += 16;
        } else if (c == '!' || c == '\'' || c == ':') {
            const int role = c == '!' ? pt_expoint : c == '\'' ? pt_apostrophe : pt_colon;
            device.DrawPicture(PictureOf(game, role), x, y);
            x += 8;
        } else if (c == ' ') {
            x += 16;
        } else if (c == '%') {
            device.DrawPicture(PictureOf(game, pt_percent), x, y);
            x += 16;
        } else if (c >= '0' && c <= '9') {
            device.DrawPicture(PictureOf(game, pt_inum0) + (c - '0'), x, y);
            x += 16;
        } else if (c >= 'A' && c <= 'Z') {
            device.DrawPicture(PictureOf(game, pt_a) + (c - 'A'), x, y);
            x += 16;
        }
    }
}

// Pumps at least once, even for 0 milliseconds, so a loop built on it keeps handling events.
void WaitMs(IntermissionDevice& device, int milliseconds) {
    const std::int32_t end = device.TickCount() + milliseconds;
    do
        device.SleepAndPump();
    while (device.TickCount() < end);
}

void BreatheFrame(IntermissionDevice& device) {
    IntermissionState& state = State();
    // The minimum wait keeps the loops that call this from running flat out.
    WaitMs(device, 1);
    const std::int32_t now = device.TickCount();
    if (now - state.lastBreathChange > 500) {
        // Flips between 0 and 1. The state flips even without a game set; only the drawing is left
        // out then.
        state.breath ^= 1;
        state.lastBreathChange = now;
        if (state.breathGame != nullptr)
            device.DrawPicture(PictureOf(*state.breathGame, state.breath == 1 ? pt_breath2 : pt_breath1),
                               0, 16);
    }
    device.ShowFrame();
}

int ParSeconds(const std::string& parText) {
    const std::size_t colon = parText.find(':');
    const std::string minutes = parText.substr(0, colon);
    if (minutes.empty() ||
        !std::all_of(minutes.begin(), minutes.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    const std::string seconds = colon == std::string::npos ? std::string() : parText.substr(colon + 1);
    return std::atoi(minutes.c_str()) * 60 + std::atoi(seconds.c_str());
}

int Ratio(int found, int total) {
    // Multiplied in 64 bits so that large counts do not overflow. The division truncates, so 199
    // of 200 is 99 and the perfect bonus is not reached by rounding up.
    return total > 0 ? static_cast<int>(static_cast<std::int64_t>(found) * 100 / total) : 0;
}

void LevelCompleted(IntermissionDevice& device, World& world, const GameDefinition& game) {
    SetBreathGame(&game);
    device.Log("Starting LevelCompleted");
    device.SetupScreen(false);
    device.PlaySong(mt_intermission);
    // The same place where BreatheFrame later draws, so the breathing pictures cover this one.
    device.DrawPicture(PictureOf(game, pt_breath1), 0, 16);
    const MapSettings* settings = CurrentMapSettings(world);
    const std::string completedText = settings != nullptr ? settings->CompletedText : std::string();
    if (!completedText.empty())
        ShowSecretFloorText(device, world, game, completedText);
    else
        ShowLevelResults(device, world, game, settings != nullptr ? settings->ParTime : "??:??");
    // Follows the points given above, so the status bar is updated with the new score in place.
    device.UpdateStatusBar();
    device.ShowFrame();
    // The callback keeps the figure breathing while the screen waits for a key.
    device.WaitForKey([&device] { BreatheFrame(device); });
    device.FadeOutBlack();
    device.Log("Leaving LevelCompleted");
    // A negative DoneText means the map has no article.
    if (settings != nullptr && settings->DoneText >= 0)
        device.ShowArticle(settings->DoneText);
}

void Victory(IntermissionDevice& device, World& world, const GameDefinition& game) {
    SetBreathGame(&game);
    const int episodeIndex = world.player.CurrentEpisode;
    // Stays null for an episode out of range; the victory and end screens are then skipped, but
    // the totals still appear.
    const EpisodeDef* episode =
        episodeIndex >= 0 && episodeIndex < static_cast<int>(game.Episodes.size())
            ? &game.Episodes[static_cast<std::size_t>(episodeIndex)]
            : nullptr;
    if (episode != nullptr && !episode->VictoryScreens.empty()) {
        device.SetupScreen(true);
        device.PlaySong(mt_victoryscreens);
        bool first = true;
        for (const VictoryScreen& screen : episode->VictoryScreens) {
            device.ClearScreen();
            int width = 0;
            int height = 0;
            device.PictureSize(screen.Picture, width, height);
            device.DrawPicture(screen.Picture, (320 - width) / 2, (200 - height) / 2);
            device.ShowFrame();
            // Only the first screen fades in; later ones replace it while the display is already
            // lit.
            if (first)
                device.FadeIn();
            first = false;
            // A DisplayTime unit is 14.285714 ms, a seventieth of a second, so 140 units last 2000
            // ms.
            WaitMs(device, static_cast<int>(std::nearbyint(screen.DisplayTime * 14.285714)));
        }
        device.FadeOut(0, 17, 17, 5);
    }
    if (!game.NoIntermission) {
        device.SetupScreen(false);
        device.PlaySong(mt_victory);
        DrawBigText(device, game, 18, 2, "you win!");
        DrawBigText(device, game, 14, 6, "total time");
        DrawBigText(device, game, 12, 12, "averages");
        DrawBigText(device, game, 14, 14, "kill    %");
        DrawBigText(device, game, 10, 16, "secret    %");
        DrawBigText(device, game, 6, 18, "treasure    %");
        device.DrawPicture(PictureOf(game, pt_bjwins), 8, 4);
        std::int64_t time = 0;
        std::int64_t kill = 0;
        std::int64_t secret = 0;
        std::int64_t treasure = 0;
        int levels = 0;
        for (const LevelStats& stats : State().stats) {
            // Levels never finished must not pull the averages down.
            if (!stats.Done)
                continue;
            ++levels;
            time += stats.Time;
            kill += stats.KillRatio;
            secret += stats.SecretRatio;
            treasure += stats.TreasureRatio;
        }
        // Avoids dividing by zero when no level was recorded, which leaves the averages at 0. The
        // division truncates: 100, 50 and 49 average 66.
        if (levels > 0) {
            kill /= levels;
            secret /= levels;
            treasure /= levels;
        }
        int minutes = static_cast<int>(time / 60);
        int seconds = static_cast<int>(time % 60);
        // Several levels can add up to more than two digits of minutes; the display then stops at
        // 99:99.
        if (minutes > 99)
            minutes = seconds = 99;
        DrawDigitPair(device, game, minutes, 113, 129, 64);
        DrawBigText(device, game, 18, 8, ":");
        DrawDigitPair(device, game, seconds, 153, 169, 64);
        // Column 30 is where the percent sign stands in each of the three labels.
        DrawNumber(device, game, static_cast<int>(kill), 30, 14);
        DrawNumber(device, game, static_cast<int>(secret), 30, 16);
        DrawNumber(device, game, static_cast<int>(treasure), 30, 18);
        device.ShowFrame();
        device.FadeIn();
        device.WaitForKey({});
        device.FadeOutBlack();
    }
    if (const MapSettings* settings = CurrentMapSettings(world);
        settings != nullptr && settings->DoneText >= 0)
        device.ShowArticle(settings->DoneText);
    if (episode != nullptr && !episode->EndScreens.empty())
        ShowEndScreens(device, game, episodeIndex);
}

void ShowEndScreens(IntermissionDevice& device, const GameDefinition& game, int episodeIndex) {
    if (episodeIndex < 0 || episodeIndex >= static_cast<int>(game.Episodes.size()))
        return;
    const std::vector<EndScreen>& screens =
        game.Episodes[static_cast<std::size_t>(episodeIndex)].EndScreens;
    device.SetupScreen(true);
    device.SetFont(game.FontRoles[ft_endart]);
    int previous = 0;
    // Neighbouring screens with the same picture share one fade: for pictures 5, 5 and 7 it fades
    // in before the first and third text, and out after the second and third screen.
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const EndScreen& screen = screens[i];
        device.DrawFullScreenPicture(screen.Picture, screen.Palette);
        device.ShowFrame();
        if (screen.Picture != previous)
            device.FadeIn();
        // Drawn after the fade, so the text appears over a picture that is already visible.
        if (!screen.Text.empty())
            device.DrawCentredLines(screen.Text, 208, 180);
        device.ShowFrame();
        if (screen.Text.empty())
            device.WaitForKey({});
        else
            device.WaitForKeyTics(700);
        if (i + 1 == screens.size() || screens[i + 1].Picture != screen.Picture)
            device.FadeOutBlack();
        previous = screen.Picture;
    }
}

void DeathCamBanner(IntermissionDevice& device, const GameDefinition& game) {
    device.SetupScreen(false);
    // With its narrow apostrophe and exclamation mark the line takes exactly 40 columns, the full
    // 320 pixels, so a longer text would run off the screen.
    DrawBigText(device, game, 0, 7, "Let's see that again!");
    device.ShowFrame();
    device.WaitForKeyTics(300);
}

} // namespace velmora
