// Songs composed as note data for the demo sets: notes on OPL2 channels with
// two-operator instruments become register writes with delays, written as
// an IMF music chunk by the IMF writer.
#pragma once

#include "tools/writers/ImfWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velmora::demo {

// Register bytes of one two-operator voice: modulator and carrier of
// 0x20 (flags, multiple), 0x40 (scaling, level), 0x60 (attack, decay),
// 0x80 (sustain, release), 0xE0 (wave), then 0xC0 (feedback, connection).
struct OplInstrument {
    std::array<std::uint8_t, 10> Operators{};
    std::uint8_t FeedbackConnection = 0;
};

struct SongNote {
    int Channel = 0;  // 0..8
    int Midi = 60;    // note number, 60 = middle C
    int Start = 0;    // in sixteenth notes
    int Length = 1;   // in sixteenth notes
};

struct Song {
    int Tempo = 120;  // quarter notes per minute
    std::vector<OplInstrument> Channels; // instrument per channel
    std::vector<SongNote> Notes;
    int Length = 0;   // sixteenths; the song loops after it
};

// F-number and block for a note on the OPL2 (49716 Hz clock).
struct OplPitch {
    int FNumber = 0;
    int Block = 0;
};
OplPitch PitchOf(int midi);

std::vector<ImfCommand> SongToImf(const Song& song);

// The demo's two songs: a march for the title and menus, a tense loop for play.
Song TitleSong();
Song LevelSong();

} // namespace velmora::demo
