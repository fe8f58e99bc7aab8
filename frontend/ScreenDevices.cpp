/*
 * Carries the drawing, sound, key and timing requests of the intermission and article screens to
 * the engine's free functions, looking role numbers up in the game definition on the way.
 * ShowArticle reads a chunk's text, has an ArticleLayout prepare it once and then draws, shows and
 * turns one page for each key. It takes its game from state shared through CurrentArticleGame, so
 * SetArticleGame has to run before it. ShowEndText gets its game as an argument and lends the end
 * screens a device that lives for the one call.
 */
#include "frontend/ScreenDevices.h"

#include "audio/modMusic.h"
#include "audio/modSound.h"
#include "core/FrameClock.h"
#include "core/Services.h"
#include "core/modGlobal.h"
#include "data/modVGAGraph.h"
#include "platform/modDirectX.h"
#include "platform/modKeyBoard.h"
#include "platform/modSurfaces.h"
#include "render/modPalette.h"
#include "render/modScreen.h"
#include "render/modStatusBar.h"
#include "script/GameDefinition.h"

namespace velmora {

namespace {

// Yields -1 for a role outside the table, so callers need no range test: with 3 entries, roles 0
// to 2 give their entry, 3 and -1 give -1.
int RoleValue(const auto& roles, int role) {
    return role >= 0 && role < static_cast<int>(roles.size()) ? roles[static_cast<std::size_t>(role)]
                                                              : -1;
}

// On false the caller's width and height are left as they were. The picture is asked into the
// cache before its entry is looked up.
bool CachedPictureSize(int chunk, int& width, int& height) {
    if (chunk < 0)
        return false;
    CachePicture(chunk, false);
    const PictureEntry* picture = Picture(chunk);
    if (picture == nullptr)
        return false;
    width = picture->SourceWidth;
    height = picture->SourceHeight;
    return true;
}

// The definition is borrowed, so it has to outlive its use by ShowArticle; null means no game is
// set.
struct ArticleGame {
    const GameDefinition* game = nullptr;
    bool egaDataSet = false;
};

ArticleGame& CurrentArticleGame() {
    static ArticleGame state;
    return state;
}

} // namespace

void SetArticleGame(const GameDefinition* game, bool egaDataSet) {
    CurrentArticleGame() = {game, egaDataSet};
}

void ShowArticle(int chunk, bool needsScreen) {
    WriteDebugLog("ShowArticle: " + std::to_string(chunk) +
                  ", NeedsScreen = " + (needsScreen ? "True" : "False"));
    const ArticleGame& current = CurrentArticleGame();
    if (current.game == nullptr)
        return;
    const GameDefinition& game = *current.game;
    SetFont(game.FontRoles[ft_endart]);
    const Viewport saved = ViewPort3D();
    SetViewport(FullViewPort());
    std::string text;
    if (!ReadArticleText(chunk, text)) {
        SetViewport(saved);
        return;
    }
    ScreenArticleCanvas canvas;
    ArticleLayout layout(std::move(text), ArticleRolesOf(game, current.egaDataSet), canvas);
    layout.Prepare();
    int page = 1;
    if (FadedOut())
        VL_FadeInDefault();
    // DrawPage fails only for an empty text, which ends the loop before ShowScreen is reached.
    while (true) {
        Clear(nullptr, PaletteColour(layout.BackgroundColour() & 0xFF));
        if (!layout.DrawPage(page))
            break;
        ShowScreen();
        WaitForKeyWith({});
        // No key at all: the program is asked to end, or a played file has
        // run out.
        page = TurnPage(page, layout.PageCount(), Input().LastKey);
        if (page == 0) {
            ClearKeys(); // the Esc is used up here
            break;
        }
    }
    // Paging can last any length of time, so the frame clock's reading is brought up to the
    // present before returning.
    FrameClock().CurrentReading = Services().clock->TickCount();
    SetViewport(saved);
}

void GameIntermissionDevice::SetupScreen(bool full) {
    // Kept for ShowFrame, which has to copy the status canvases on later frames too.
    statusBarShown_ = !full;
    SetViewport(full ? FullViewPort() : AboveStatusViewPort());
    ClearKeys();
    if (statusBarShown_)
        DrawAllStatus();
    ClearScreen();
}

void GameIntermissionDevice::ClearScreen() {
    // A definition without this role gives -1, which is raised to palette index 0.
    Clear(nullptr, PaletteColour(std::max(0, RoleValue(game_.ColorRoles, ct_intermission))));
}

// The namespace prefix is needed here and in the other forwarders of the same name: without it the
// member would call itself.
void GameIntermissionDevice::DrawPicture(int chunk, int x, int y) { velmora::DrawPicture(chunk, x, y); }

bool GameIntermissionDevice::PictureSize(int chunk, int& width, int& height) {
    return CachedPictureSize(chunk, width, height);
}

void GameIntermissionDevice::ShowFrame() {
    BeginScene();
    if (statusBarShown_)
        CopyStatusCanvases();
    EndScene();
    // While the screen is faded out the frame is still composed but not presented.
    if (!FadedOut())
        Present();
}

void GameIntermissionDevice::PlaySound(int soundRole) {
    SD_PlaySound(RoleValue(game_.SoundRoles, soundRole));
}

bool GameIntermissionDevice::SoundPlaying() { return AnySoundPlaying(); }
void GameIntermissionDevice::StopAllSounds() { velmora::StopAllSounds(); }
void GameIntermissionDevice::PlaySong(int musicRole) {
    velmora::PlaySong(RoleValue(game_.MusicRoles, musicRole));
}
bool GameIntermissionDevice::KeyPressed() { return WaitKeyPressed(); }
std::int32_t GameIntermissionDevice::TickCount() { return Services().clock->TickCount(); }

void GameIntermissionDevice::SleepAndPump() {
    Services().clock->Sleep(1);
    ProcessWindowEvents();
}

void GameIntermissionDevice::FadeIn() { VL_FadeInDefault(); }
void GameIntermissionDevice::FadeOutBlack() { VL_FadeOutBlack(); }
void GameIntermissionDevice::FadeOut(int red, int green, int blue, int tics) {
    VL_FadeOut(red, green, blue, tics);
}
void GameIntermissionDevice::WaitForKey(const std::function<void()>& eachPass) {
    WaitForKeyWith(eachPass);
}
void GameIntermissionDevice::WaitForKeyTics(int tics) {
    ClearKeys();
    WaitTics(tics);
}
void GameIntermissionDevice::UpdateStatusBar() { DrawAllStatus(); }
// Shows the article with the game given to SetArticleGame, not with game_.
void GameIntermissionDevice::ShowArticle(int chunk) { velmora::ShowArticle(chunk, true); }
void GameIntermissionDevice::SetFont(int fontChunk) { velmora::SetFont(fontChunk); }
void GameIntermissionDevice::DrawFullScreenPicture(int chunk, int paletteChunk) {
    velmora::DrawFullScreenPicture(chunk, paletteChunk);
}
void GameIntermissionDevice::DrawCentredLines(const std::string& text, int colour, int y) {
    velmora::DrawCentredLines(text, colour, y);
}
void GameIntermissionDevice::Log(const std::string& line) { WriteDebugLog(line); }

void ScreenArticleCanvas::SetFont(int fontChunk) { velmora::SetFont(fontChunk); }
int ScreenArticleCanvas::FontHeight() { return CurrentFont().height; }

bool ScreenArticleCanvas::MeasureText(const std::string& text, int& width, int& height) {
    width = TextWidth(text);
    height = TextHeight(text);
    // A size of zero counts as a failure, and DrawWord then ends the page.
    return width > 0 && height > 0;
}

void ScreenArticleCanvas::DrawText(const std::string& text, int colour, int x, int y) {
    DrawString(text, colour, x, y);
}

bool ScreenArticleCanvas::PictureSize(int chunk, int& width, int& height) {
    return CachedPictureSize(chunk, width, height);
}

void ScreenArticleCanvas::DrawPicture(int chunk, int x, int y) { velmora::DrawPicture(chunk, x, y); }

int ScreenArticleCanvas::FirstPictureChunk() {
    // Without a screen source the limit is 0, so DrawGraphic's first test turns down just the
    // negative numbers.
    return ScreenSource() != nullptr ? ScreenSource()->FirstPictureChunk() : 0;
}

void ScreenArticleCanvas::Log(const std::string& line) { WriteDebugLog(line); }

void ShowEndText(const GameDefinition& game, int episode) {
    GameIntermissionDevice device(game);
    ShowEndScreens(device, game, episode);
}

bool ReadArticleText(int chunk, std::string& text) {
    if (chunk < 0 || chunk > Graphics().LastChunkIndex)
        return false;
    std::vector<std::uint8_t> bytes;
    if (!LoadCachedChunk(chunk, bytes))
        return false;
    // Bytes are taken as they are, zero bytes included, and an empty chunk still counts as read.
    text.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace velmora
