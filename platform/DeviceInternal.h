// Shared between the device modules of platform/ only: the game window's
// SDL handle, focus tracking and the start and stop of the sound and input
// devices, which StartDirectX and StopDirectX run in their fixed order.
#pragma once

#include <functional>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace velmora {

SDL_Window* GameWindowHandle();
void NoteGameWindowFocus(bool focused);

void StartSoundDevice();
void StopSoundDevice();
// Runs on the game window's thread from the event pump: delivers the music
// buffer's pending position notifications.
void DeliverSoundNotifications();

void StartInputDevices();
void StopInputDevices();

// Game controllers (modController), started and stopped with the input
// devices. A controller event becomes key changes handed to key; the number
// keys that weapon changes pressed are taken after the poll that read them,
// to be released for the next one.
void StartControllers();
void StopControllers();
bool IsControllerEvent(const SDL_Event& e);
void ControllerEvent(const SDL_Event& e, const std::function<void(int code, bool down)>& key);
void TakeControllerTaps(std::vector<int>& codes);

} // namespace velmora
