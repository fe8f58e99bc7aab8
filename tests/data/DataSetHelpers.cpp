/*
 * Opens the readers one after another, stopping at the first that fails, and releases their shared
 * state, also before each new open.
 */
#include "tests/data/DataSetHelpers.h"

#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"

namespace velmora::test {

bool OpenDataSet(const std::string& folder) {
    CloseDataSet();
    if (!LoadDataPath(folder, ""))
        return false;
    if (!InitializeAUDIOT() || !InitializeGAMEMAPS() || !InitializeVGAGRAPH())
        return false;
    // An EGA set counts as open without a page file.
    return DataPath().EgaDataSet || InitializeVSWAP();
}

void CloseDataSet() {
    ReleaseAudioT();
    ReleaseGameMaps();
    ReleaseVGAGRAPH();
    ReleasePageFile();
}

} // namespace velmora::test
