// Shared between the device modules of platform/ only: the game window's
// SDL handle, focus tracking and the start and stop of the sound and input
// devices, which StartDirectX and StopDirectX run in their fixed order.
#pragma once

struct SDL_Window;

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

} // namespace velmora
