#include "tonemill/FmChip.h"

namespace velmora::tonemill {

void GenerateSamples(FmChip& chip, std::uint8_t* destination, int count) {
    GenerateSamplesPlain(chip, destination, count);
}

} // namespace velmora::tonemill
