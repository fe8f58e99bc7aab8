// The SDL and desktop implementations of the platform services: message
// boxes through SDL (standard error when there is no display), folders opened
// with xdg-open, and a reference-counted hold on SDL's video subsystem.
#pragma once

#include "core/Services.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace velmora {

// True when no window can be seen: no display, or SDL's offscreen or dummy
// video driver is chosen.
bool IsHeadless();

// A box on the desktop and the same text on standard error.
class SdlMessageBox final : public MessageBoxService {
  public:
    void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) override;
};

// Opens folders in the desktop's file browser through xdg-open, started
// without a shell and never waited for (a hung browser must not hang us).
// Failures are logged, not fatal.
class XdgFolderOpener final : public FolderOpener {
  public:
    XdgFolderOpener() = default;
    ~XdgFolderOpener() override;
    XdgFolderOpener(const XdgFolderOpener&) = delete;
    XdgFolderOpener& operator=(const XdgFolderOpener&) = delete;
    void OpenFolder(const std::string& path) override;

  private:
    void ReapFinished();
    std::vector<pid_t> children_;
};

// Installs the SDL message box and the xdg-open folder opener for a scope
// (the program's run); the clock stays the system clock.
class ScopedSdlServices {
  public:
    ScopedSdlServices();

  private:
    SdlMessageBox box_;
    XdgFolderOpener folders_;
    ScopedServices scope_;
};

// Holds SDL's video subsystem for a scope. SDL counts the holds, so nested
// holders are cheap and the last one shuts video down.
class SdlVideo {
  public:
    SdlVideo();
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    bool Ok() const { return ok_; }
    // SDL's reason when the subsystem did not start.
    const std::string& Error() const { return error_; }

  private:
    bool ok_ = false;
    std::string error_;
};

} // namespace velmora
