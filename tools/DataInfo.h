// What a loaded data set holds, for velmora-data info: as one JSON object
// and as text for people.
#pragma once

#include "tools/Json.h"

#include <string>

namespace velmora {

// Reads the open data set (see DataSetSession). Decodes every map plane, wall
// 0, the first sprite, sound 0 and the first picture for their hashes.
Json DataSetInfoJson();
std::string DataSetInfoText();

} // namespace velmora
