#include "tools/demo/MakeDemo.h"

#include <stdexcept>

namespace velmora::demo {

DemoSet BuildBlakeStoneDemo() {
    throw std::runtime_error("make-demo: the blakestone demo set is not built yet");
}

} // namespace velmora::demo
