// What a loaded data set holds, for velmora-data info: as one JSON object
// and as text for people.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace velmora {

// Reads the open data set (see DataSetSession). Decodes every map plane, wall
// 0, the first sprite, sound 0 and the first picture for their hashes.
nlohmann::ordered_json DataSetInfoJson();
std::string DataSetInfoText();

} // namespace velmora
