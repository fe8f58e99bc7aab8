// Steering the menus through the real engine as a player would: each key
// is tapped when the screen it is meant for waits for input.
#pragma once

#include "frontend/MenuDrawing.h"
#include "tests/support/EngineHarness.h"

#include <memory>
#include <vector>

namespace velmora {

const MenuView kTitle{MenuScreen::Title, -1};
const MenuView kConfirm{MenuScreen::Confirm, -1};
const MenuView kCapture{MenuScreen::Capture, -1};
inline MenuView Shown(int menu) {
    return {MenuScreen::Menu, menu};
}

struct Step {
    MenuView view;
    int key; // a scan code, or -1 - b for mouse button b
};
constexpr int kMiddleButton = -1 - 2;

// Taps each step's key at the first poll that finds its screen waiting for
// input (and not before a tap has been let go). A run that strays asks the
// program to end, so that a wrong screen fails the test instead of hanging it.
// The polls scheduled share the driver's state, so that they stop with it.
class MenuDriver {
  public:
    MenuDriver(test::EngineHarness& h, std::vector<Step> steps)
        : state_(std::make_shared<State>(h, std::move(steps))) {
        Schedule(state_);
    }
    ~MenuDriver() { state_->alive = false; }
    MenuDriver(const MenuDriver&) = delete;
    MenuDriver& operator=(const MenuDriver&) = delete;
    bool Finished() const { return state_->next == state_->steps.size(); }
    std::size_t StepsDone() const { return state_->next; }

  private:
    struct State {
        State(test::EngineHarness& harness, std::vector<Step> all)
            : h(harness), steps(std::move(all)), start(harness.Polls()) {}
        test::EngineHarness& h;
        std::vector<Step> steps;
        std::size_t next = 0;
        int start = 0;
        int lastTap = -100;
        bool alive = true;
    };
    static constexpr int kPatience = 3000;

    // A key, or mouse button b given as -1 - b, down for one poll.
    static void Press(test::EngineHarness& h, int key) {
        if (key >= 0) {
            h.Tap(key);
            return;
        }
        const int button = -1 - key;
        h.PressButton(button);
        h.AtPoll(1, [&h, button] { h.ReleaseButton(button); });
    }
    static void Schedule(const std::shared_ptr<State>& state) {
        state->h.AtPoll(1, [state] { Check(state); });
    }
    static void Check(const std::shared_ptr<State>& state) {
        State& s = *state;
        if (!s.alive)
            return;
        if (s.h.Polls() - s.start > kPatience) {
            s.h.RequestClose();
            return;
        }
        if (s.next < s.steps.size() && s.h.Polls() - s.lastTap >= 3 &&
            ShownMenuView() == s.steps[s.next].view) {
            Press(s.h, s.steps[s.next].key);
            s.lastTap = s.h.Polls();
            ++s.next;
        }
        Schedule(state);
    }
    std::shared_ptr<State> state_;
};

} // namespace velmora
