// The Blake Stone demo set (VGA): a station deck of two maps with the Blake
// rules: the status bar with the face beside the score, doors that open as
// two half-leaves, flat floor and ceiling colours set from the map's own
// info plane, a locked door, a guard and an exit switch.
#pragma once

#include "tools/demo/MakeDemo.h"

namespace velmora::demo {

DemoSet BlakeDemo();

} // namespace velmora::demo
