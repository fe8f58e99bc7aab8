// The Catacomb demo sets (EGA): one builder for both Catacomb game types.
// Their crypt is the same two maps; what differs is how the special walls
// are marked (wall flags for gt_catacomb3d, info-plane values for
// gt_catacombtrilogy), the exit (a gate object or a gate wall) and the bars
// (the side bar with face and charge, or the trilogy's wide status bar with
// gems).
#pragma once

#include "tools/demo/MakeDemo.h"

namespace velmora::demo {

DemoSet CatacombDemo(bool trilogy);

} // namespace velmora::demo
