// The DirectInput keyboard scan codes that the engine reads by name (menus,
// articles, in-game keys, the controller's menu keys). The devices report
// every key by these codes.
#pragma once

namespace velmora::key {

inline constexpr int Esc = 1;
inline constexpr int Backspace = 14;
inline constexpr int Tab = 15;
inline constexpr int Y = 21;
inline constexpr int Enter = 28;
inline constexpr int N = 49;
inline constexpr int Pause = 197;
inline constexpr int Up = 200;
inline constexpr int PageUp = 201;
inline constexpr int Left = 203;
inline constexpr int Right = 205;
inline constexpr int Down = 208;
inline constexpr int PageDown = 209;

} // namespace velmora::key
