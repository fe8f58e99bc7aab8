/*
 * Turns SDL's events into keyboard, mouse and controller state that the game reads by polling.
 * PumpEvents drains SDL into two bounded queues in kb, and PollInput then applies a limited number
 * of queued events to the InputState handed out by Input(). The Inject functions write to those
 * queues directly, while the Push functions for keys, mouse, window and quit go through SDL and so
 * through the pump. The waiting functions are built on PollWait, which polls once between two
 * optional hooks and reports when the wait must end. SDL events are read only after
 * StartInputDevices, but the poll hook and the queues work without it.
 */
#include "platform/modKeyBoard.h"

#include "core/modGlobal.h"
#include "platform/DeviceInternal.h"
#include "core/Services.h"
#include "platform/modDirectX.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>

namespace velmora {

namespace {

// One buffered device event: a key or button going down or up, or a mouse
// axis moving (offset 0 x, 4 y).
struct DeviceEvent {
    // In the key queue this is a scan code; in the mouse queue it is 0, 4 or MouseButtonCode0 plus
    // the button.
    int offset;
    // For keys and buttons 0x80 means down and 0 up; for an axis it is the signed movement in
    // counts.
    int data;
};

// Held back by the pump until polled; capped so that a program that stops
// polling cannot grow it without bound.
constexpr std::size_t EventQueueLimit = 1024;

struct KeyboardState {
    InputState input;
    std::deque<DeviceEvent> keyEvents;
    std::deque<DeviceEvent> mouseEvents;
    // While false, PumpEvents leaves SDL's queue untouched.
    bool started = false;
    // Set by the first mouse movement rather than at start-up, and cleared by ReleaseMouse so that
    // a later movement acquires the mouse again.
    bool mouseAcquired = false;
    // Stays set once a quit or close request arrives; only StartInputDevices clears it.
    bool quitSignalled = false;
    // Drops key, mouse and controller events coming from SDL; injected events still get through.
    bool realInputIgnored = false;
    std::function<void()> pollHook;
    // Returning false ends the wait before anything is polled.
    std::function<bool()> beforeWaitPoll;
    std::function<void()> afterWaitPoll;
};

KeyboardState kb;

// The index is the action number, in the same order as KeyBindings.
const std::array<std::string, ActionCount> actionNames = {
    "Forward", "Backward", "Left",  "Right",  "Run",         "Use",         "Fire",
    "Strafe",  "Bolt",     "Nuke",  "Potion", "Strafe Left", "Strafe Right"};
// These follow the run of actions from actRun to actPotion, so mouse action a is key action a +
// actRun; PollInput relies on this when both write ButtonDown.
const std::array<std::string, MouseActionCount> mouseActionNames = {
    "Run", "Use", "Fire", "Strafe", "Bolt", "Nuke", "Potion"};

// The index is the scan code. Names must be lower case, because KeyNameToCode lowers its input
// before comparing. A code left empty, such as 69 for num lock, never becomes LastKey and so
// cannot end a wait for a key.
std::array<std::string, 256> BuildKeyNames() {
    std::array<std::string, 256> n{};
    n[1] = "esc";
    // The digits sit one code above their value: code 2 gives '1' and code 10 gives '9', which
    // leaves 0 for code 11.
    for (int i = 2; i <= 10; ++i)
        n[i] = std::string(1, static_cast<char>('1' + i - 2));
    n[11] = "0";
    n[12] = "-";
    n[13] = "=";
    n[14] = "bksp";
    n[15] = "tab";
    const char* row1 = "qwertyuiop";
    for (int i = 0; i < 10; ++i)
        n[16 + i] = std::string(1, row1[i]);
    n[26] = "[";
    n[27] = "]";
    n[28] = "enter";
    n[29] = "lctrl";
    const char* row2 = "asdfghjkl";
    for (int i = 0; i < 9; ++i)
        n[30 + i] = std::string(1, row2[i]);
    n[39] = ";";
    n[40] = "'";
    n[41] = "`";
    n[42] = "lshift";
    n[43] = "\\";
    const char* row3 = "zxcvbnm";
    for (int i = 0; i < 7; ++i)
        n[44 + i] = std::string(1, row3[i]);
    n[51] = ",";
    n[52] = ".";
    n[53] = "/";
    n[54] = "rshift";
    n[55] = "multiply";
    n[56] = "lalt";
    n[57] = "space";
    n[58] = "caplck";
    // Codes 59 to 68 are f1 to f10; f11 and f12 do not continue the run and are set at 87 and 88.
    for (int i = 0; i < 10; ++i)
        n[59 + i] = "f" + std::to_string(i + 1);
    n[70] = "scrlck";
    n[71] = "numpad7";
    n[72] = "numpad8";
    n[73] = "numpad9";
    n[74] = "subtract";
    n[75] = "numpad4";
    n[76] = "numpad5";
    n[77] = "numpad6";
    n[78] = "add";
    n[79] = "numpad1";
    n[80] = "numpad2";
    n[81] = "numpad3";
    n[82] = "numpad0";
    n[83] = "decimal";
    n[87] = "f11";
    n[88] = "f12";
    n[157] = "rctrl";
    n[181] = "divide";
    n[183] = "prntscrn";
    n[184] = "ralt";
    n[197] = "pause";
    n[199] = "home";
    n[200] = "up";
    n[201] = "pgup";
    n[203] = "left";
    n[205] = "right";
    n[207] = "end";
    n[208] = "down";
    n[209] = "pgdn";
    n[210] = "ins";
    n[211] = "del";
    return n;
}

// Built on the first call and kept for the rest of the program, so references to its entries stay
// valid.
const std::array<std::string, 256>& KeyNames() {
    static const std::array<std::string, 256> names = BuildKeyNames();
    return names;
}

// One row of the table below, which is searched in both directions; each SDL code and each scan
// code must therefore appear only once, as the first match wins.
struct ScanPair {
    SDL_Scancode sdl;
    int code;
};

// SDL scan codes (USB usage positions) to DirectInput scan codes.
constexpr ScanPair ScanTable[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100},
    {SDL_SCANCODE_F14, 101},
    {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_KP_EQUALS, 141},
    {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
};

// A full queue drops the new event and keeps the older ones in order.
void Push(std::deque<DeviceEvent>& queue, DeviceEvent e) {
    if (queue.size() < EventQueueLimit)
        queue.push_back(e);
}

// Numbers the buttons left, right, middle. Other buttons give 0, which is also the x axis offset,
// so callers must test for 0 before queueing.
int ButtonOffset(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return MouseButtonCode0;
    case SDL_BUTTON_RIGHT:
        return MouseButtonCode0 + 1;
    case SDL_BUTTON_MIDDLE:
        return MouseButtonCode0 + 2;
    default:
        return 0;
    }
}

// Lets the window system deliver its pending events: keys and mouse into the
// device queues, focus and close requests into the window state, and the
// music buffer's notifications to their handler.
void PumpEvents() {
    // Runs before the started check and before SDL is read, so events it injects are in the queues
    // in time for the same poll.
    if (kb.pollHook)
        kb.pollHook();
    if (!kb.started)
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        // Window and quit events are left out, so the game can still be closed and still follows
        // its focus while real input is ignored.
        const bool device = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP ||
                            e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN ||
                            e.type == SDL_MOUSEBUTTONUP || IsControllerEvent(e);
        if (device && kb.realInputIgnored)
            continue;
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The devices report changes of state only, never repeats.
            if (e.key.repeat != 0)
                break;
            const int code = ScanCodeFromSdl(e.key.keysym.scancode);
            // The screenshot does not consume the key: F12 is queued below like any other.
            if (code == 88 && e.type == SDL_KEYDOWN)
                SaveScreenshot(); // F12, which the games leave free
            // Keys missing from the scan table come back as 0 and are dropped here.
            if (code > 0)
                Push(kb.keyEvents, {code, e.type == SDL_KEYDOWN ? 0x80 : 0});
            break;
        }
        case SDL_MOUSEMOTION:
            if (!kb.mouseAcquired)
                AcquireMouse();
            // An axis that did not move is not queued, so a purely horizontal movement takes one
            // place of the limited queue instead of two.
            if (e.motion.xrel != 0)
                Push(kb.mouseEvents, {0, e.motion.xrel});
            if (e.motion.yrel != 0)
                Push(kb.mouseEvents, {4, e.motion.yrel});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int offset = ButtonOffset(e.button.button);
            if (offset != 0)
                Push(kb.mouseEvents, {offset, e.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0});
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                NoteGameWindowFocus(true);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                NoteGameWindowFocus(false);
            else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                kb.quitSignalled = true; // the close button is a quit request
            break;
        case SDL_QUIT:
            kb.quitSignalled = true;
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            // Controller input enters the key queue as scan codes, so the key bindings and LastKey
            // apply to it without further code.
            ControllerEvent(e, [](int code, bool down) {
                Push(kb.keyEvents, {code, down ? 0x80 : 0});
            });
            break;
        default:
            break;
        }
    }
    DeliverSoundNotifications();
}

} // namespace

// Resets the state, the queues and any earlier quit request. The bindings, mouse settings, hooks
// and realInputIgnored are left as they were.
void StartInputDevices() {
    WriteDebugLog("Creating DirectInput: Keyboard");
    kb.keyEvents.clear();
    kb.mouseEvents.clear();
    kb.quitSignalled = false;
    // A fresh start has no key or button down; the bindings stay.
    InputState& in = kb.input;
    in.KeyDown.fill(false);
    in.KeyDownBefore.fill(false);
    in.LastKey = 0;
    in.MouseButtonDown.fill(false);
    in.MouseButtonDownBefore.fill(false);
    in.LastMouseButton = 0;
    in.MouseMoveX = 0.0f;
    in.MouseMoveY = 0.0f;
    in.MouseCountsX = 0;
    in.MouseCountsY = 0;
    in.KeyHeld.fill(false);
    in.MouseButtonHeld.fill(false);
    in.ButtonDown.fill(false);
    in.ButtonDownBefore.fill(false);
    WriteDebugLog("Creating DirectInput: Mouse");
    kb.mouseAcquired = false;
    kb.started = true;
    StartControllers();
    // Discards what SDL had already queued, so a key press or close request from before the start
    // does not reach the first poll.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Does nothing when not started, so it can be called twice. The quit request and the last polled
// state remain readable afterwards.
void StopInputDevices() {
    if (!kb.started)
        return;
    WriteDebugLog("Destroying DirectInput");
    ReleaseMouse();
    StopControllers();
    kb.keyEvents.clear();
    kb.mouseEvents.clear();
    kb.started = false;
}

const InputState& Input() { return kb.input; }
const std::array<std::string, ActionCount>& ActionNames() { return actionNames; }
const std::array<std::string, MouseActionCount>& MouseActionNames() { return mouseActionNames; }

// Codes outside 0 to 255 share one static empty string, so the returned reference is valid for any
// argument.
const std::string& KeyName(int code) {
    static const std::string none;
    if (code < 0 || code > 255)
        return none;
    return KeyNames()[code];
}

std::string MouseName(int code) {
    if (code < MouseButtonCode0 || code > MouseButtonCode0 + 2)
        return {};
    return "mouse" + std::to_string(code - MouseButtonCode0);
}

// In the order of the action names: the arrow keys move, Run is x, Use lctrl, Fire space, Strafe
// lalt, Bolt b, Nuke n, Potion h, and a and d strafe. A mouse binding of 0 means none, since
// PollInput compares bindings with button offsets only.
void SetDefaultBindings() {
    kb.input.KeyBindings = {200, 208, 203, 205, 45, 29, 57, 56, 48, 49, 35, 30, 32};
    kb.input.MouseBindings = {0, 13, 12, 0, 0, 0, 0};
}

void SetKeyBinding(int action, int code) {
    if (action >= 0 && action < ActionCount)
        kb.input.KeyBindings[action] = std::clamp(code, 0, 255);
}

void SetMouseBinding(int mouseAction, int code) {
    if (mouseAction >= 0 && mouseAction < MouseActionCount)
        kb.input.MouseBindings[mouseAction] = code;
}

void SetMouseEnabled(bool enabled) { kb.input.MouseEnabled = enabled; }
// The clamp keeps PollInput's divisor, 13 minus the sensitivity, between 4 and 13, so it can never
// reach zero.
void SetMouseSensitivity(int sensitivity) {
    kb.input.MouseSensitivity = std::clamp(sensitivity, 0, 9);
}

// Movement adds up over polls until it is taken here; resetting it makes each movement count once.
void TakeMouseMove(float& x, float& y) {
    x = kb.input.MouseMoveX;
    y = kb.input.MouseMoveY;
    kb.input.MouseMoveX = 0.0f;
    kb.input.MouseMoveY = 0.0f;
}

void SetPollHook(std::function<void()> hook) { kb.pollHook = std::move(hook); }

void SetWaitPollHooks(std::function<bool()> before, std::function<void()> after) {
    kb.beforeWaitPoll = std::move(before);
    kb.afterWaitPoll = std::move(after);
}

// Only fills the queues: keys and mouse events gathered here change the state at a later
// PollInput.
void ProcessWindowEvents() { PumpEvents(); }

// Applies at most InputEventsPerPoll mouse events and as many key events; the rest stay queued for
// the next poll. The previous state is copied before any event is applied, which is what lets
// callers tell a new press from a held one.
void PollInput() {
    PumpEvents();
    InputState& in = kb.input;
    // Copied ahead of both queues, because mouse buttons and keys write the same ButtonDown
    // entries.
    in.ButtonDownBefore = in.ButtonDown;

    if (in.MouseEnabled) {
        in.LastMouseButton = 0;
        in.MouseButtonDownBefore = in.MouseButtonDown;
        // With sensitivity 5 the divisor is 8, so 16 counts across add 16 * 10 / 8 = 20 to
        // MouseMoveX, and 16 counts down add 16 * 20 / 8 = 40 to MouseMoveY.
        const float divisor = static_cast<float>(13 - in.MouseSensitivity);
        // The poll's counts are summed before scaling, so that a recording,
        // which keeps one sum per pass, replays to the same bits.
        in.MouseCountsX = 0;
        in.MouseCountsY = 0;
        for (int n = 0; n < InputEventsPerPoll && !kb.mouseEvents.empty(); ++n) {
            const DeviceEvent e = kb.mouseEvents.front();
            kb.mouseEvents.pop_front();
            if (e.offset == 0) {
                in.MouseCountsX += e.data;
            } else if (e.offset == 4) {
                in.MouseCountsY += e.data;
            } else {
                const int b = e.offset - MouseButtonCode0;
                const bool down = (e.data & 0x80) != 0;
                // Keeps the first button newly pressed in this poll; later presses do not replace
                // it.
                if (in.LastMouseButton == 0 && down && !in.MouseButtonDownBefore[b])
                    in.LastMouseButton = e.offset;
                in.MouseButtonDown[b] = down;
                in.MouseButtonHeld[b] = down;
                // One button may be bound to several actions, so the search does not stop at the
                // first match.
                for (int a = 0; a < MouseActionCount; ++a)
                    if (in.MouseBindings[a] == e.offset)
                        in.ButtonDown[a] = down;
            }
        }
        if (in.MouseCountsX != 0)
            in.MouseMoveX += static_cast<float>(in.MouseCountsX) * 10.0f / divisor;
        if (in.MouseCountsY != 0)
            in.MouseMoveY += static_cast<float>(in.MouseCountsY) * 20.0f / divisor;
    } else {
        // Events are thrown away rather than kept, so old movement does not arrive in a burst when
        // the mouse is enabled again.
        kb.mouseEvents.clear();
    }

    in.LastKey = 0;
    for (int code = 1; code < 256; ++code)
        in.KeyDownBefore[code] = in.KeyDown[code];
    for (int n = 0; n < InputEventsPerPoll && !kb.keyEvents.empty(); ++n) {
        const DeviceEvent e = kb.keyEvents.front();
        kb.keyEvents.pop_front();
        const bool down = (e.data & 0x80) != 0;
        in.KeyDown[e.offset] = down;
        in.KeyHeld[e.offset] = down;
        // Records the first named key newly pressed in this poll. A key that goes down and up
        // within one poll ends with KeyDown false but is still caught here.
        if (in.LastKey == 0 && down && !in.KeyDownBefore[e.offset] && !KeyName(e.offset).empty())
            in.LastKey = e.offset;
        // Only this range of actions has a ButtonDown entry. Keys are applied after the mouse, so
        // a key event wins when both change an action in one poll.
        for (int a = actRun; a <= actPotion; ++a)
            if (in.KeyBindings[a] == e.offset)
                in.ButtonDown[a - actRun] = down;
    }
    // A controller's weapon change holds its number key for this one poll.
    std::vector<int> taps;
    TakeControllerTaps(taps);
    // The releases are queued after the loop above has finished, so a later poll applies them and
    // the caller sees the key down first.
    for (const int code : taps)
        Push(kb.keyEvents, {code, 0});
}

// Polls by itself, so calling it next to PollInput in one pass replaces the LastKey found by the
// earlier poll.
bool AnyKeyPressed() {
    PollInput();
    return kb.input.LastKey > 0 || kb.input.LastMouseButton > 0;
}

// True only for the poll in which the key went down; it does not poll, so repeated calls between
// polls give the same answer.
bool KeyPressedOnce(int code) {
    if (code < 0 || code > 255)
        return false;
    return kb.input.KeyDown[code] && !kb.input.KeyDownBefore[code];
}

// KeyHeld, MouseButtonHeld and ButtonDown are left alone. A key still held then reads as up in
// KeyDown until it is pressed again, because repeats are never queued.
void ClearKeys() {
    kb.input.LastKey = 0;
    kb.input.LastMouseButton = 0;
    kb.input.KeyDown.fill(false);
    kb.input.MouseButtonDown.fill(false);
}

// One pass of a wait. False means the wait must end, either because the first hook said so or
// because a quit was requested; after a quit request the poll and the second hook have still run.
bool PollWait() {
    if (kb.beforeWaitPoll && !kb.beforeWaitPoll()) {
        // Nothing of the ended input may count as a key.
        kb.input.LastKey = 0;
        kb.input.LastMouseButton = 0;
        return false;
    }
    PollInput();
    if (kb.afterWaitPoll)
        kb.afterWaitPoll();
    return !kb.quitSignalled;
}

// True means stop waiting, not necessarily that a key was pressed, so callers that care must look
// at LastKey or QuitSignalled.
bool WaitKeyPressed() {
    if (!PollWait())
        return true;
    return kb.input.LastKey > 0 || kb.input.LastMouseButton > 0;
}

// The callback may be empty and runs after each poll that did not end the wait, so it is not
// called at all if the first such poll finds a key.
void WaitForKeyWith(const std::function<void()>& eachPass) {
    ClearKeys();
    // What went down before the wait began does not end it.
    if (!PollWait())
        return;
    // A request to end the program ends the wait as a key would.
    while (!WaitKeyPressed()) {
        if (eachPass)
            eachPass();
    }
}

// Waits until the time is up, a key is pressed or PollWait ends it. Mouse buttons do not cut it
// short, and at least one poll is made even for zero tics.
void WaitTics(int tics) {
    Clock& clock = *Services().clock;
    // The whole span is rounded once, so the error does not grow with the number of tics: 7 tics
    // from count 1000 give 1099.999998, which becomes 1100.
    const auto end = static_cast<std::int32_t>(
        std::nearbyint(static_cast<double>(clock.TickCount()) + tics * 14.285714));
    if (!PollWait())
        return;
    while (clock.TickCount() < end && kb.input.LastKey == 0)
        if (!PollWait())
            return;
}

// Ignores case, so "LCtrl" gives 29. An empty or unknown name gives defaultCode, which is returned
// without a range check.
int KeyNameToCode(const std::string& name, int defaultCode) {
    if (name.empty())
        return defaultCode;
    std::string lower = name;
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto& names = KeyNames();
    for (int code = 0; code < 256; ++code)
        if (!names[code].empty() && names[code] == lower)
            return code;
    return defaultCode;
}

// Translates by a fixed US layout, whatever layout the system uses, and returns 0 for keys that
// type nothing.
char KeyToChar(int code) {
    // Either shift key, as of the last poll; caps lock has no effect.
    const bool shift = kb.input.KeyDown[42] || kb.input.KeyDown[54];
    if (code >= 2 && code <= 11) {
        static const char plain[] = "1234567890";
        static const char shifted[] = "!@#$%^&*()";
        // Both strings start at code 2, so code 3 picks index 1: '2', or '@' with shift.
        return shift ? shifted[code - 2] : plain[code - 2];
    }
    switch (code) {
    // Keypad digits ignore shift.
    case 79: return '1';
    case 80: return '2';
    case 81: return '3';
    case 75: return '4';
    case 76: return '5';
    case 77: return '6';
    case 71: return '7';
    case 72: return '8';
    case 73: return '9';
    case 82: return '0';
    case 12: return shift ? '_' : '-';
    case 13: return shift ? '+' : '=';
    case 26: return shift ? '{' : '[';
    case 27: return shift ? '}' : ']';
    case 39: return shift ? ':' : ';';
    case 40: return shift ? '"' : '\'';
    case 41: return shift ? '~' : '`';
    case 43: return shift ? '|' : '\\';
    case 51: return shift ? '<' : ',';
    case 52: return shift ? '>' : '.';
    case 53: return shift ? '?' : '/';
    case 57: return ' ';
    default: break;
    }
    const std::string& name = KeyName(code);
    const bool letter = (code >= 16 && code <= 25) || (code >= 30 && code <= 38) ||
                        (code >= 44 && code <= 50);
    // The name of every code in these three ranges is a single letter, so name[0] exists: code 30
    // gives 'a', or 'A' with shift.
    if (letter)
        return shift ? static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])))
                     : name[0];
    return 0;
}

// Returns 0 for keys without an entry, which no real key uses.
int ScanCodeFromSdl(int sdlScancode) {
    for (const ScanPair& p : ScanTable)
        if (p.sdl == sdlScancode)
            return p.code;
    return 0;
}

// A code without an entry becomes SDL_SCANCODE_UNKNOWN, which the pump turns back into 0 and
// drops.
int SdlFromScanCode(int code) {
    for (const ScanPair& p : ScanTable)
        if (p.code == code)
            return p.sdl;
    return SDL_SCANCODE_UNKNOWN;
}

// The flag is set even when relative mode is not switched on, so the pump does not call this again
// for every movement.
void AcquireMouse() {
    kb.mouseAcquired = true;
    // Relative mode is missing on some drivers (offscreen, some remote
    // desktops); the motion events' own deltas serve there.
    if (GameWindowHandle() != nullptr && GameWindowHasFocus())
        SDL_SetRelativeMouseMode(SDL_TRUE);
}

// Leaves relative mode alone unless the mouse was acquired here and the mode is really on.
void ReleaseMouse() {
    if (kb.mouseAcquired && SDL_GetRelativeMouseMode() == SDL_TRUE)
        SDL_SetRelativeMouseMode(SDL_FALSE);
    kb.mouseAcquired = false;
}

bool QuitSignalled() { return kb.quitSignalled; }

// Takes the same path as a real key: it waits in SDL's queue for the next pump, is dropped while
// real input is ignored, and takes a screenshot for code 88.
void PushKeyEvent(int code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = 0;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(SdlFromScanCode(code));
    SDL_PushEvent(&e);
}

void PushMouseMotion(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
}

void PushQuitEvent() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void PushWindowEvent(WindowEventKind kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // Without a window the id is 0; the pump does not look at it, so the event still works.
    e.window.windowID = GameWindowHandle() != nullptr ? SDL_GetWindowID(GameWindowHandle()) : 0;
    switch (kind) {
    case WindowEventKind::FocusLost:
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        break;
    case WindowEventKind::FocusGained:
        e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        break;
    case WindowEventKind::Close:
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        break;
    }
    SDL_PushEvent(&e);
}

// Bypasses SDL, so it works before the devices start and while real input is ignored. The range
// check matters because PollInput uses the code as an array index.
void InjectKeyEvent(int code, bool down) {
    if (code > 0 && code < 256)
        Push(kb.keyEvents, {code, down ? 0x80 : 0});
}

void InjectMouseMotion(int dx, int dy) {
    if (dx != 0)
        Push(kb.mouseEvents, {0, dx});
    if (dy != 0)
        Push(kb.mouseEvents, {4, dy});
}

// Buttons are 0 left, 1 right and 2 middle, matching ButtonOffset; other numbers are ignored.
void InjectMouseButton(int button, bool down) {
    if (button >= 0 && button <= 2)
        Push(kb.mouseEvents, {MouseButtonCode0 + button, down ? 0x80 : 0});
}

// Affects events pumped from now on; those already in the device queues are still applied.
void SetRealInputIgnored(bool ignored) { kb.realInputIgnored = ignored; }

void PushMouseButton(int button, bool down) {
    // SDL numbers the middle button before the right one, so the table converts: button 1 is sent
    // as SDL's right button, and the pump turns it back into MouseButtonCode0 + 1.
    static const Uint8 buttons[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    if (button < 0 || button > 2)
        return;
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = buttons[button];
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

} // namespace velmora
