// The start-up window drawn with Dear ImGui: GameSelectView draws one frame
// of frmGameSelect's controls and turns clicks into its calls;
// RunGameSelectWindow is the window's loop.
#pragma once

#include "app/frmGameSelect.h"

#include <functional>
#include <map>
#include <string>

namespace velmora {

class ImGuiHost;

constexpr int GameSelectWidth = 380;
constexpr int GameSelectHeight = 470;

// A control's rectangle on the last drawn frame, in window pixels.
struct ControlRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    float CentreX() const { return x + width / 2; }
    float CentreY() const { return y + height / 2; }
};

class GameSelectView {
  public:
    explicit GameSelectView(frmGameSelect& form) : form_(form) {}
    // Draws the controls inside the current ImGui frame.
    void Draw();
    // True once after Load was clicked.
    bool TakeLoadClick();
    // Where a control was drawn: "Resolution", "FullScreen", "Game:<name>",
    // "Script:<name>", "DebugLog", "Load". Tests aim their clicks with it.
    const ControlRect* Control(const std::string& name) const;

  private:
    void Remember(const std::string& name);
    frmGameSelect& form_;
    bool loadClicked_ = false;
    std::map<std::string, ControlRect> controls_;
};

struct GameSelectRun {
    // Written from the first complete frame, after which the window closes.
    std::string screenshotPath;
    // Called before every frame with the frame number (tests).
    std::function<void(int frame, ImGuiHost&, GameSelectView&)> beforeFrame;
};

enum class GameSelectEnd {
    Closed,    // the user closed the window (selection saved)
    LoadReady, // Load handed over; the window has closed
};

// Runs the window until it closes. The form must be open; it is closed (and
// its selection saved) when the window ends either way.
GameSelectEnd RunGameSelectWindow(frmGameSelect& form, const GameSelectRun& run = {});

} // namespace velmora
