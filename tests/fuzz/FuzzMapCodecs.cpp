// The two plane codecs on raw input. Flags: bit 0 Carmack then RLEW, else RLEW
// alone; the next two bytes are the Carmack length and the RLEW tag.
#include "data/modGameMaps.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5)
        return 0;
    const bool carmack = (data[0] & 1) != 0;
    const auto length = static_cast<std::int16_t>(data[1] | (data[2] << 8));
    const auto tag = static_cast<std::uint16_t>(data[3] | (data[4] << 8));
    const std::span<const std::uint8_t> source(data + 5, size - 5);
    fuzz::RunReader([&] {
        std::vector<std::uint8_t> plane(64 * 64 * 2);
        if (!carmack) {
            RLEWExpand(source, plane, tag);
            return;
        }
        std::vector<std::uint8_t> rlew;
        CarmackExpand(source, rlew, length);
        RLEWExpand(rlew, plane, tag);
    });
    return 0;
}
