#include "tools/demo/MakeDemo.h"

#include <stdexcept>

namespace velmora::demo {

DemoSet BuildCatacomb3dDemo() {
    throw std::runtime_error("make-demo: the catacomb3d demo set is not built yet");
}

} // namespace velmora::demo
