// Text maps for the demo sets. A map file (under demo/) reads:
//
//   ; comment
//   name The Great Hall
//   size 64 64              optional: pads the map, filling with the pad key
//   pad #                   optional, the key that fills the padding
//   key # 1 0               a key and its plane values (plane 0, 1, 2 ...)
//   key . area 0            "area": a floor cell; connected floor between
//                           walls and doors becomes one area (code 108 + n)
//   key D door:90 0         "door:N": a door, N when it stands between walls
//                           to its north and south, N + 1 when east and west
//   rows
//   ########
//   #..D...#
//   end
//
// A key gives a value for the first planes; planes it leaves out hold 0.
#pragma once

#include "tools/writers/MapWriter.h"

#include <string_view>

namespace velmora::demo {

// First area code given to the floor of a text map: area 1, so that no floor
// is area 0, which turns an exit switch into the secret exit.
inline constexpr int kFirstAreaCode = 108;

// Throws std::runtime_error naming the line for a malformed map.
MapContent ParseTextMap(std::string_view text, int planeCount);

} // namespace velmora::demo
