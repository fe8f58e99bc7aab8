/*
 * Places sources around one fixed listener through PlacementAt and compares the pan and volume
 * that come back with tables written from the listener's point of view.
 */
#include "audio/modSound.h"

#include <cmath>
#include <gtest/gtest.h>

namespace velmora {
namespace {

// A source at distance d whose bearing from the listener is `relative`
// degrees clockwise of the facing direction.
SoundPlacementValue PlacementAt(int facing, int relative, float d) {
    const SoundListener listener{29.5f, 57.5f, facing};
    const double bearing = (facing - relative) * 3.14159265358979 / 180.0;
    const float x = listener.x + d * static_cast<float>(std::cos(bearing));
    // Y grows downwards, hence the minus: facing 90 with relative angle 90 gives bearing 0, a
    // source along +x.
    const float y = listener.y - d * static_cast<float>(std::sin(bearing));
    return SoundPlacement(x, y, listener);
}

TEST(SoundPlacement, PanFollowsTheRelativeAngle) {
    struct Case {
        int relative;
        int pan;
    };
    // The sizes fit -1000 * log10(1 - a / 90), a being the angle off the front-back axis: 45 gives
    // 301, and 90, where the logarithm has no value, gives 10000.
    const Case cases[] = {
        {0, 0},        {1, 5},       {45, 301},   {89, 1954}, {90, 10000}, {91, 1954},
        {135, 301},    {179, 5},     {180, 0},    {181, -5},  {225, -301}, {269, -1954},
        {270, -10000}, {271, -1954}, {315, -301}, {359, -5},
    };
    for (const int facing : {0, 90, 200, 359})
        for (const Case& c : cases)
            EXPECT_EQ(PlacementAt(facing, c.relative, 3.0f).pan, c.pan)
                << "facing " << facing << ", relative angle " << c.relative;
}

TEST(SoundPlacement, VolumeFallsWithDistanceToHalf) {
    struct Case {
        float distance;
        int volume;
    };
    // The values fit 1000 * log10(1 - d / 8): distance 2 gives -125. From 4 on the factor stays at
    // one half, -301.
    const Case cases[] = {
        {0.0f, 0},    {1.0f, -58},  {2.0f, -125},  {3.0f, -204},
        {3.9f, -290}, {4.0f, -301}, {10.0f, -301}, {60.0f, -301},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlacementAt(90, 30, c.distance).volume, c.volume) << "distance " << c.distance;
}

} // namespace
} // namespace velmora
