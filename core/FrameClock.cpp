/*
 * Holds the single zero-initialised FrameClockState that callers share by reference.
 */
#include "core/FrameClock.h"

namespace velmora {

FrameClockState& FrameClock() {
    static FrameClockState clock;
    return clock;
}

} // namespace velmora
