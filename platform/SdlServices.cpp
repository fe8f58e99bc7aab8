/*
 * Shows messages and opens folders on the desktop, and holds SDL's video subsystem for a scope.
 * Both desktop services ask IsHeadless first, so without a display a message goes to standard
 * error alone and a folder request only to the debug log. Each xdg-open started is remembered by
 * process id and collected later without waiting.
 */
#include "platform/SdlServices.h"

#include "core/modGlobal.h"

#include <SDL.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace velmora {

namespace {

bool IsBlindDriver(const char* name) {
    return name != nullptr &&
           (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

// A variable set to an empty string counts as no display.
bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

Uint32 SdlBoxFlags(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error:
        return SDL_MESSAGEBOX_ERROR;
    case MessageIcon::Warning:
        return SDL_MESSAGEBOX_WARNING;
    case MessageIcon::Information:
        break;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

} // namespace

// Any one sign is enough: SDL_VIDEODRIVER=dummy is headless even with DISPLAY set.
bool IsHeadless() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && IsBlindDriver(SDL_GetCurrentVideoDriver()))
        return true;
    if (IsBlindDriver(std::getenv("SDL_VIDEODRIVER")))
        return true;
    return !HasDisplay();
}

void SdlMessageBox::ShowMessage(const std::string& title, const std::string& text,
                                MessageIcon icon) {
    // Also on standard error, for whoever started us from a terminal. The
    // box is modal: it waits until the user dismisses it.
    std::cerr << TerminalText(title + ": " + text) << std::endl;
    if (!IsHeadless())
        SDL_ShowSimpleMessageBox(SdlBoxFlags(icon), title.c_str(), text.c_str(), nullptr);
}

XdgFolderOpener::~XdgFolderOpener() {
    ReapFinished();
}

void XdgFolderOpener::ReapFinished() {
    for (auto it = children_.begin(); it != children_.end();) {
        int status = 0;
        // WNOHANG returns at once: 0 for a child still running, which stays listed, its id once it
        // has ended, or -1 on an error, which also drops the entry.
        const pid_t done = ::waitpid(*it, &status, WNOHANG);
        if (done == 0) {
            ++it;
            continue;
        }
        if (done == *it && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            WriteDebugLog("OpenFolder: xdg-open ended with status " +
                          std::to_string(WEXITSTATUS(status)));
        it = children_.erase(it);
    }
}

void XdgFolderOpener::OpenFolder(const std::string& path) {
    ReapFinished();
    if (IsHeadless()) {
        WriteDebugLog("OpenFolder: no display to show " + path);
        return;
    }
    // An argument vector, no shell: the path is never interpreted.
    std::string program = "xdg-open";
    std::string argument = path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // The error number is the return value, not errno; child is an id to keep only on success.
    const int error = ::posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ);
    if (error != 0) {
        WriteDebugLog("OpenFolder: could not start xdg-open: " + std::string(std::strerror(error)));
        return;
    }
    children_.push_back(child);
}

// scope_ is declared last, so both services exist before it installs them and outlive it. The null
// clock leaves the current one in place.
ScopedSdlServices::ScopedSdlServices() : scope_(PlatformServices{nullptr, &box_, &folders_}) {}

SdlVideo::SdlVideo() {
    // Only a successful start counts as a hold, so the destructor gives back no other.
    ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!ok_)
        error_ = SDL_GetError();
}

SdlVideo::~SdlVideo() {
    if (ok_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace velmora
