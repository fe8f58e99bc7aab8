// The frame clock: the tick readings the play loop measures each pass by,
// and FrameTics, the bounded length of the last pass in milliseconds that
// every time-dependent part of the game scales by. Kept in the core so that
// the world, the actors and the screen fades can all read it.
#pragma once

#include <cstdint>

namespace velmora {

struct FrameClockState {
    std::int32_t CurrentReading = 0;
    std::int32_t PreviousReading = 0;
    std::int32_t FrameTics = 0;
    std::int32_t FrameCounter = 0;
};

FrameClockState& FrameClock();

} // namespace velmora
