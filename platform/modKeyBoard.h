// Keyboard and mouse. Inside the engine keys are DirectInput scan codes
// (1 Esc, 28 Enter, 200 Up, ...), so the settings file, the bindings and the
// game code keep the original numbers; SDL scan codes are translated once, in
// the event pump. Key state is built from the events themselves, never from
// SDL's keyboard snapshot, so events that tests push behave like real ones.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

inline constexpr int ActionCount = 13;
inline constexpr int MouseActionCount = 7;
// Mouse buttons 0, 1, 2 carry these codes in bindings and LastMouseButton.
inline constexpr int MouseButtonCode0 = 12;
// Events taken from each device per poll.
inline constexpr int InputEventsPerPoll = 10;

// Action indices into KeyBindings.
enum ActionIndex {
    actForward,
    actBackward,
    actLeft,
    actRight,
    actRun,
    actUse,
    actFire,
    actStrafe,
    actBolt,
    actNuke,
    actPotion,
    actStrafeLeft,
    actStrafeRight
};

struct InputState {
    std::array<bool, 256> KeyDown{};
    std::array<bool, 256> KeyDownBefore{};
    int LastKey = 0;
    std::array<bool, 3> MouseButtonDown{};
    std::array<bool, 3> MouseButtonDownBefore{};
    int LastMouseButton = 0;
    float MouseMoveX = 0.0f;
    float MouseMoveY = 0.0f;
    // The device counts the last poll took, before scaling, and the keys and
    // buttons as the devices last reported them, which ClearKeys leaves
    // alone (recordings).
    int MouseCountsX = 0;
    int MouseCountsY = 0;
    std::array<bool, 256> KeyHeld{};
    std::array<bool, 3> MouseButtonHeld{};
    bool MouseEnabled = true;
    int MouseSensitivity = 4;
    std::array<int, ActionCount> KeyBindings{};
    std::array<int, MouseActionCount> MouseBindings{};
    // Button actions (ActionNames 4..10) by MouseActionNames index.
    std::array<bool, MouseActionCount> ButtonDown{};
    std::array<bool, MouseActionCount> ButtonDownBefore{};
};

const InputState& Input();

const std::array<std::string, ActionCount>& ActionNames();
const std::array<std::string, MouseActionCount>& MouseActionNames();
// The name of a scan code, empty when it has none.
const std::string& KeyName(int code);
// "mouse0".."mouse2" for codes 12..14, else empty.
std::string MouseName(int code);

void SetDefaultBindings();
void SetKeyBinding(int action, int code);
void SetMouseBinding(int mouseAction, int code);
void SetMouseEnabled(bool enabled);
void SetMouseSensitivity(int sensitivity);
// Hands the accumulated movement to the caller and resets it.
void TakeMouseMove(float& x, float& y);

void PollInput();
bool AnyKeyPressed();
bool KeyPressedOnce(int code);
void ClearKeys();
// One poll of a wait for the player (a key, a typed line, a page of text):
// a scripted run's hooks run around it, so that a played file hands each
// such poll its next frame and a recording writes it down. False when the
// wait must end at once: the program was told to end, or a played file has
// run out.
bool PollWait();
// PollWait, then whether a key with a name or a mouse button went down; true
// also when the wait must end, so that what a key cuts short ends.
bool WaitKeyPressed();
// Clears the keys, then polls until a key with a name or a mouse button goes
// down, running eachPass (a screen redraw) on every pass when given.
void WaitForKeyWith(const std::function<void()>& eachPass);
// Polls until the tics have passed or a key went down.
void WaitTics(int tics);
int KeyNameToCode(const std::string& name, int defaultCode);
// The character the key types with the current shift state, or 0.
char KeyToChar(int code);

// The DirectInput scan code of an SDL scan code (0 when it has none).
int ScanCodeFromSdl(int sdlScancode);
// The SDL scan code that produces a DirectInput code (tests push these).
int SdlFromScanCode(int code);

// Asks for relative mouse motion; without it the pointer's own motion
// deltas are used. Failures are ignored.
void AcquireMouse();
void ReleaseMouse();

// True once the program was told to end (SIGINT, SIGTERM, the session
// ending, the game window's close button or Alt+F4): the game window then
// quits as the player would.
bool QuitSignalled();

// Lets the window system deliver its pending events without reading the
// devices (long loops such as the fades).
void ProcessWindowEvents();

// Scripted input: real SDL events pushed into the window system's queue,
// translated by the same pump as the keyboard's and mouse's own (tests,
// demos). Code is a scan code; button 0..2.
void PushKeyEvent(int code, bool down);
void PushMouseMotion(int dx, int dy);
void PushMouseButton(int button, bool down);
// The request to end the program that a signal or the session makes.
void PushQuitEvent();
// The window manager's events for the game window: the focus going and
// coming back, and its close button (or Alt+F4).
enum class WindowEventKind { FocusLost, FocusGained, Close };
void PushWindowEvent(WindowEventKind kind);

// Scripted play: events put straight into the device queues, and the real
// keyboard and mouse shut out while ignored is set.
void InjectKeyEvent(int code, bool down);
void InjectMouseMotion(int dx, int dy);
void InjectMouseButton(int button, bool down);
void SetRealInputIgnored(bool ignored);

// Runs each time the window's events are processed, before them (tests:
// scripted events and clock steps, one call per pass of any loop).
void SetPollHook(std::function<void()> hook);
// Run around every PollWait: before the poll (false: the input has ended,
// and the wait with it), after it.
void SetWaitPollHooks(std::function<bool()> before, std::function<void()> after);

} // namespace velmora
