// The demo's committed source files (demo/: text maps, the font, pixel art),
// built into the program so make-demo needs no source tree at run time.
#pragma once

#include <string_view>
#include <vector>

namespace velmora::demo {

// The file's text; throws std::runtime_error for a name that is not there.
std::string_view DemoSource(std::string_view name);
std::vector<std::string_view> DemoSourceNames();

} // namespace velmora::demo
