/*
 * Composes two songs as lists of notes and turns such a song into OPL2 register writes with
 * delays. AddLine reads written-out melodies into the note list, and the song builders add
 * computed bass and drum notes to it. SongToImf sets up the instruments, splits each note into a
 * key-on and a key-off event, sorts these by time and writes the pitch PitchOf finds. Time exists
 * in the output only as the delay on the last command, so Wait has to run before the next event's
 * writes.
 */
#include "tools/demo/DemoMusic.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace velmora::demo {

namespace {

// Operator offsets of the nine two-operator channels (modulator; the
// carrier is 3 further).
constexpr int kOperatorOffset[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
// In the order of the pairs in OplInstrument::Operators, which SongToImf walks with the same
// index.
constexpr int kOperatorRegisters[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};

struct Event {
    int Tick = 0;          // IMF ticks from the start
    bool KeyOn = false;
    int Channel = 0;
    int Midi = 0;
};

void Write(std::vector<ImfCommand>& out, int reg, int value) {
    out.push_back({static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value), 0});
}

// Adds a delay to the last command, splitting delays that do not fit 16 bits.
void Wait(std::vector<ImfCommand>& out, int ticks) {
    // Zero ticks add nothing, so events on one tick follow each other directly. 70000 ticks after
    // a command without delay become 65535 on that command and 4465 on an added one.
    while (ticks > 0) {
        if (out.empty())
            Write(out, 0, 0); // register 0 is unused: a carrier for the delay
        const int room = 0xFFFF - out.back().Delay;
        const int step = std::min(room, ticks);
        out.back().Delay = static_cast<std::uint16_t>(out.back().Delay + step);
        ticks -= step;
        if (ticks > 0)
            Write(out, 0, 0);
    }
}

} // namespace

// Counts semitones from note 69, the A of 440 Hz. That note would need an F-number of about 1160
// in block 3, which is too large, so it gets block 4 and 580.
OplPitch PitchOf(int midi) {
    const double hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    OplPitch pitch;
    // The lowest block whose F-number fits 10 bits keeps the best resolution.
    for (pitch.Block = 0; pitch.Block < 7; ++pitch.Block) {
        const double f = hz * std::pow(2.0, 20 - pitch.Block) / 49716.0;
        if (f < 1024) {
            pitch.FNumber = static_cast<int>(std::lround(f));
            return pitch;
        }
    }
    pitch.FNumber = 1023;
    return pitch;
}

std::vector<ImfCommand> SongToImf(const Song& song) {
    std::vector<ImfCommand> out;
    // Without this bit an OPL2 ignores the wave registers at 0xE0 written below.
    Write(out, 0x01, 0x20); // waveform select on
    for (std::size_t ch = 0; ch < song.Channels.size() && ch < 9; ++ch) {
        const OplInstrument& ins = song.Channels[ch];
        for (int r = 0; r < 5; ++r) {
            // Even entries are the modulator's, odd ones the carrier's: channel 3 has offset 0x08,
            // so its first pair goes to 0x28 and 0x2B.
            Write(out, kOperatorRegisters[r] + kOperatorOffset[ch], ins.Operators[static_cast<std::size_t>(r * 2)]);
            Write(out, kOperatorRegisters[r] + kOperatorOffset[ch] + 3,
                  ins.Operators[static_cast<std::size_t>(r * 2 + 1)]);
        }
        Write(out, 0xC0 + static_cast<int>(ch), ins.FeedbackConnection);
    }
    // A quarter note lasts 60 / Tempo seconds, so at 120 a sixteenth is 0.125 seconds. Tempo must
    // not be 0.
    const double ticksPerSixteenth = kImfTicksPerSecond * 60.0 / song.Tempo / 4.0;
    // Rounds each position from the song's start, so rounding errors do not add up along the song.
    const auto tickOf = [&](int sixteenths) {
        return static_cast<int>(std::lround(sixteenths * ticksPerSixteenth));
    };
    std::vector<Event> events;
    for (const SongNote& note : song.Notes) {
        events.push_back({tickOf(note.Start), true, note.Channel, note.Midi});
        // Released a little early, so a repeated note is heard again.
        events.push_back({std::max(tickOf(note.Start) + 1, tickOf(note.Start + note.Length) - 4), false,
                          note.Channel, note.Midi});
    }
    // On the same tick releases go first; otherwise the end of one note would silence the next one
    // on its channel.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.Tick != b.Tick ? a.Tick < b.Tick : (!a.KeyOn && b.KeyOn);
    });
    int now = 0;
    for (const Event& e : events) {
        Wait(out, e.Tick - now);
        now = e.Tick;
        const OplPitch pitch = PitchOf(e.Midi);
        Write(out, 0xA0 + e.Channel, pitch.FNumber & 0xFF);
        // Bit 5 is the key, bits 2 to 4 the block and the low two bits the top of the F-number.
        // Note 69 has 580 = 0x244 in block 4, giving 0x44 in the register before and 0x32 here, or
        // 0x12 on release.
        Write(out, 0xB0 + e.Channel, (e.KeyOn ? 0x20 : 0) | (pitch.Block << 2) | (pitch.FNumber >> 8));
    }
    // Fills up to the song's length so the loop starts in time, with at least one tick after the
    // last release.
    Wait(out, std::max(1, tickOf(song.Length) - now));
    return out;
}

namespace {

// A plucked lead, a soft pad, a round bass and a drum-like thump.
constexpr OplInstrument kLead{{0x01, 0x01, 0x1A, 0x00, 0xF3, 0xF3, 0x44, 0x45, 0x00, 0x00}, 0x06};
constexpr OplInstrument kPad{{0x21, 0x21, 0x1E, 0x08, 0x71, 0x81, 0x13, 0x15, 0x00, 0x00}, 0x08};
constexpr OplInstrument kBass{{0x21, 0x21, 0x10, 0x04, 0xF5, 0xF4, 0x33, 0x36, 0x00, 0x00}, 0x0A};
constexpr OplInstrument kDrum{{0x00, 0x00, 0x0C, 0x00, 0xF8, 0xF6, 0x48, 0x47, 0x00, 0x00}, 0x0E};

// Adds a melody written as note names ("C5 E5 G5 - ..."): each word lasts
// step sixteenths, "-" holds the previous note longer, "." is a rest.
void AddLine(Song& song, int channel, int start, int step, const std::string& line) {
    static const std::map<char, int> kSemitone = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                                   {'G', 7}, {'A', 9}, {'B', 11}};
    int t = start;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ')
            ++j;
        if (j == i)
            break;
        const std::string word = line.substr(i, j - i);
        if (word == "-") {
            // All channels share one note list, so the check keeps a leading "-" from lengthening
            // another channel's note.
            if (!song.Notes.empty() && song.Notes.back().Channel == channel)
                song.Notes.back().Length += step;
        } else if (word != ".") {
            // The last character is the octave, a single digit: C4 is 12 * 5 + 0 = 60 and D#4 is
            // 60 + 2 + 1 = 63. A letter outside A to G makes at() throw.
            int midi = 12 * (word.back() - '0' + 1) + kSemitone.at(word[0]);
            if (word.size() == 3)
                midi += word[1] == '#' ? 1 : -1;
            song.Notes.push_back({channel, midi, t, step});
        }
        t += step;
        i = j;
    }
}

} // namespace

Song TitleSong() {
    Song song;
    song.Tempo = 112;
    song.Channels = {kLead, kPad, kPad, kBass, kDrum};
    const std::string melody =
        "D5 - A4 D5 F5 - E5 D5 C5 - A4 C5 E5 - D5 . "
        "D5 - A4 D5 F5 - G5 A5 B4 - C5 D5 E5 - D5 - ";
    AddLine(song, 0, 0, 4, melody);
    // The melody has 32 words of 4 sixteenths, 128 in all, so two passes fill the song's 256.
    AddLine(song, 0, 128, 4, melody);
    const std::string chordsLow = "D4 - - - C4 - - - B3 - - - A3 - - - ";
    const std::string chordsHigh = "F4 - - - E4 - - - D4 - - - C#4 - - - ";
    for (int bar = 0; bar < 4; ++bar) {
        AddLine(song, 1, bar * 64, 4, chordsLow);
        AddLine(song, 2, bar * 64, 4, chordsHigh);
    }
    for (int beat = 0; beat < 64; ++beat) {
        // D2, C2, B1 and A1, the roots of the low chord line; each stays for four beats, as long
        // as one chord is held.
        const int roots[4] = {38, 36, 35, 33};
        song.Notes.push_back({3, roots[(beat / 4) % 4], beat * 4, 2});
        song.Notes.push_back({4, beat % 2 == 0 ? 36 : 43, beat * 4, 1});
    }
    song.Length = 256;
    return song;
}

Song LevelSong() {
    Song song;
    song.Tempo = 132;
    song.Channels = {kLead, kBass, kPad, kDrum};
    const std::string riff = "E4 . G4 E4 A4 . G4 E4 B4 - A4 G4 E4 - . . ";
    const std::string answer = "E5 - D5 B4 C5 - B4 G4 A4 - G4 E4 D#4 - E4 - ";
    for (int bar = 0; bar < 4; ++bar)
        AddLine(song, 0, bar * 64, 4, bar % 2 == 0 ? riff : answer);
    for (int beat = 0; beat < 128; ++beat) {
        const int roots[4] = {28, 28, 33, 31};
        // Eighth notes that jump up an octave on every second one; the root changes after eight of
        // them, 16 sixteenths.
        song.Notes.push_back({1, roots[(beat / 8) % 4] + (beat % 2 == 1 ? 12 : 0), beat * 2, 2});
        if (beat % 4 == 0)
            song.Notes.push_back({3, 36, beat * 2, 1});
    }
    for (int bar = 0; bar < 4; ++bar)
        AddLine(song, 2, bar * 64, 16, "B3 - C4 B3");
    song.Length = 256;
    return song;
}

} // namespace velmora::demo
