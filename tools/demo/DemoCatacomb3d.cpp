/*
 * Thin entry point that asks the shared builder for the non-trilogy set.
 */
#include "tools/demo/DemoCatacomb.h"

namespace velmora::demo {

DemoSet BuildCatacomb3dDemo() {
    return CatacombDemo(false);
}

} // namespace velmora::demo
