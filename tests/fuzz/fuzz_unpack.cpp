// Feeds arbitrary bytes to the LZEXE unpacker. Inputs without a mark get the
// MZ and one of the LZEXE marks, so that most reach the packed stream and the
// relocation tables; an input may only end in LzexeError.
#include "data/Lzexe.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> exe(data, data + size);
    if (exe.size() >= 0x20 && velmora::DetectLzexe(exe) == velmora::LzexeVersion::None) {
        exe[0] = 'M';
        exe[1] = 'Z';
        const char* mark = (exe[0x1C] & 1) != 0 ? "LZ09" : "LZ91";
        for (int i = 0; i < 4; ++i)
            exe[0x1C + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(mark[i]);
    }
    try {
        const std::vector<std::uint8_t> unpacked = velmora::UnpackLzexe(exe);
        if (unpacked.size() < 0x20)
            __builtin_trap(); // an unpacked file always has its header
    } catch (const velmora::LzexeError&) {
    }
    return 0;
}
