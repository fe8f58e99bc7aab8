/*
 * Turns SDL controller events into key presses and releases, passed to the caller's key function.
 * ControllerEvent reduces buttons and axes to numbered inputs, Change acts on those that went down
 * or up, and Press and Release count the inputs behind each key. All of it shares ctl, in which
 * open controllers are merged into one set of held inputs. StartControllers must have succeeded
 * before a virtual controller can be attached; that one then feeds the same path through SDL.
 */
#include "platform/modController.h"

#include "core/modGlobal.h"
#include "platform/DeviceInternal.h"
#include "platform/KeyCodes.h"
#include "platform/modKeyBoard.h"

#include <SDL.h>
#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

namespace velmora {

namespace {

// The first of the axis inputs: each stick axis's negative direction, then
// its positive one, then the two triggers.
constexpr int FirstAxisInput = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
// With fifteen buttons, 0 to 14, the axis directions are inputs 15 to 22 and the triggers 23 and
// 24.
constexpr int LeftTriggerInput = FirstAxisInput + 8;
// Ties this numbering to the count in the header, which sizes the held and sent arrays.
static_assert(LeftTriggerInput + 2 == ControllerInputCount);
// Past half the travel a stick or a trigger counts as held.
constexpr Sint16 HeldThreshold = 16000;

// Lets a unique_ptr close the controller, so erasing an entry of ctl.open is enough to let go of
// the device.
struct ControllerCloser {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};
struct JoystickCloser {
    void operator()(SDL_Joystick* j) const { SDL_JoystickClose(j); }
};

// The position in the list is the action's index, so the order must follow the keyboard's actions,
// with the two weapon changes last at 13 and 14.
std::array<int, ControllerActionCount> DefaultBindings() {
    // Left stick walks and strafes, right stick turns; the pad's arrows,
    // A, B and Start are the menu keys and stay unbound here.
    return {FirstAxisInput + 2,                  // Forward: lefty-
            FirstAxisInput + 3,                  // Backward: lefty+
            FirstAxisInput + 4,                  // Left: rightx-
            FirstAxisInput + 5,                  // Right: rightx+
            LeftTriggerInput,                    // Run
            SDL_CONTROLLER_BUTTON_X,             // Use
            LeftTriggerInput + 1,                // Fire: righttrigger
            ControllerUnbound,                   // Strafe
            SDL_CONTROLLER_BUTTON_Y,             // Bolt
            SDL_CONTROLLER_BUTTON_RIGHTSTICK,    // Nuke
            SDL_CONTROLLER_BUTTON_LEFTSTICK,     // Potion
            FirstAxisInput,                      // Strafe Left: leftx-
            FirstAxisInput + 1,                  // Strafe Right: leftx+
            SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, // Next weapon
            SDL_CONTROLLER_BUTTON_LEFTSHOULDER}; // Previous weapon
}

struct ControllerState {
    bool started = false;
    std::vector<std::unique_ptr<SDL_GameController, ControllerCloser>> open;
    std::array<int, ControllerActionCount> bindings = DefaultBindings();
    // One flag for each input, whichever controller it came from.
    std::array<bool, ControllerInputCount> held{};
    // The key codes each held input sent, released with it.
    std::array<std::vector<int>, ControllerInputCount> sent{};
    // Inputs holding each key down: the key goes up when the last lets go.
    std::array<int, 256> holders{};
    // Keys put down by a weapon change. They are counted in neither sent nor holders, so letting
    // go of the input does not release them; TakeControllerTaps hands them out.
    std::vector<int> tapped;
    std::function<int(int)> weaponChangeKey;
    bool inPlay = false;
    // The device index SDL gave the virtual controller, or -1 when none is attached.
    int virtualIndex = -1;
    std::unique_ptr<SDL_Joystick, JoystickCloser> virtualJoystick;
};

ControllerState ctl;

// Indexed by input - FirstAxisInput, so the order must match the numbering: input 17 is entry 2,
// "lefty-".
const char* const AxisInputNames[] = {"leftx-",      "leftx+",      "lefty-",  "lefty+",
                                      "rightx-",     "rightx+",     "righty-", "righty+",
                                      "lefttrigger", "righttrigger"};

// The keys the menus read.
int MenuKey(int input) {
    switch (input) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return key::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return key::Right;
    case SDL_CONTROLLER_BUTTON_A:
        return key::Enter;
    // Two inputs share Esc. With both held the key goes down once and comes up when the second
    // lets go.
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START:
        return key::Esc;
    default:
        return 0;
    }
}

std::string Lowered(const std::string& text) {
    std::string lower = text;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Compares instance ids, which stay with a device while it is connected; device indices shift as
// others come and go.
bool IsOpen(SDL_JoystickID id) {
    return std::any_of(ctl.open.begin(), ctl.open.end(), [id](const auto& c) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c.get())) == id;
    });
}

// The same device can arrive twice, from the scan in StartControllers and from an added event; the
// IsOpen test keeps it from being opened and listed again.
void Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex) || IsOpen(SDL_JoystickGetDeviceInstanceID(deviceIndex)))
        return;
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) {
        WriteDebugLog(std::string("Game controller: ") +
                      (SDL_GameControllerName(c) != nullptr ? SDL_GameControllerName(c) : "?"));
        ctl.open.emplace_back(c);
    }
}

// Sends the key only when its count leaves 0. Codes outside 1 to 255 are ignored here and in
// Release alike, so the counts stay paired.
void Press(int code, const std::function<void(int, bool)>& key) {
    if (code > 0 && code < 256 && ctl.holders[static_cast<std::size_t>(code)]++ == 0)
        key(code, true);
}

// Must follow a Press of the same code. If two inputs hold one key, the count goes 2, 1, 0 and
// only the last step sends the release.
void Release(int code, const std::function<void(int, bool)>& key) {
    if (code > 0 && code < 256 && --ctl.holders[static_cast<std::size_t>(code)] == 0)
        key(code, false);
}

// Acts only on a change of state, so the stream of motion events from a stick held over sends its
// key once. A press records in sent what it put down; a release works from that record alone.
void Change(int input, bool held, const std::function<void(int, bool)>& key) {
    if (ctl.held[static_cast<std::size_t>(input)] == held)
        return;
    ctl.held[static_cast<std::size_t>(input)] = held;
    std::vector<int>& sent = ctl.sent[static_cast<std::size_t>(input)];
    if (!held) {
        // Uses the recorded codes, not the present bindings: rebinding an action or leaving play
        // while an input is held must still release the keys that went down.
        for (const int code : sent)
            Release(code, key);
        sent.clear();
        return;
    }
    const bool bound = std::find(ctl.bindings.begin(), ctl.bindings.end(), input) != ctl.bindings.end();
    // In play a bound input sends its action's key alone. Outside play it sends the menu key and,
    // if bound, the action's key too.
    if (const int menu = MenuKey(input); menu != 0 && !(ctl.inPlay && bound)) {
        Press(menu, key);
        sent.push_back(menu);
    }
    // Goes through every action, since one input may be bound to several.
    for (int action = 0; action < ControllerActionCount; ++action) {
        if (ctl.bindings[static_cast<std::size_t>(action)] != input)
            continue;
        if (action < ActionCount) {
            const int code = Input().KeyBindings[static_cast<std::size_t>(action)];
            if (code > 0) {
                Press(code, key);
                sent.push_back(code);
            }
        } else if (ctl.weaponChangeKey) {
            // A number key for one poll, as a quick press of it would be.
            const int code = ctl.weaponChangeKey(action == ctlNextWeapon ? 1 : -1);
            // A key that another input is holding is not tapped, as ending the tap would release
            // it under that input.
            if (code > 0 && code < 256 && ctl.holders[static_cast<std::size_t>(code)] == 0) {
                key(code, true);
                ctl.tapped.push_back(code);
            }
        }
    }
}

// Goes through Change, so each key is released as its count runs out and the held flags end up
// false.
void ReleaseAll(const std::function<void(int, bool)>& key) {
    for (int input = 0; input < ControllerInputCount; ++input)
        Change(input, false, key);
}

void SetVirtualAxisRest(int axis) {
    // Triggers rest at the low end of the raw range, sticks in the middle.
    const bool trigger = axis >= SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    // SDL maps a trigger's full raw range onto 0 to 32767, so a raw 0 would read as about 16383,
    // past HeldThreshold, and the trigger would seem held.
    SDL_JoystickSetVirtualAxis(ctl.virtualJoystick.get(), axis, trigger ? -32768 : 0);
}

} // namespace

std::string ControllerInputName(int input) {
    if (input >= 0 && input < FirstAxisInput) {
        const char* name =
            SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(input));
        return name != nullptr ? name : "";
    }
    if (input >= FirstAxisInput && input < ControllerInputCount)
        return AxisInputNames[input - FirstAxisInput];
    return {};
}

// Searches the names ControllerInputName gives, so the two stay in step.
int ControllerInputCode(const std::string& name) {
    const std::string lower = Lowered(name);
    // An empty name must match nothing, though an input that SDL has no name for would also give
    // an empty string.
    for (int input = 0; input < ControllerInputCount; ++input)
        if (!lower.empty() && ControllerInputName(input) == lower)
            return input;
    return ControllerUnbound;
}

// The weapon changes are tested first because their indices lie past the names in ActionNames.
// Other actions outside that range give an empty key.
std::string ControllerActionKey(int action) {
    if (action == ctlNextWeapon)
        return "NextWeapon";
    if (action == ctlPreviousWeapon)
        return "PreviousWeapon";
    if (action < 0 || action >= ActionCount)
        return {};
    std::string key = ActionNames()[static_cast<std::size_t>(action)];
    key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
    return key;
}

void SetDefaultControllerBindings() {
    ctl.bindings = DefaultBindings();
}

// An input out of range unbinds the action; an action out of range is ignored. Binding an input
// does not take it away from other actions.
void SetControllerBinding(int action, int input) {
    if (action >= 0 && action < ControllerActionCount)
        ctl.bindings[static_cast<std::size_t>(action)] =
            input >= 0 && input < ControllerInputCount ? input : ControllerUnbound;
}

int ControllerBinding(int action) {
    return action >= 0 && action < ControllerActionCount
               ? ctl.bindings[static_cast<std::size_t>(action)]
               : ControllerUnbound;
}

// An empty chooser turns the weapon changes off: Change tests it before calling.
void SetWeaponChangeKey(std::function<int(int change)> chooser) {
    ctl.weaponChangeKey = std::move(chooser);
}

// Read only when an input goes down, so a change here leaves keys already held as they are.
void SetControllerInPlay(bool inPlay) { ctl.inPlay = inPlay; }

void StartControllers() {
    // Cleared before SDL is tried, so nothing from an earlier run stays held even if the start
    // fails. No key releases are sent here.
    ctl.held.fill(false);
    for (auto& sent : ctl.sent)
        sent.clear();
    ctl.holders.fill(0);
    ctl.tapped.clear();
    // Without a controller subsystem the keyboard and mouse still play.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        WriteDebugLog(std::string("No game controllers: ") + SDL_GetError());
        return;
    }
    ctl.started = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        Open(i);
}

// Handles are closed before the subsystem that owns them quits, and the virtual joystick is closed
// before its device is detached. Does nothing unless a start succeeded.
void StopControllers() {
    if (!ctl.started)
        return;
    ctl.virtualJoystick.reset();
    if (ctl.virtualIndex >= 0)
        SDL_JoystickDetachVirtual(ctl.virtualIndex);
    ctl.virtualIndex = -1;
    ctl.open.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    ctl.started = false;
}

// Covers input only; controllers being added or removed do not count, though ControllerEvent
// handles them.
bool IsControllerEvent(const SDL_Event& e) {
    return e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP ||
           e.type == SDL_CONTROLLERAXISMOTION;
}

void ControllerEvent(const SDL_Event& e, const std::function<void(int code, bool down)>& key) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // For an added device, which is a device index; for a removed one, below, it is an
        // instance id.
        Open(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        ctl.open.erase(std::remove_if(ctl.open.begin(), ctl.open.end(),
                                      [id = e.cdevice.which](const auto& c) {
                                          return SDL_JoystickInstanceID(
                                                     SDL_GameControllerGetJoystick(c.get())) == id;
                                      }),
                       ctl.open.end());
        // The held flags do not tell which controller set them, so all inputs are let go, lest a
        // key of the removed one stay down.
        ReleaseAll(key);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        // SDL numbers further buttons from 15 up, which here would be taken for stick directions.
        if (e.cbutton.button < FirstAxisInput)
            Change(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN, key);
        break;
    case SDL_CONTROLLERAXISMOTION: {
        const int axis = e.caxis.axis;
        const Sint16 value = e.caxis.value;
        // Both directions are updated on each motion, so a stick thrown across releases one side
        // and presses the other. For example, axis 1 at -20000 makes input 17 held and 18 not.
        if (axis < SDL_CONTROLLER_AXIS_TRIGGERLEFT) {
            Change(FirstAxisInput + 2 * axis, value < -HeldThreshold, key);
            Change(FirstAxisInput + 2 * axis + 1, value > HeldThreshold, key);
        } else if (axis <= SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
            Change(LeftTriggerInput + axis - SDL_CONTROLLER_AXIS_TRIGGERLEFT, value > HeldThreshold,
                   key);
        }
        break;
    }
    default:
        break;
    }
}

// Hands over the taps and leaves none behind; whatever codes held before is dropped. Change sent
// only the presses, so the releases are left to the caller.
void TakeControllerTaps(std::vector<int>& codes) {
    codes.swap(ctl.tapped);
    ctl.tapped.clear();
}

bool AttachVirtualController() {
    if (!ctl.started || ctl.virtualIndex >= 0)
        return false;
    // The program drives it, not a hand at the window: its events count
    // even when the (hidden) window has no focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // As many buttons as there are button inputs, all of SDL's controller axes, and no hats: the
    // arrows are plain buttons.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                                SDL_CONTROLLER_AXIS_MAX, FirstAxisInput, 0);
    if (index < 0)
        return false;
    ctl.virtualIndex = index;
    // SDL opens a joystick as a game controller only if it has a mapping for its GUID, so one is
    // added when none is known.
    if (!SDL_IsGameController(index)) {
        // A mapping in SDL's standard order: button n is input n, axis n is
        // controller axis n.
        char guid[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        std::string mapping = std::string(guid) + ",Velmora virtual controller";
        for (int b = 0; b < FirstAxisInput; ++b)
            mapping += "," + ControllerInputName(b) + ":b" + std::to_string(b);
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
            mapping += std::string(",") +
                       SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a)) +
                       ":a" + std::to_string(a);
        SDL_GameControllerAddMapping(mapping.c_str());
    }
    // A handle of its own, apart from the one in ctl.open, through which the inputs are set.
    ctl.virtualJoystick.reset(SDL_JoystickOpen(index));
    if (!ctl.virtualJoystick)
        return false;
    // Put at rest before the game opens it, so that no trigger starts out half pulled.
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
        SetVirtualAxisRest(a);
    // Does nothing if the device is already open, so the result asks IsOpen instead.
    Open(index);
    return IsOpen(SDL_JoystickInstanceID(ctl.virtualJoystick.get()));
}

void DetachVirtualController() {
    if (ctl.virtualIndex < 0)
        return;
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    // Read while the joystick is still open; it is needed to find the game's own handle to the
    // same device.
    const SDL_JoystickID id = SDL_JoystickInstanceID(ctl.virtualJoystick.get());
    ctl.open.erase(std::remove_if(ctl.open.begin(), ctl.open.end(),
                                  [id](const auto& c) {
                                      return SDL_JoystickInstanceID(
                                                 SDL_GameControllerGetJoystick(c.get())) == id;
                                  }),
                   ctl.open.end());
    ctl.virtualJoystick.reset();
    SDL_JoystickDetachVirtual(ctl.virtualIndex);
    ctl.virtualIndex = -1;
}

void SetVirtualControllerInput(int input, bool held) {
    SDL_Joystick* joystick = ctl.virtualJoystick.get();
    if (joystick == nullptr)
        return;
    if (input >= 0 && input < FirstAxisInput) {
        SDL_JoystickSetVirtualButton(joystick, input, held ? SDL_PRESSED : SDL_RELEASED);
    } else if (input >= FirstAxisInput && input < LeftTriggerInput) {
        // Undoes the numbering in ControllerEvent: input 18 gives axis 3 / 2 = 1 and remainder 1,
        // so lefty in the positive direction.
        const int axis = (input - FirstAxisInput) / 2;
        const bool positive = (input - FirstAxisInput) % 2 == 1;
        SDL_JoystickSetVirtualAxis(joystick, axis,
                                   !held      ? 0
                                   : positive ? SDL_JOYSTICK_AXIS_MAX
                                              : SDL_JOYSTICK_AXIS_MIN);
    } else if (input >= LeftTriggerInput && input < ControllerInputCount) {
        // Input 23 is the left trigger's axis, 24 the right one's. Letting go returns to the low
        // end, not to 0 as a stick does.
        const int axis = SDL_CONTROLLER_AXIS_TRIGGERLEFT + input - LeftTriggerInput;
        if (held)
            SDL_JoystickSetVirtualAxis(joystick, axis, SDL_JOYSTICK_AXIS_MAX);
        else
            SetVirtualAxisRest(axis);
    }
}

// Counts the virtual controller too while it is open.
int OpenControllerCount() {
    return static_cast<int>(ctl.open.size());
}

} // namespace velmora
