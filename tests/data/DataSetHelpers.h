// Loads a data set through every reader in the game's order (search, audio,
// maps, graphics, page file) and releases it again, for the data tests.
#pragma once

#include <string>

namespace velmora::test {

// True when the set was found and every reader opened it.
bool OpenDataSet(const std::string& folder);
void CloseDataSet();

// Runs body and returns the QuitRequest text it ended with ("" when none).
template <typename Body> std::string QuitText(Body body) {
    try {
        body();
    } catch (const std::exception& quit) {
        return quit.what();
    }
    return {};
}

} // namespace velmora::test
