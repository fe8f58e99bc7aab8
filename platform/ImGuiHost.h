// A small SDL window with an OpenGL 3.3 core context running Dear ImGui: the
// host of the start-up window. The caller draws with ImGui between
// BeginFrame and Render; tests and the screenshot option read the frame back.
#pragma once

#include <functional>
#include <memory>
#include <string>

struct ImGuiIO;

namespace velmora {

class ImGuiHost {
  public:
    // Opens a fixed-size window centred on the screen. A window or context
    // that cannot be made stops the program with the reason.
    ImGuiHost(const std::string& title, int width, int height);
    ~ImGuiHost();
    ImGuiHost(const ImGuiHost&) = delete;
    ImGuiHost& operator=(const ImGuiHost&) = delete;

    // Handles the pending window events; true once the user asked to close.
    // Once the window has settled after the last event (and no input hook is
    // set), it first sleeps until the next event comes.
    bool PollEvents();
    // True when the next PollEvents would sleep until an event.
    bool WaitsForEvents() const;
    // Wakes a PollEvents that sleeps, as any event would; safe from any
    // thread.
    void Wake();
    bool CloseRequested() const;
    // Closes as if the user had asked: the next PollEvents returns true.
    void RequestClose();

    // Starts an ImGui frame. The input hook, when set, runs after the
    // backend has read SDL's input and before ImGui sees it, so tests can
    // move the mouse and press buttons headless.
    void BeginFrame();
    // Draws the frame into the back buffer.
    void Render();
    // Writes the back buffer, as Render left it, to a PNG file, whole or not
    // at all; false with what failed in failure when it is given.
    bool SaveScreenshot(const std::string& path, std::string* failure = nullptr) const;
    // Shows the back buffer.
    void Present();

    void SetInputHook(std::function<void(ImGuiIO&)> hook);

    int Width() const;
    int Height() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace velmora
