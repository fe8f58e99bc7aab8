// The screens between levels: the level-completed statistics with their
// counting, ticks and bonuses (or a secret floor's text), the victory
// screens with the game's averages and total time, the end screens and the
// death-cam banner. They draw with the picture font (DrawBigText) on an
// 8-pixel grid beside the breathing picture of the player, through an
// IntermissionDevice: the game's devices in play, a recording fake in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

struct GameDefinition;
struct World;

// The results of one map of the game in progress (saved with the game).
struct LevelStats {
    std::int32_t KillRatio = 0;     // percent
    std::int32_t SecretRatio = 0;   // percent
    std::int32_t TreasureRatio = 0; // percent
    std::int32_t Time = 0;          // seconds
    bool Done = false;
    bool operator==(const LevelStats&) const = default;
};

// One record per map of the map file, all cleared.
void CreateLevelStats(int mapCount);
void ClearLevelStats();
std::vector<LevelStats>& LevelStatsTable();

// What the screens ask of the machine.
class IntermissionDevice {
public:
    virtual ~IntermissionDevice() = default;
    // The full screen (status bar hidden) or the view above the status bar,
    // cleared to the intermission colour.
    virtual void SetupScreen(bool full) = 0;
    virtual void ClearScreen() = 0;
    virtual void DrawPicture(int chunk, int x, int y) = 0;
    // Design-unit size of a picture; false when it has none.
    virtual bool PictureSize(int chunk, int& width, int& height) = 0;
    // ShowIntermissionFrame: the frame (with the status bar when shown).
    virtual void ShowFrame() = 0;
    virtual void PlaySound(int soundRole) = 0;
    virtual bool SoundPlaying() = 0;
    virtual void StopAllSounds() = 0;
    virtual void PlaySong(int musicRole) = 0;
    // Polls the devices as a wait for the player does: true when a key or
    // button went down, or when the wait must end (the input has ended).
    virtual bool KeyPressed() = 0;
    virtual std::int32_t TickCount() = 0;
    // Sleeps 1 ms and lets the window deliver its events.
    virtual void SleepAndPump() = 0;
    virtual void FadeIn() = 0;
    virtual void FadeOutBlack() = 0;
    virtual void FadeOut(int red, int green, int blue, int tics) = 0;
    // Clears the keys, then runs eachPass until a key goes down.
    virtual void WaitForKey(const std::function<void()>& eachPass) = 0;
    // Waits for a key at most tics/70 s.
    virtual void WaitForKeyTics(int tics) = 0;
    virtual void UpdateStatusBar() = 0;
    virtual void ShowArticle(int chunk) = 0;
    virtual void SetFont(int fontChunk) = 0;
    virtual void DrawFullScreenPicture(int chunk, int paletteChunk) = 0;
    virtual void DrawCentredLines(const std::string& text, int colour, int y) = 0;
    virtual void Log(const std::string& line) = 0;
};

// The picture font: "\n" breaks the line; letters, digits and ! ' : %.
void DrawBigText(IntermissionDevice& device, const GameDefinition& game, int column, int row,
                 const std::string& text);
// Waits 1 ms; toggles the breathing picture after 500 ms; shows the frame.
void BreatheFrame(IntermissionDevice& device);
// The breathing picture's game (its two pictures); the screens set it.
void SetBreathGame(const GameDefinition* game);
void WaitMs(IntermissionDevice& device, int milliseconds);

// Seconds of a par text "M:SS"; 0 when its minutes are not a number ("??:??").
int ParSeconds(const std::string& parText);
// Whole percent of found out of total; 0 without a total.
int Ratio(int found, int total);

void LevelCompleted(IntermissionDevice& device, World& world, const GameDefinition& game);
void Victory(IntermissionDevice& device, World& world, const GameDefinition& game);
void ShowEndScreens(IntermissionDevice& device, const GameDefinition& game, int episode);
void DeathCamBanner(IntermissionDevice& device, const GameDefinition& game);

} // namespace velmora
