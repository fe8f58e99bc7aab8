// tonemill: conversion of IMF music and AdLib sound effects to signed 16-bit
// little-endian mono samples at 44,100 Hz, through an emulated OPL2 FM chip.
//
// Two chips: one streams the IMF song, the other renders sound effects, so a
// sound effect may be converted between two song refills without disturbing
// the song. The library is not reentrant: make one call at a time.
//
// Every memory block belongs to the caller. The song block must stay
// unchanged and in place from StartConversion until StopConversion or the
// next StartConversion.
#pragma once

#include <cstdint>

#define TONEMILL_EXPORT extern "C" __attribute__((visibility("default")))

// Starts converting an IMF block (u16 length L, then 4-byte commands: register,
// value, u16 delay in ticks of 64 samples). 0 started, 1 no chips.
TONEMILL_EXPORT std::int32_t StartConversion(const std::uint8_t* imfBlock);
// Ends the active conversion, if any. Returns 0.
TONEMILL_EXPORT std::int32_t StopConversion();
// Renders whole 128-byte blocks into destination while *count (the capacity, a
// multiple of 128) allows; *count becomes the bytes written. With loop non-zero
// the song starts again at its end. Returns the read position as an offset
// from the block's start, 0 when no conversion is active.
TONEMILL_EXPORT std::int32_t GetNextIMFBuffer(std::uint8_t* destination, std::int32_t* count,
                                              std::int32_t loop);
// Bytes of output for one pass through the active song, 0 when none. Both
// sizes saturate at 0x7FFFFF80 (a damaged chunk's lengths): callers bound
// what they render.
TONEMILL_EXPORT std::int32_t CalcWAVSize();
// Bytes ConvertSoundToWAV writes for an AdLib sound effect: 640 per note byte.
TONEMILL_EXPORT std::int32_t CalcSoundWAVSize(const std::uint8_t* sound);
// Renders an AdLib sound effect; destination holds CalcSoundWAVSize bytes.
// 0 converted, -1 no chips.
TONEMILL_EXPORT std::int32_t ConvertSoundToWAV(const std::uint8_t* sound,
                                               std::uint8_t* destination);

// The exports' types, for callers that bind them at run time.
namespace velmora::tonemill_api {
using StartConversionFn = decltype(&StartConversion);
using StopConversionFn = decltype(&StopConversion);
using GetNextIMFBufferFn = decltype(&GetNextIMFBuffer);
using CalcWAVSizeFn = decltype(&CalcWAVSize);
using CalcSoundWAVSizeFn = decltype(&CalcSoundWAVSize);
using ConvertSoundToWAVFn = decltype(&ConvertSoundToWAV);
} // namespace velmora::tonemill_api
