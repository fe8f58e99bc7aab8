/*
 * Thin entry point that asks the shared builder for the trilogy set.
 */
#include "tools/demo/DemoCatacomb.h"

namespace velmora::demo {

DemoSet BuildCatacombTrilogyDemo() {
    return CatacombDemo(true);
}

} // namespace velmora::demo
