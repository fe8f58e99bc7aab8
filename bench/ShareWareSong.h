// The song the audio benchmarks render: GETTHEM from the shareware Wolfenstein
// 3-D set (channels 1-8; channel 0 is the effects' channel), empty without
// the data.
#pragma once

#include "tests/tonemill/ChipTestSupport.h"

#include <cstdlib>
#include <string>

namespace velmora::bench {

inline std::string ShareWareFolder() {
    const char* env = std::getenv("VELMORA_GAMEDATA");
    return std::string(env != nullptr ? env : VELMORA_GAMEDATA_DEFAULT) + "/wolf3d-shareware-1.4";
}

inline const test::Bytes& ShareWareSong() {
    constexpr std::size_t kSongChunk = 264;
    static const test::Bytes song = [] {
        const auto set = test::ReadAudioSet(ShareWareFolder());
        return set.chunks.size() > kSongChunk ? set.chunks[kSongChunk] : test::Bytes{};
    }();
    return song;
}

} // namespace velmora::bench
