/*
 * Passes the call straight to BlakeDemo and returns its set unchanged.
 */
#include "tools/demo/DemoBlake.h"

namespace velmora::demo {

DemoSet BuildBlakeStoneDemo() {
    return BlakeDemo();
}

} // namespace velmora::demo
