#include "tools/demo/MakeDemo.h"

#include <stdexcept>

namespace velmora::demo {

DemoSet BuildCatacombTrilogyDemo() {
    throw std::runtime_error("make-demo: the catacombtrilogy demo set is not built yet");
}

} // namespace velmora::demo
