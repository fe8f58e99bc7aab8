// The screens' devices in play: the intermission screens and the articles
// drawn with render/'s toolkit on the game's back buffer, sounds and songs
// through audio/, keys through platform/.
#pragma once

#include "frontend/modArticles.h"
#include "frontend/modLevelCompleted.h"

namespace velmora {

class GameIntermissionDevice : public IntermissionDevice {
public:
    explicit GameIntermissionDevice(const GameDefinition& game) : game_(game) {}
    void SetupScreen(bool full) override;
    void ClearScreen() override;
    void DrawPicture(int chunk, int x, int y) override;
    bool PictureSize(int chunk, int& width, int& height) override;
    void ShowFrame() override;
    void PlaySound(int soundRole) override;
    bool SoundPlaying() override;
    void StopAllSounds() override;
    void PlaySong(int musicRole) override;
    bool KeyPressed() override;
    std::int32_t TickCount() override;
    void SleepAndPump() override;
    void FadeIn() override;
    void FadeOutBlack() override;
    void FadeOut(int red, int green, int blue, int tics) override;
    void WaitForKey(const std::function<void()>& eachPass) override;
    void WaitForKeyTics(int tics) override;
    void UpdateStatusBar() override;
    void ShowArticle(int chunk) override;
    void SetFont(int fontChunk) override;
    void DrawFullScreenPicture(int chunk, int paletteChunk) override;
    void DrawCentredLines(const std::string& text, int colour, int y) override;
    void Log(const std::string& line) override;

private:
    const GameDefinition& game_;
    bool statusBarShown_ = false;
};

class ScreenArticleCanvas final : public ArticleCanvas {
public:
    void SetFont(int fontChunk) override;
    int FontHeight() override;
    bool MeasureText(const std::string& text, int& width, int& height) override;
    void DrawText(const std::string& text, int colour, int x, int y) override;
    bool PictureSize(int chunk, int& width, int& height) override;
    void DrawPicture(int chunk, int x, int y) override;
    int FirstPictureChunk() override;
    void Log(const std::string& line) override;
};

// An episode's end screens with their texts on the game's devices (what
// Victory shows after the totals), for callers outside the game loop.
void ShowEndText(const GameDefinition& game, int episode);

// The text of a graphics chunk; false when the chunk cannot be read.
bool ReadArticleText(int chunk, std::string& text);

} // namespace velmora
