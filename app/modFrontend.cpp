#include "app/modFrontend.h"

#include "app/frmGame.h"
#include "app/modDataClasses.h"
#include "core/FrameClock.h"
#include "core/Services.h"
#include "frontend/modFunctionKeys.h"
#include "frontend/modMenus.h"
#include "platform/modKeyBoard.h"

namespace velmora {

namespace {

void Call(const std::function<void()>& hook) {
    if (hook)
        hook();
}

// One poll of a menu, measured as a pass: a scripted run feeds one of its
// frames to it (and a recording takes it down) as to a pass of the play
// loop, and the frame clock starts each from the tick count.
void MenuPass() {
    GameOptions& options = GameWindowOptions();
    FrameClock().CurrentReading = Services().clock->TickCount();
    Call(options.beforePassPoll);
    PollInput();
    CalcTics();
    Call(options.afterPass);
    if (QuitSignalled())
        RequestQuit();
}

} // namespace

void InstallFrontend() {
    MenuHost host;
    host.game = &CurrentGame();
    host.world = &GameWorld();
    host.sound = &UserSoundSettings();
    host.pollInput = MenuPass;
    host.quitRequested = [] { return QuitRequested(); };
    host.scriptedInput = [] { return GameWindowOptions().scriptedInput; };
    host.inGame = [] { return InGame(); };
    host.setInGame = [](bool inGame) { SetInGame(inGame); };
    SetMenuHost(host);
    ForgetMenus();
    GameHooks& hooks = Hooks();
    hooks.RunMenus = [] { return RunMenus(); };
    hooks.HandleFunctionKeys = [] { HandleFunctionKeys(); };
    hooks.EndGame = [] { EndGame(); };
}

} // namespace velmora
